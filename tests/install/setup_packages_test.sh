#!/usr/bin/env bash
# Set-up's package check and install, with stand-ins for dpkg-query and
# apt-get on PATH (nothing is installed): a package dpkg still has triggers
# of to run counts as installed, one half done or absent does not; while
# another process holds the package manager's lock (with fcntl as dpkg does,
# or flock), set-up says it waits, and apt-get runs only once the lock is
# free; one still held after the bound stops set-up before apt-get, saying so.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
holder=
cleanup() { [ -z "$holder" ] || kill "$holder" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

mkdir "$work/bin"
# dpkg-query -W -f=FORMAT NAME: the statuses of $work/status (NAME<TAB>STATUS
# lines, one per architecture), as dpkg-query prints them.
cat >"$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
name="${!#}"
found=
while IFS=$'\t' read -r package status; do
  [ "$package" = "$name" ] || continue
  printf '%s\n' "$status"; found=1
done <"$STUB_STATUS"
[ -n "$found" ] || [ -z "${STUB_OTHERS:-}" ] || { printf '%s\n' "$STUB_OTHERS"; found=1; }
[ -n "$found" ] || { echo "dpkg-query: no packages found matching $name" >&2; exit 1; }
STUB
cat >"$work/bin/cmake" <<'STUB'
#!/usr/bin/env bash
echo "$*" >>"$STUB_LOG"
STUB
# apt-get notes, too, whether the lock was still held the way the test's
# holder takes it (STUB_LOCK_KIND).
cat >"$work/bin/apt-get" <<'STUB'
#!/usr/bin/env bash
echo "$*" >>"$STUB_LOG"
case "${STUB_LOCK_KIND:-}" in
  flock) free() { flock -n "$TALVEX_DPKG_LOCK" true; } ;;
  fcntl) free() { python3 -c 'import fcntl, sys; fcntl.lockf(open(sys.argv[1], "a"), fcntl.LOCK_EX | fcntl.LOCK_NB)' \
                    "$TALVEX_DPKG_LOCK" 2>/dev/null; } ;;
  *) free() { true; } ;;
esac
free || echo "ran while the lock was held" >>"$STUB_LOG"
STUB
chmod +x "$work/bin/dpkg-query" "$work/bin/apt-get" "$work/bin/cmake"
export PATH="$work/bin:$PATH" STUB_STATUS="$work/status" STUB_LOG="$work/apt-get.log"
export TALVEX_DPKG_LOCK="$work/lock-frontend" TALVEX_APT_LOCK_TIMEOUT=42
: >"$TALVEX_DPKG_LOCK"
source "$top/scripts/packages.sh"

# Name, status as dpkg-query prints it, whether it counts as installed.
while IFS='|' read -r name status installed; do
  printf '%s\t%s\n' "$name" "$status" >>"$work/status"
  if talvex_package_installed "$name"; then got=yes; else got=no; fi
  [ "$got" = "$installed" ] || fail "$name ($status): installed $got, expected $installed"
done <<'CASES'
done|install ok installed|yes
pending|install ok triggers-pending|yes
awaited|install ok triggers-awaited|yes
held|hold ok installed|yes
leaving|deinstall ok installed|yes
half-configured|install ok half-configured|no
unpacked|install ok unpacked|no
half-installed|install reinstreq half-installed|no
removed|deinstall ok config-files|no
CASES
talvex_package_installed absent && fail "a package dpkg does not know counts as installed"
# Two architectures, one of them done: the package is there.
printf 'multi\tinstall ok installed\nmulti\tinstall ok unpacked\n' >>"$work/status"
talvex_package_installed multi || fail "a package installed for one of two architectures counts as missing"

missing="$(talvex_missing_packages done pending absent awaited half-configured)"
[ "$missing" = $'absent\nhalf-configured' ] || fail "missing: $(echo $missing)"

