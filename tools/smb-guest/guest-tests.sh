# Runs in the guest (busybox sh): the share tests, the table store's sharing, file and lock
# tests with their temporary folder on the share, the appends per second through two
# sessions, and the client's side of the server-disk appender (the server checks).
failed=0
step() {
  name="$1"; shift
  start=$(date +%s)
  "$@"
  rc=$?
  echo "== $name: exit $rc, $(( $(date +%s) - start )) s"
  [ "$rc" = 0 ] || failed=1
}
export MIXYARD_SHARE_A=/a MIXYARD_SHARE_B=/b MIXYARD_INDEX_WORKER=/x/bin/index_worker

# With Samba's defaults the client keeps its locks to itself under its lease: what it meets
# there is reported, not required.
mkdir -p /a/srv
share_worker create /a/srv/S.DBF
if [ "$SMB_OPLOCKS" = off ]; then
  step "client appends beside the server's own writer" share_worker append /a/srv/S.DBF 1000 1
else
  share_worker append /a/srv/S.DBF 1000 1
  echo "== client appends beside the server's own writer, leases on: exit $? (reported only)"
fi
echo done > /a/srv/done

step "share tests" share_tests
# Two appenders on one session beside a third reader is where a client's lock bookkeeping and
# the server's part ways now and then (a lock kept that was reported refused, one appender shut
# out by the other's loop): a few more rounds of it.
step "appends beside opens, five more rounds" share_tests \
  --gtest_filter='Share.SharedOpensWhileTheOtherStationAppendsAreNeverRefused' --gtest_repeat=5
# What the client's kernel said of the share, for whoever reads a failure.
[ "$failed" = 0 ] || dmesg | grep -i -E 'cifs|smb' | tail -20

# Left to the local runs: the tests that read tables back with Python (the guest has none),
# the kill loops and the eight-process index storm, which under emulation alone would take
# longer than everything else here (the share tests cover two sessions), and the append loop
# beside a writer whose retries are counted for a local disk (over the share an append takes
# many times longer; the share tests above take its place).
mkdir -p /a/tmp
step "store tests on the share" env TMPDIR=/a/tmp dbf_tests \
  --gtest_filter='TableTest.*:TableIndexes.*:Files/*:Endings/*:StoppedWrite.*:Index/*:-*DbfPackage*:*FileSizeLimit*:*Killed*:*FourWriters*:*AnAppendLoop*'

mkdir -p /a/rate
share_worker create /a/rate/R.DBF
start=$(date +%s)
share_worker append /a/rate/R.DBF 1000 1 & first=$!
share_worker append /b/rate/R.DBF 1000 2
wait $first
took=$(( $(date +%s) - start ))
[ "$took" -gt 0 ] || took=1
echo "== appends per second through two sessions: $(( 2000 / took )) (2 x 1000 in $took s)"
exit $failed
