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

# Installs the packages given (root only), waiting up to the timeout for the
# package manager when another run holds it.
talvex_install_packages() {
  local holder wait=(-o "DPkg::Lock::Timeout=$TALVEX_APT_LOCK_TIMEOUT")
  echo "Installing: $*"
  if holder="$(talvex_lock_holder)"; then
    echo "The package manager is busy ($holder holds its lock): waiting up to $TALVEX_APT_LOCK_TIMEOUT s for it."
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get "${wait[@]}" update -q
  apt-get "${wait[@]}" install -y -q --no-install-recommends "$@"
}
