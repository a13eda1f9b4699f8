#!/bin/sh
# A fuzz target's run leaves no scratch folder behind: neither its own
# (removed as the run ends) nor one a run that died left (removed by the
# next run). Usage: fuzz_leaves_nothing.sh FUZZER STEM SEEDS...
set -eu
fuzzer="$1"; stem="$2"; shift 2
fail() { echo "FAIL: $*"; exit 1; }
if [ -d /dev/shm ]; then base=/dev/shm; else base="${TMPDIR:-/tmp}"; fi
corpus="$(mktemp -d)"
trap 'rm -rf "$corpus"' EXIT

# A run that died: its process is gone, its folder stayed.
sh -c 'exit 0' &
dead=$!
wait "$dead" || true
kill -0 "$dead" 2>/dev/null && fail "process $dead still runs"
mkdir -p "$base/$stem-$dead"
: >"$base/$stem-$dead/left"

ASAN_OPTIONS=detect_leaks=0 "$fuzzer" -runs=50 -seed=1 "$corpus" "$@" >"$corpus.log" 2>&1 &
run=$!
wait "$run" || { cat "$corpus.log"; rm -f "$corpus.log"; fail "the fuzz run failed"; }
rm -f "$corpus.log"
[ ! -e "$base/$stem-$run" ] || fail "the run left $base/$stem-$run"
[ ! -e "$base/$stem-$dead" ] || { rm -rf "${base:?}/$stem-$dead"; fail "the run did not remove $base/$stem-$dead"; }
echo "PASS"