# Nobody holds the lock: no word of waiting, apt-get still bounded.
out="$(talvex_install_packages absent)"
case "$out" in *busy*) fail "said the package manager is busy while nobody held it: $out" ;; esac
grep -q -- "-o DPkg::Lock::Timeout=42 update" "$STUB_LOG" || fail "apt-get update without the lock timeout: $(cat "$STUB_LOG")"
grep -q -- "-o DPkg::Lock::Timeout=42 install -y -q --no-install-recommends absent" "$STUB_LOG" \
  || fail "apt-get install without the lock timeout: $(cat "$STUB_LOG")"

# Another process holds the lock, as dpkg takes it (fcntl) or with flock,
# and lets it go after two seconds or keeps it (60 s): set-up says it waits, and
# apt-get runs only once the lock is free; past the bound, set-up stops
# before apt-get and says why.
hold() {  # $1: how the holder locks, $2: for how long
  rm -f "$work/held"
  case "$1" in
    fcntl)
      python3 -c '
import fcntl, sys, time
f = open(sys.argv[1], "a")
fcntl.lockf(f, fcntl.LOCK_EX)
open(sys.argv[2], "w").close()
time.sleep(float(sys.argv[3]))' "$TALVEX_DPKG_LOCK" "$work/held" "$2" >/dev/null 2>&1 &
      ;;
    flock)
      (exec 9>>"$TALVEX_DPKG_LOCK"; flock 9; : >"$work/held"; exec sleep "$2") >/dev/null 2>&1 &
      ;;
  esac
  holder=$!
  for _ in $(seq 100); do [ -e "$work/held" ] && break; sleep 0.1; done
  [ -e "$work/held" ] || fail "the $1 holder did not take the lock"
}
let_go() { kill "$holder" 2>/dev/null || true; wait "$holder" 2>/dev/null || true; holder=; }
hold_and_check() {  # $1: how the holder locks
  export STUB_LOCK_KIND="$1"
  : >"$STUB_LOG"
  hold "$1" 2
  out="$(talvex_install_packages absent)" || fail "with the lock held by $1 for two seconds, set-up failed: $out"
  case "$out" in
    *"The package manager is busy"*"waiting up to 42 s"*) ;;
    *) fail "with the lock held by $1, set-up did not say it waits: $out" ;;
  esac
  grep -q "ran while the lock was held" "$STUB_LOG" && fail "with the lock held by $1, apt-get ran at once"
  grep -q -- "-o DPkg::Lock::Timeout=42 install" "$STUB_LOG" || fail "apt-get install without the lock timeout"
  let_go

  : >"$STUB_LOG"
  hold "$1" 60
  if out="$(TALVEX_APT_LOCK_TIMEOUT=1 talvex_install_packages absent 2>&1)"; then
    fail "with the lock held by $1 past the bound, set-up went on: $out"
  fi
  case "$out" in
    *"still busy after 1 s"*) ;;
    *) fail "with the lock held by $1 past the bound, set-up did not say why it stops: $out" ;;
  esac
  [ -s "$STUB_LOG" ] && fail "with the lock held by $1 past the bound, apt-get ran: $(cat "$STUB_LOG")"
  let_go
  unset STUB_LOCK_KIND
}
hold_and_check flock
if command -v python3 >/dev/null; then
  hold_and_check fcntl
else
  echo "python3 is not installed: the lock is tried only as flock takes it"
fi

# Set-up itself on a machine whose package manager is at work: every package
# has triggers pending; nothing is installed, the build goes on.
: >"$STUB_LOG"
STUB_OTHERS="install ok triggers-pending" BUILD_DIR="$work/build" bash "$top/scripts/setup.sh" >"$work/setup.out" 2>&1 \
  || fail "set-up failed: $(cat "$work/setup.out")"
grep -q '^update\|install' "$STUB_LOG" && fail "set-up installed packages that were there: $(cat "$STUB_LOG")"
grep -q -- "--build $work/build" "$STUB_LOG" || fail "set-up did not build: $(cat "$STUB_LOG")"
echo "PASS"
echo "PASS"
