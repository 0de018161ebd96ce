#!/usr/bin/env bash
# Runs a guest script on two workstations that share one folder over SMB: a private smbd on
# 127.0.0.1 serves the share, a throw-away qemu guest with the stock Debian kernel mounts it
# twice (/a and /b, two sessions) and runs the script with the given programs in /x/bin.
#
#   run.sh --out DIR --guest SCRIPT [--put PROGRAM]... [--oplocks default|off]
#          [--host COMMAND] [--timeout SECONDS]
#
# --oplocks off serves the share with "oplocks = no" and "level2 oplocks = no"; default keeps
# Samba's own settings (oplocks and leases on). --host runs COMMAND on this machine once the
# guest has mounted the share, with SHARE_DIR set to the share's folder on the server's disk:
# a program writing the folder on the server itself. The guest script finds the setting in
# $SMB_OPLOCKS. DIR receives guest.log, guest.rc,
# host.log, host.rc, console.log and smbd.log. The exit status is 0 only when the guest
# script (and the host command) ended with 0.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"

out="" guest="" oplocks="default" host="" timeout=1200
puts=()
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out="$2"; shift 2 ;;
    --guest) guest="$2"; shift 2 ;;
    --put) puts+=("$2"); shift 2 ;;
    --oplocks) oplocks="$2"; shift 2 ;;
    --host) host="$2"; shift 2 ;;
    --timeout) timeout="$2"; shift 2 ;;
    *) echo "smb-guest: unknown argument $1" >&2; exit 2 ;;
  esac
done
[ -n "$out" ] && [ -f "$guest" ] || { echo "smb-guest: --out DIR and --guest SCRIPT are needed" >&2; exit 2; }
case "$oplocks" in default|off) ;; *) echo "smb-guest: --oplocks default|off" >&2; exit 2 ;; esac
for tool in smbd smbpasswd qemu-system-x86_64 socat busybox dpkg-deb depmod modprobe cpio; do
  command -v "$tool" >/dev/null || { echo "smb-guest: $tool is missing (tools/install-deps.sh)" >&2; exit 2; }
done
file -L /bin/busybox 2>/dev/null | grep -q 'statically linked' ||
  { echo "smb-guest: /bin/busybox is not the static one (package busybox-static)" >&2; exit 2; }

cache="${SMB_GUEST_CACHE:-$root/build/smb-guest}"
mkdir -p "$cache" "$out"
out="$(cd "$out" && pwd)"

