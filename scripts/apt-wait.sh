# Sourced by the scripts that install Debian packages. Their apt-get and dpkg
# calls wait while another package manager (apt, dpkg, unattended-upgrades,
# another checkout's install step) holds the package locks, instead of
# failing at once; the wait is bounded and says whom it waits for.
#   QV_APT_LOCK_WAIT   the longest wait in seconds, for all calls of one script together (600)
#
#   qv_apt_get <who> <apt-get arguments...>   apt-get as root (sudo when needed), non-interactive
#   qv_dpkg <who> <dpkg arguments...>         dpkg as root
# <who> names the caller in the messages.

qv_apt_locks=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock)
qv_apt_deadline=""
qv_apt_sudo=""; [ "$(id -u)" -ne 0 ] && qv_apt_sudo="sudo"

# One line per lock that is held: "<holder> (pid N) holds <lock file>". apt and
# dpkg take POSIX record locks, which the kernel lists in /proc/locks by
# device and inode; a holder in another PID namespace shows no usable pid.
qv_apt_lock_holders() {
  local f d keys=() names=()
  for f in "${qv_apt_locks[@]}"; do
    [ -e "$f" ] || continue
    d=$((16#$(stat -L -c %D "$f")))
    keys+=("$(printf '%02x:%02x:%s' $(( (d >> 8) & 0xfff )) $(( (d & 0xff) | ((d >> 12) & 0xfff00) )) \
      "$(stat -L -c %i "$f")")")
    names+=("$f")
  done
  [ ${#keys[@]} -gt 0 ] || return 0
  local pid lock who
  awk -v keys="${keys[*]}" -v names="${names[*]}" '
    BEGIN { n = split(keys, k, " "); split(names, f, " "); for (i = 1; i <= n; i++) file[k[i]] = f[i] }
    $2 != "->" && ($6 in file) { print $5, file[$6] }' /proc/locks 2>/dev/null | sort -u |
  while read -r pid lock; do
    who="another process"
    if [ "$pid" -gt 0 ] 2>/dev/null && [ -r "/proc/$pid/comm" ]; then
      who="$(cat "/proc/$pid/comm" 2>/dev/null) (pid $pid)"
    fi
    echo "$who holds $lock"
  done
}

# Returns once no package lock is held; 1 when the time is up.
qv_apt_wait_for_locks() {
  local who=$1 holders start now next_note waited=0
  start=$(date +%s)
  [ -n "$qv_apt_deadline" ] || qv_apt_deadline=$((start + ${QV_APT_LOCK_WAIT:-600}))
  next_note=$start
  while holders=$(qv_apt_lock_holders | paste -sd ';' - | sed 's/;/; /g'); [ -n "$holders" ]; do
    now=$(date +%s)
    if [ "$now" -ge "$qv_apt_deadline" ]; then
      echo "$who: gave up waiting for the package manager after $((now - start)) s: $holders" >&2
      return 1
    fi
    if [ "$now" -ge "$next_note" ]; then
      if [ "$waited" -eq 0 ]; then
        echo "$who: waiting for another package manager to finish ($holders), up to $((qv_apt_deadline - now)) s" >&2
      else
        echo "$who: still waiting after $((now - start)) s ($holders)" >&2
      fi
      next_note=$((now + 30))
    fi
    waited=1
    sleep 2
  done
  [ "$waited" -eq 0 ] || echo "$who: the package manager is free after $(($(date +%s) - start)) s" >&2
  return 0
}

# Runs a package-manager command once the locks are free. If it still finds a
# lock taken (another manager started in between), it waits and runs again,
# within the same bound; any other failure is returned as it is.
qv_apt_run() {   # qv_apt_run <who> <command...>
  local - who=$1 rc err
  shift
  set -o pipefail
  err=$(mktemp)
  while :; do
    qv_apt_wait_for_locks "$who" || { rm -f "$err"; return 1; }
    rc=0
    # stderr goes on to the caller's stderr as it comes, and to a file to look at.
    { "$@" 2>&1 1>&3 3>&- | tee "$err" >&2; } 3>&1 || rc=$?
    if [ "$rc" -ne 0 ] && grep -Eq 'Could not get lock|Unable to (acquire|lock)|locked by another process' "$err" \
        && [ "$(date +%s)" -lt "$qv_apt_deadline" ]; then
      echo "$who: the package manager found a lock taken after all; waiting for it" >&2
      continue
    fi
    rm -f "$err"
    return "$rc"
  done
}

# DPkg::Lock::Timeout makes apt-get itself wait, for the rest of the bound, for
# the dpkg lock should another manager take it just after the check; the lists
# lock of "update" has no such setting, which qv_apt_run's second wait covers.
qv_apt_get_now() {
  local remaining=$((qv_apt_deadline - $(date +%s)))
  [ "$remaining" -gt 0 ] || remaining=1
  $qv_apt_sudo env DEBIAN_FRONTEND=noninteractive apt-get -o "DPkg::Lock::Timeout=$remaining" "$@"
}

qv_apt_get() {   # qv_apt_get <who> <apt-get arguments...>
  qv_apt_run "$1" qv_apt_get_now "${@:2}"
}

qv_dpkg() {   # qv_dpkg <who> <dpkg arguments...>
  qv_apt_run "$1" $qv_apt_sudo dpkg "${@:2}"
}
