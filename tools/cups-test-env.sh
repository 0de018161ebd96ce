#!/usr/bin/env bash
# A private CUPS scheduler for the printer tests.
#
#   tools/cups-test-env.sh start DIR   start cupsd with everything under DIR (emptied first)
#   tools/cups-test-env.sh stop DIR    stop that cupsd by its pid and leave DIR
#
# The scheduler has its own ServerRoot, cache, log, spool and state folders under DIR and
# listens only on the socket DIR/cups.sock; it never touches the machine's own CUPS. One queue,
# "mixyard-test", uses the Generic PDF driver and writes each job's output to DIR/out/job.pdf
# (a file: device, allowed by FileDevice Yes); it is the default queue. A test points libcups at
# the scheduler with CUPS_SERVER=DIR/cups.sock and reads the output file.
set -euo pipefail

usage() { echo "usage: $0 start|stop DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
command="$1"
dir="$2"

ppd=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
queue=mixyard-test

stop() {
  [ -f "$dir/cupsd.pid" ] || return 0
  local pid
  pid="$(cat "$dir/cupsd.pid")"
  if kill -0 "$pid" 2>/dev/null; then
    kill "$pid"
    for _ in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && kill -9 "$pid"
  fi
  rm -f "$dir/cupsd.pid"
}

start() {
  for tool in /usr/sbin/cupsd /usr/sbin/lpadmin; do
    [ -x "$tool" ] || { echo "$0: $tool is missing (tools/install-deps.sh installs it)" >&2; exit 1; }
  done
  [ -f "$ppd" ] || { echo "$0: $ppd is missing (package cups-filters)" >&2; exit 1; }

  stop
  rm -rf "$dir"
  mkdir -p "$dir"
  dir="$(cd "$dir" && pwd)"
  local socket="$dir/cups.sock"
  # A Unix socket's path holds at most 107 bytes.
  [ ${#socket} -le 100 ] || { echo "$0: $socket is too long for a socket path" >&2; exit 1; }

  mkdir -p "$dir/conf/ppd" "$dir/conf/ssl" "$dir/cache" "$dir/log" "$dir/spool/tmp" "$dir/state/certs" "$dir/out"

  # Filters run as an unprivileged user: as root that is lp, otherwise the caller.
  local user group
  if [ "$(id -u)" -eq 0 ]; then
    user=lp
    group=lp
  else
    user="$(id -un)"
    group="$(id -gn)"
  fi
  chmod 755 "$dir" "$dir/conf" "$dir/cache" "$dir/log" "$dir/state"
  chmod 1777 "$dir/spool" "$dir/spool/tmp" "$dir/out"

  cat >"$dir/conf/cups-files.conf" <<EOF
User $user
Group $group
SystemGroup root $(id -gn)
FileDevice Yes
ServerRoot $dir/conf
CacheDir $dir/cache
StateDir $dir/state
RequestRoot $dir/spool
TempDir $dir/spool/tmp
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
ServerKeychain $dir/conf/ssl
EOF
  cat >"$dir/conf/cupsd.conf" <<EOF
LogLevel info
# Every job's document stays in the spool (spool/dJJJJJ-001), so that a test that prints many
# jobs can read each one; the queue's output file holds only the latest.
PreserveJobFiles Yes
MaxJobs 0
Listen $socket
Browsing No
BrowseLocalProtocols none
DefaultAuthType None
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
EOF

  # -f keeps cupsd in the foreground of its own background job, so that its pid is ours.
  /usr/sbin/cupsd -f -c "$dir/conf/cupsd.conf" -s "$dir/conf/cups-files.conf" </dev/null \
    >"$dir/log/cupsd.out" 2>&1 &
  echo $! >"$dir/cupsd.pid"

  export CUPS_SERVER="$socket"
  for _ in $(seq 1 300); do
    [ -S "$socket" ] && lpstat -r >/dev/null 2>&1 && break
    sleep 0.1
  done
  if [ ! -S "$socket" ]; then
    echo "$0: cupsd did not come up; its log:" >&2
    cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null || true
    stop
    exit 1
  fi
  /usr/sbin/lpadmin -p "$queue" -E -v "file://$dir/out/job.pdf" -P "$ppd"
  /usr/sbin/lpadmin -d "$queue"
  echo "cupsd $(cat "$dir/cupsd.pid") on $socket, default queue $queue writing $dir/out/job.pdf"
}

case "$command" in
  start) start ;;
  stop) stop ;;
  *) usage ;;
esac
