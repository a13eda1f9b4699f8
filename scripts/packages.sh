# The Debian packages part of scripts/setup.sh: which of them are missing, and
# installing those, waiting for the package manager while another run of it
# (the automatic updates after boot, say) holds its lock. Sourced; it sets no
# shell options of its own.

# How long apt-get waits for the package manager's lock, in seconds.
TALVEX_APT_LOCK_TIMEOUT="${TALVEX_APT_LOCK_TIMEOUT:-600}"
# The lock apt and dpkg take first (a test points it elsewhere).
TALVEX_DPKG_LOCK="${TALVEX_DPKG_LOCK:-/var/lib/dpkg/lock-frontend}"

# Whether a package counts as installed. Its files are in place and it works
# while dpkg only has triggers of it to run, as when another run of the
# package manager is under way ("install ok triggers-pending" or
# "triggers-awaited"), and also when it is held or marked for removal (the
# first word). Unpacked or half-configured is not done: installing it again
# finishes it. dpkg-query prints one status per architecture installed.
talvex_package_installed() {
  local states
  states="$(dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null)" || return 1
  printf '%s\n' "$states" | awk '
    $3 == "installed" || $3 == "triggers-pending" || $3 == "triggers-awaited" { found = 1 }
    END { exit found ? 0 : 1 }'
}

# The packages given that are missing, one a line.
talvex_missing_packages() {
  local p
  for p in "$@"; do
    talvex_package_installed "$p" || printf '%s\n' "$p"
  done
}

# The process that holds the package manager's lock, if one does: dpkg and
# apt lock it with fcntl, a script may with flock; /proc/locks shows both.
talvex_lock_holder() {
  local inode
  [ -e "$TALVEX_DPKG_LOCK" ] && [ -r /proc/locks ] || return 1
  inode="$(stat -L -c %i "$TALVEX_DPKG_LOCK")" || return 1
  # "N: KIND ADVISORY|MANDATORY READ|WRITE PID MAJ:MIN:INODE START END";
  # a waiter's line has "->" after the number; open-file locks show PID -1.
  awk -v inode="$inode" '$2 != "->" {
      n = split($6, id, ":")
      if (id[n] == inode) { print ($5 > 0 ? "process " $5 : "another process"); found = 1; exit }
    } END { exit found ? 0 : 1 }' /proc/locks
}

# Waits while another process holds the package manager's lock, up to the
# timeout; fails, saying so, when it is still held then. apt-get waits by
# itself only for a lock taken as dpkg takes it (fcntl) and goes on at once
# past one taken with flock, so set-up waits for both kinds itself.
talvex_wait_for_package_lock() {
  local holder deadline=$((SECONDS + TALVEX_APT_LOCK_TIMEOUT))
  holder="$(talvex_lock_holder)" || return 0
  echo "The package manager is busy ($holder holds its lock): waiting up to $TALVEX_APT_LOCK_TIMEOUT s for it."
  while holder="$(talvex_lock_holder)"; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "The package manager is still busy after $TALVEX_APT_LOCK_TIMEOUT s ($holder holds its lock): nothing installed; run set-up again when it is done." >&2
      return 1
    fi
    sleep 0.5
  done
  echo "The package manager's lock is free: going on."
}

# Installs the packages given (root only), waiting up to the timeout for the
# package manager when another run holds it. apt-get keeps a wait of its own
# for a run of dpkg that takes the lock between the check and apt-get.
talvex_install_packages() {
  local wait=(-o "DPkg::Lock::Timeout=$TALVEX_APT_LOCK_TIMEOUT")
  echo "Installing: $*"
  export DEBIAN_FRONTEND=noninteractive
  talvex_wait_for_package_lock || return 1
  apt-get "${wait[@]}" update -q || return 1
  talvex_wait_for_package_lock || return 1
  apt-get "${wait[@]}" install -y -q --no-install-recommends "$@"
}
