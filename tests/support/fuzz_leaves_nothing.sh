#!/bin/sh
# A fuzz target's run leaves no scratch folder behind: neither its own
# (removed as the run ends) nor one a run that died or was killed left
# (removed by the next run). Where this runs as root and may act as the user
# nobody (setpriv), that user's names in the shared folder are left alone by
# the clean-up, and so is everything they point to: a link at a dead run's
# name to a folder of root's, a folder and a file of nobody's at such names,
# and a link at the very name the run would take.
# Usage: fuzz_leaves_nothing.sh FUZZER STEM SEEDS...
set -eu
fuzzer="$1"; stem="$2"; shift 2
fail() { echo "FAIL: $*"; exit 1; }
if [ -d /dev/shm ]; then base=/dev/shm; else base="${TMPDIR:-/tmp}"; fi
work="$(mktemp -d)"
corpus="$work/corpus"
mkdir "$corpus"
planted=
cleanup() {
    # rm -rf removes a link itself, never what it points to.
    for name in $planted; do rm -rf "${base:?}/$name"; done
    rm -rf "$work"
}
trap cleanup EXIT
dead_pid() { sh -c 'exit 0' & p=$!; wait "$p" || true; kill -0 "$p" 2>/dev/null && fail "process $p still runs"; echo "$p"; }
ours() { (cd "$base" && ls -d "$stem"-* 2>/dev/null) | sort || true; }

# A run that died: its process is gone, its folder stayed.
dead="$(dead_pid)"
mkdir -p "$base/$stem-$dead"
: >"$base/$stem-$dead/left"
planted="$stem-$dead"

# A run killed part way: whatever it made stays for the next run to remove.
# New names that carry another live run's number are that run's (the same
# fuzzer run elsewhere meanwhile), not the killed run's.
ours >"$work/before"
left_by() {
    ours | comm -13 "$work/before" - | while read -r name; do
        number="${name#"$stem"-}"; number="${number%%-*}"
        case "$number" in
            "$1") echo "$name" ;;
            *[!0-9]*|"") echo "$name" ;;
        esac
    done >"$work/left"
}
ASAN_OPTIONS=detect_leaks=0 "$fuzzer" -max_total_time=60 -seed=1 "$corpus" "$@" >"$work/killed.log" 2>&1 &
killed=$!
for _ in $(seq 100); do
    left_by "$killed"
    [ -s "$work/left" ] && break
    sleep 0.1
done
sleep 0.5
kill -KILL "$killed" 2>/dev/null || { cat "$work/killed.log"; fail "the run to be killed ended by itself"; }
wait "$killed" 2>/dev/null || true
left_by "$killed"
[ -s "$work/left" ] || { cat "$work/killed.log"; fail "the run to be killed made no scratch folder"; }
planted="$planted $(cat "$work/left")"

# Another user's names at dead runs' names, and at the name the run takes.
hostile=
if [ "$(id -u)" = 0 ] && setpriv --reuid=65534 --regid=65534 --clear-groups -- true 2>/dev/null; then
    hostile=yes
    nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"; }
    victim="$work/victim"
    mkdir -p "$victim/inner"
    echo keep >"$victim/file"
    echo keep >"$victim/inner/file"
    link="$(dead_pid)"; folder="$(dead_pid)"; file="$(dead_pid)"; own="$(dead_pid)"
    nobody ln -s "$victim" "$base/$stem-$link"
    nobody mkdir "$base/$stem-$folder"
    nobody sh -c 'echo keep >"$1/file"' sh "$base/$stem-$folder"
    nobody sh -c 'echo keep >"$1"' sh "$base/$stem-$file"
    ln -s "$victim" "$base/$stem-$own"
    planted="$planted $stem-$link $stem-$folder $stem-$file $stem-$own"
else
    echo "Not root, or setpriv cannot act as the user nobody here: other users' names are not tried"
fi

# The run whose clean-up is checked; with another user's link at its own
# name where that can be tried (the shell's number is the fuzzer's after exec).
ASAN_OPTIONS=detect_leaks=0 hostile="$hostile" victim="${victim:-}" base="$base" stem="$stem" sh -c '
    if [ -n "$hostile" ]; then
        setpriv --reuid=65534 --regid=65534 --clear-groups -- ln -s "$victim" "$base/$stem-$$"
    fi
    exec "$@"' sh "$fuzzer" -runs=50 -seed=1 "$corpus" "$@" >"$work/run.log" 2>&1 &
run=$!
planted="$planted $stem-$run"
wait "$run" || { cat "$work/run.log"; fail "the fuzz run failed"; }

[ ! -e "$base/$stem-$dead" ] || fail "the run did not remove $base/$stem-$dead"
for name in $(cat "$work/left"); do
    [ ! -e "$base/$name" ] || fail "the run did not remove $base/$name, which a killed run left"
done
if [ -n "$hostile" ]; then
    [ -L "$base/$stem-$run" ] || fail "the run removed another user's link at its own name"
    [ -z "$(cd "$base" && ls -d "$stem-$run"-* 2>/dev/null)" ] || fail "the run left a folder of its own"
    for name in "$stem-$link" "$stem-$own"; do
        [ -L "$base/$name" ] || fail "the clean-up removed the link $base/$name"
    done
    [ -d "$base/$stem-$folder" ] && [ -f "$base/$stem-$folder/file" ] \
        || fail "the clean-up removed another user's folder $base/$stem-$folder or its file"
    [ -f "$base/$stem-$file" ] || fail "the clean-up removed another user's file $base/$stem-$file"
    [ -f "$victim/file" ] && [ -f "$victim/inner/file" ] && [ -d "$victim/inner" ] \
        || fail "a fuzz run deleted files in a folder a link pointed to"
    [ -z "$(ls -A "$victim" | grep -v '^inner$\|^file$')" ] || fail "a fuzz run wrote into a folder a link pointed to"
else
    [ ! -e "$base/$stem-$run" ] || fail "the run left $base/$stem-$run"
fi
echo "PASS"