# --- the kernel: Debian's own package, unpacked here, never installed -----------------------
kernel_package="$(apt-cache depends linux-image-amd64 2>/dev/null | awk '/Depends: linux-image-[0-9]/ {print $2; exit}')"
[ -n "$kernel_package" ] || { echo "smb-guest: apt-cache does not know linux-image-amd64" >&2; exit 2; }
kver="${kernel_package#linux-image-}"
kroot="$cache/kernel-$kver"
if [ ! -f "$kroot/done" ]; then
  rm -rf "$kroot" && mkdir -p "$kroot/deb"
  (cd "$kroot/deb" && apt-get download "$kernel_package" >/dev/null 2>&1) ||
    { echo "smb-guest: apt-get download $kernel_package failed" >&2; exit 2; }
  dpkg-deb -x "$kroot"/deb/*.deb "$kroot/root"
  depmod -b "$kroot/root" "$kver"
  touch "$kroot/done"
fi

# --- the initramfs: busybox, the modules with what they need, the init script ---------------
modules=(virtio_pci virtio_net 9pnet_virtio 9p cifs cmac sha512_generic gcm ccm ctr ecb ghash_generic seqiv nls_utf8)
initrd="$cache/initrd-$kver.gz"
if [ ! -f "$initrd" ] || [ "$here/init" -nt "$initrd" ] || [ "$0" -nt "$initrd" ]; then
  staging="$cache/initrd-staging"
  rm -rf "$staging" && mkdir -p "$staging/bin" "$staging/lib/modules"
  cp /bin/busybox "$staging/bin/busybox"
  cp "$here/init" "$staging/init"
  for m in "${modules[@]}"; do
    modprobe -d "$kroot/root" -S "$kver" --show-depends "$m" | awk '$1 == "insmod" {print $2}'
  done | awk '!seen[$0]++' > "$staging/paths"
  : > "$staging/modules.list"
  while read -r path; do
    name="$(basename "$path")"
    cp "$path" "$staging/lib/modules/$name"
    echo "$name" >> "$staging/modules.list"
  done < "$staging/paths"
  rm "$staging/paths"
  # The store converts code page 949 text through iconv, which even a static program loads
  # from the system's gconv modules (and they need the C library beside them).
  gconv=/usr/lib/x86_64-linux-gnu/gconv
  for f in "$gconv"/gconv-modules "$gconv"/gconv-modules.cache "$gconv"/gconv-modules.d/* \
           "$gconv"/UHC.so "$gconv"/libKSC.so "$gconv"/EUC-KR.so \
           /lib/x86_64-linux-gnu/libc.so.6 /lib/x86_64-linux-gnu/ld-linux-x86-64.so.2; do
    [ -e "$f" ] || { echo "smb-guest: $f is missing" >&2; exit 2; }
    mkdir -p "$staging$(dirname "$f")"
    cp -L "$f" "$staging$f"
  done
  (cd "$staging" && find . | cpio -o -H newc --quiet | gzip -1) > "$initrd.part"
  mv "$initrd.part" "$initrd"
fi

# --- the run folder and every process started here, ended by PID -----------------------------
run="$(mktemp -d "${TMPDIR:-/tmp}/smb-guest-XXXXXX")"
smbd_pid="" qemu_pid="" host_pid=""
cleanup() {
  local pid
  for pid in $host_pid $qemu_pid; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in $host_pid $qemu_pid; do
    wait "$pid" 2>/dev/null || true
  done
  # socat per guest connection, started by qemu; each writes its PID down first.
  if [ -f "$run/socat.pids" ]; then
    while read -r pid; do kill "$pid" 2>/dev/null || true; done < "$run/socat.pids"
  fi
  if [ -n "$smbd_pid" ]; then
    kill "$smbd_pid" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$smbd_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$smbd_pid" 2>/dev/null || true
  fi
  cp "$run/state/log/smbd.log" "$out/smbd.log" 2>/dev/null || true
  rm -rf "$run"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mkdir -p "$run/share" "$run/x/bin" "$run/state"/{private,lock,state,cache,pid,log,ncalrpc,binddns}
chmod 777 "$run/share"
port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
user="$(id -un)"
pass="guest-$RANDOM$RANDOM"
conf="$run/smb.conf"
share_settings=""
[ "$oplocks" = off ] && share_settings=$'   oplocks = no\n   level2 oplocks = no'
cat > "$conf" <<CONF
[global]
   server role = standalone server
   interfaces = 127.0.0.1
   bind interfaces only = yes
   smb ports = $port
   disable netbios = yes
   server min protocol = SMB3_11
   private dir = $run/state/private
   lock directory = $run/state/lock
   state directory = $run/state/state
   cache directory = $run/state/cache
   pid directory = $run/state/pid
   ncalrpc dir = $run/state/ncalrpc
   binddns dir = $run/state/binddns
   log file = $run/state/log/smbd.log
   log level = 1
   passdb backend = tdbsam:$run/state/private/passdb.tdb
   load printers = no
   printing = bsd
   printcap name = /dev/null
   disable spoolss = yes
[share]
   path = $run/share
   read only = no
   create mask = 0755
$share_settings
CONF
printf '%s\n%s\n' "$pass" "$pass" | smbpasswd -c "$conf" -a -s "$user" >/dev/null 2>&1
# In a session of its own: on shutdown smbd signals its whole process group.
setsid smbd --foreground --no-process-group --debug-stdout -s "$conf" > "$run/state/log/smbd.stdout" 2>&1 &
smbd_pid=$!
for _ in $(seq 300); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  kill -0 "$smbd_pid" 2>/dev/null || { echo "smb-guest: smbd did not start:" >&2; cat "$run/state/log/smbd.stdout" >&2; exit 1; }
  sleep 0.1
done

printf 'SMB_USER=%s\nSMB_PASS=%s\nSMB_OPLOCKS=%s\n' "$user" "$pass" "$oplocks" > "$run/x/guest.env"
cp "$guest" "$run/x/guest.sh"
for p in ${puts[@]+"${puts[@]}"}; do cp "$p" "$run/x/bin/"; done
cat > "$run/forward.sh" <<FWD
#!/bin/sh
echo \$\$ >> "$run/socat.pids"
exec socat - TCP:127.0.0.1:$port
FWD
chmod +x "$run/forward.sh"

qemu-system-x86_64 -accel tcg,thread=multi -m 1536 -smp 2 -no-reboot \
  -display none -monitor none -serial "file:$run/console.log" \
  -kernel "$kroot/root/boot/vmlinuz-$kver" -initrd "$initrd" \
  -append "console=ttyS0 panic=-1 quiet" \
  -netdev "user,id=net0,restrict=on,guestfwd=tcp:10.0.2.100:445-cmd:$run/forward.sh" \
  -device virtio-net-pci,netdev=net0 \
  -virtfs "local,path=$run/x,mount_tag=xch,security_model=none,id=xch" &
qemu_pid=$!

host_rc=0
if [ -n "$host" ]; then
  for _ in $(seq $((timeout * 10))); do
    [ -f "$run/x/mounted" ] && break
    kill -0 "$qemu_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -f "$run/x/mounted" ]; then
    SHARE_DIR="$run/share" bash -c "$host" > "$out/host.log" 2>&1 &
    host_pid=$!
  fi
fi

deadline=$((SECONDS + timeout))
while kill -0 "$qemu_pid" 2>/dev/null && [ $SECONDS -lt $deadline ]; do sleep 1; done
if kill -0 "$qemu_pid" 2>/dev/null; then
  echo "smb-guest: the guest did not end within $timeout s; stopped" >&2
  kill "$qemu_pid" 2>/dev/null || true
fi
wait "$qemu_pid" 2>/dev/null || true
qemu_pid=""
if [ -n "$host_pid" ]; then
  wait "$host_pid" && host_rc=0 || host_rc=$?
  host_pid=""
  echo "$host_rc" > "$out/host.rc"
elif [ -n "$host" ]; then
  echo "smb-guest: the guest never mounted the share; the host command did not run" >&2
  host_rc=1
fi

cp "$run/console.log" "$out/console.log" 2>/dev/null || true
for f in guest.log guest.rc; do cp "$run/x/$f" "$out/$f" 2>/dev/null || true; done
if [ ! -f "$out/guest.rc" ]; then
  echo "smb-guest: the guest left no exit code; the end of its console:" >&2
  tail -n 30 "$out/console.log" >&2 || true
  exit 1
fi
guest_rc="$(cat "$out/guest.rc")"
[ "$guest_rc" = 0 ] || echo "smb-guest: the guest script ended with $guest_rc (see $out/guest.log)" >&2
[ "$host_rc" = 0 ] || echo "smb-guest: the host command ended with $host_rc (see $out/host.log)" >&2
[ "$guest_rc" = 0 ] && [ "$host_rc" = 0 ]
