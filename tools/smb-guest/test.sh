#!/usr/bin/env bash
# The table store on a real SMB share: builds the statically linked store tests and runs them
# in the guest of run.sh, once with the share settings the program needs ("oplocks = no",
# "level2 oplocks = no") and once with Samba's defaults (oplocks and leases on). Each time a
# program on the server's own disk appends to a table while a client appends to it; with the
# needed settings every record of both must be there, with the defaults the loss is reported.
set -euo pipefail
cd "$(dirname "$0")/../.."
tools/build.sh share-guest
bin="$PWD/build-share-guest/bin"
out="$PWD/build-share-guest/smb-guest"
rm -rf "$out"
puts=(--put "$bin/share_tests" --put "$bin/share_worker" --put "$bin/index_worker" --put "$bin/dbf_tests")
server="'$bin/share_worker' server \"\$SHARE_DIR/srv/S.DBF\" 1000 2 \"\$SHARE_DIR/srv/done\" 1"
status=0
for oplocks in off default; do
  host="$server"
  [ "$oplocks" = off ] || host="$server || true"
  echo "smb-guest: oplocks $oplocks"
  start=$SECONDS
  if taskset -c 0,1 tools/smb-guest/run.sh --out "$out/$oplocks" --oplocks "$oplocks" --guest tools/smb-guest/guest-tests.sh \
      "${puts[@]}" --host "$host" --timeout 1500; then
    result=passed
  else
    result=FAILED
    status=1
  fi
  grep '^== ' "$out/$oplocks/guest.log" || true
  echo "== the server's own writer: $(cat "$out/$oplocks/host.log" 2>/dev/null)"
  echo "smb-guest: oplocks $oplocks $result in $((SECONDS - start)) s (logs in $out/$oplocks)"
done
exit $status
