#!/bin/bash
# The emulated PC that runs the 32-bit Windows program. This machine's kernel
# cannot run 32-bit code at all, so Wine cannot either; a full-system emulator
# (qemu-system-x86_64, software CPU) boots a Debian kernel that can, and Wine
# runs inside it. Everything comes from Debian packages.
#
#   vm.sh build DIR            makes the machine in DIR, or keeps it when valid
#   vm.sh job DIR JOB RESULT   runs the job folder JOB in the machine, once,
#                              and unpacks what it returns into RESULT
#
# A job is a folder with `batch.sh` and whatever it needs; the guest unpacks
# it, runs `bash batch.sh JOB OUT` (guest-init.sh) and hands back OUT. Job and
# result travel as tar archives on raw disks, so bytes come back unchanged.
#
# DIR holds the kernel, an initrd, root.img (Debian 12 with wine and
# wine32:i386 and a Wine prefix) and warm.state: the machine saved with a Wine
# session already up, so a job starts in seconds instead of the minute or so a
# fresh Wine session takes under emulation. If the state cannot be restored,
# a job boots the machine cold instead.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# The job and result disks are part of the saved machine, so their size is
# fixed. The memory size is too.
disk_bytes=$((1024 * 1024 * 1024))
memory=1G
suite=bookworm

log() { echo "vm.sh: $*" >&2; }
die() { log "$*"; exit 1; }

# qemu with the machine's fixed devices. Disks are found by serial in the
# guest. -cpu max alone makes Wine fault on a 32-bit iret (the emulated SMAP).
qemu() {  # qemu DIR MODE ROOT-DRIVE JOB-IMG RESULT-IMG CONSOLE [qemu options]
  local d=$1 mode=$2 root=$3 job=$4 res=$5 con=$6
  shift 6
  qemu-system-x86_64 -nodefaults -no-user-config -M pc -accel tcg,thread=multi \
    -cpu max,smap=off -smp 2 -m "$memory" -display none -no-reboot \
    -serial "file:$con" -kernel "$d/vmlinuz" -initrd "$d/initrd.img" \
    -append "console=ttyS0 quiet loglevel=3 panic=-1 szvm=$mode" \
    -drive "$root,if=none,id=root" -device virtio-blk-pci,drive=root,serial=szroot,addr=4 \
    -drive "file=$job,if=none,id=job,format=raw" -device virtio-blk-pci,drive=job,serial=szjob,addr=5 \
    -drive "file=$res,if=none,id=res,format=raw" -device virtio-blk-pci,drive=res,serial=szres,addr=6 \
    "$@"
}

blank_disk() { rm -f "$1" && truncate -s "$disk_bytes" "$1"; }

# The host's own Debian mirror: there may be no other way out. Sources that
# name Debian first, before any other repository the host has.
mirrors() {
  local all
  all=$({
    sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/*.sources 2>/dev/null
    sed -n 's/^deb \(\[[^]]*\] \)*\([^ ]*\) .*/\2/p' /etc/apt/sources.list 2>/dev/null
  } | tr ' ' '\n' | grep -E '^(https?|file):' || true)
  grep -i debian <<<"$all" || true
  grep -vi debian <<<"$all" || true
}

# The machine is made in three steps, each kept while what it is made from is
# unchanged (the step's code without comments, the guest's init, the
# emulator's build: a saved state fits only the qemu that made it), so that a
# failed or changed later step does not redo the root file system.
recipe() {  # recipe STEP
  case $1 in
  root) declare -f make_root; echo "$suite"; sed '/^ *#/d' "$here/guest-init.sh" ;;
  boot) declare -f make_boot ;;
  warm) declare -f make_warm qemu; echo "$disk_bytes $memory"; qemu-system-x86_64 --version | head -n1 ;;
  esac | sha256sum | cut -d' ' -f1
}
# The saved machine depends on the other two steps as well.
stamp() {  # stamp STEP
  case $1 in
  warm) recipe root; recipe boot; recipe warm ;;
  *) recipe "$1" ;;
  esac
}
fresh() {  # fresh DIR STEP
  [[ -f $1/$2.stamp && "$(stamp "$2")" == "$(cat "$1/$2.stamp")" ]]
}

# Debian 12 with wine and wine32:i386, from the host's mirror, as root.img.
make_root() {
  local d=$1 w=$1/work/root all main security
  all=$(mirrors)
  main=${SZVM_MIRROR:-$(grep -v -- -security <<<"$all" | head -n1)}
  security=${SZVM_SECURITY_MIRROR:-$(grep -- -security <<<"$all" | head -n1)}
  [[ -n $main ]] || die "no Debian mirror in the host's apt sources; set SZVM_MIRROR"
  local sources=("deb $main $suite main" "deb $main $suite-updates main")
  [[ -z $security ]] || sources+=("deb $security $suite-security main")
  log "from $main"
  rm -rf "$w" && mkdir -p "$(dirname "$w")"
  mmdebstrap --quiet --mode=root --variant=apt --architectures=amd64,i386 \
    --aptopt='APT::Install-Recommends "false"' --include=mount,tmux,wine,wine32:i386 \
    --dpkgopt='path-exclude=/usr/share/doc/*' --dpkgopt='path-exclude=/usr/share/man/*' \
    --dpkgopt='path-exclude=/usr/share/locale/*' \
    "$suite" "$w" "${sources[@]}"
  install -m 755 "$here/guest-init.sh" "$w/sbin/szvm-init"
  rm -f "$d/root.img"
  mkfs.ext4 -q -F -O ^has_journal -d "$w" "$d/root.img" 3G
  rm -rf "$w"
}

# The kernel, and an initrd that loads the virtio disk drivers (modules in
# this kernel) and hands over to the root disk.
make_boot() {
  local d=$1 w=$1/work/boot kernel busybox m
  rm -rf "$w" && mkdir -p "$w"
  # The cloud kernel: small, ext4 built in, 32-bit system calls on. Fetched
  # through apt, not installed on the host.
  kernel=$(apt-cache depends linux-image-cloud-amd64 2>/dev/null |
    sed -n 's/^ *Depends: \(linux-image-[0-9][^ ]*\)$/\1/p' | head -n1)
  [[ -n $kernel ]] || die "apt knows no linux-image-cloud-amd64: run apt-get update"
  log "$kernel"
  (cd "$w" && apt-get download -q -o APT::Sandbox::User=root "$kernel" >/dev/null)
  dpkg-deb -x "$w"/linux-image-*.deb "$w/kernel"
  busybox=$(command -v busybox) || die "no busybox (Debian: busybox-static, which is linked statically)"
  mkdir -p "$w/initrd/bin" "$w/initrd/lib" "$w/initrd/dev" "$w/initrd/proc" "$w/initrd/sys" "$w/initrd/root"
  cp "$busybox" "$w/initrd/bin/busybox"
  # In the order they need each other.
  local modules="virtio_ring virtio virtio_pci_legacy_dev virtio_pci_modern_dev virtio_pci virtio_blk"
  for m in $modules; do
    find "$w/kernel/lib/modules" -name "$m.ko" -exec cp {} "$w/initrd/lib/" \;
    [[ -f $w/initrd/lib/$m.ko ]] || die "kernel module $m missing from $kernel"
  done
  cat >"$w/initrd/init" <<END
#!/bin/busybox sh
/bin/busybox --install -s /bin
export PATH=/bin
mount -t devtmpfs dev /dev
exec </dev/console >/dev/console 2>&1
mount -t sysfs sys /sys
for m in $modules; do insmod /lib/\$m.ko || echo "initrd: \$m not loaded"; done
root=
for i in \$(seq 300); do
  for b in /sys/block/vd*; do
    [ "\$(cat \$b/serial 2>/dev/null)" = szroot ] && root=/dev/\${b##*/}
  done
  [ -n "\$root" ] && break
  sleep 0.1
done
mount -t ext4 -o rw,noatime "\$root" /root || { echo "initrd: no root disk"; poweroff -f; }
umount /sys
mount --move /dev /root/dev
exec switch_root /root /sbin/szvm-init
END
  chmod 755 "$w/initrd/init"
  (cd "$w/initrd" && find . | busybox cpio -o -H newc 2>/dev/null | gzip -1 >"$d/initrd.img")
  cp "$w"/kernel/boot/vmlinuz-* "$d/vmlinuz"
  rm -rf "$w"
}

# One boot, on root.img itself: the guest makes the Wine prefix, starts a Wine
# session and says so; the running machine is then saved to warm.state. Saved
# running, it resumes running when restored.
make_warm() {
  local d=$1 t
  t=$(mktemp -d)
  blank_disk "$t/job"
  blank_disk "$t/res"
  mkfifo "$t/mon.in" "$t/mon.out"
  : >"$d/prepare.log"
  qemu "$d" prepare "file=$d/root.img,format=raw" "$t/job" "$t/res" "$d/prepare.log" \
    -monitor "pipe:$t/mon" </dev/null >"$t/qemu.log" 2>&1 &
  local qpid=$!
  exec 8<>"$t/mon.in"
  cat "$t/mon.out" >"$t/monitor.log" &
  local cpid=$! waited=0
  until grep -q '^SZVM READY' "$d/prepare.log"; do
    if ! kill -0 $qpid 2>/dev/null || ((waited > 1800)); then
      kill $qpid $cpid 2>/dev/null || true
      cat "$t/qemu.log" >&2
      tail -n 30 "$d/prepare.log" >&2
      rm -rf "$t"
      die "the guest did not get its Wine session up"
    fi
    sleep 1
    waited=$((waited + 1))
  done
  echo "migrate \"exec:cat > '$d/warm.state.part'\"" >&8
  local status=""
  for _ in $(seq 600); do
    echo "info migrate" >&8
    sleep 1
    status=$(grep -oE 'Migration status: [a-z-]+' "$t/monitor.log" | tail -n1 || true)
    [[ $status == *completed || $status == *failed || $status == *cancelled ]] && break
  done
  echo quit >&8
  wait $qpid || true
  exec 8>&-
  kill $cpid 2>/dev/null || true
  if [[ $status != *completed ]]; then
    cat "$t/monitor.log" >&2
    rm -rf "$t"
    die "saving the machine failed: $status"
  fi
  rm -rf "$t"
  mv "$d/warm.state.part" "$d/warm.state"
}

build() {
  local d=$1
  mkdir -p "$d"
  d=$(cd "$d" && pwd)
  exec 9>"$d/.lock"
  flock 9
  if fresh "$d" root && fresh "$d" boot && fresh "$d" warm && [[ -f $d/warm.state ]]; then
    log "the machine in $d is up to date"
    return
  fi
  ((EUID == 0)) || die "making the machine needs root (mmdebstrap; files owned by root in its root file system)"
  local t0=$SECONDS step
  for step in root boot warm; do
    fresh "$d" $step && continue
    # A new root file system has no Wine prefix yet.
    rm -f "$d/$step.stamp" "$d/warm.stamp"
    log "making: $step"
    "make_$step" "$d"
    stamp $step >"$d/$step.stamp"
    log "$step ready after $((SECONDS - t0)) s"
  done
  rmdir "$d/work" 2>/dev/null || true
}

# Runs the machine of DIR on the job in T until it powers off, stopping it if
# the guest has not found the job after FIND seconds, or after SZVM_TIMEOUT
# seconds in all (a hang).
watch_run() {  # watch_run DIR T FIND [qemu options]
  local d=$1 t=$2 find=$3
  shift 3
  rm -f "$t/qemu.pid"
  qemu "$d" cold "file=$d/root.img,format=raw,snapshot=on" "$t/job.img" "$t/res.img" "$t/console.log" \
    -monitor none -pidfile "$t/qemu.pid" "$@" </dev/null >"$t/qemu.log" 2>&1 &
  local shell=$! tenths=0
  while kill -0 $shell 2>/dev/null; do
    if ((tenths == find * 10)) && ! grep -q '^SZVM JOB FOUND' "$t/console.log" ||
      ((tenths == ${SZVM_TIMEOUT:-1200} * 10)); then
      kill "$(cat "$t/qemu.pid")" 2>/dev/null || true
    fi
    sleep 0.1
    tenths=$((tenths + 1))
  done
  wait $shell
}

job() {
  local d=$1 jobdir=$2 result=$3
  [[ -f $d/warm.stamp && -f $d/warm.state ]] || die "no machine in $d: run vm.sh build $d"
  [[ -f $jobdir/batch.sh ]] || die "$jobdir has no batch.sh"
  local t
  t=$(mktemp -d "${TMPDIR:-/tmp}/szvm.XXXXXX")
  trap 'rm -rf "$t"' RETURN
  tar -cf "$t/job.tar" -C "$jobdir" .
  local n
  n=$(stat -c %s "$t/job.tar")
  ((n + 4096 <= disk_bytes)) || die "job too large: $n bytes"
  # The first block tells the guest that a job is there, how long it is and
  # what time it is (a restored machine's clock stands where it was saved).
  {
    printf 'SZVM JOB %s %s\n' "$n" "$(date +%s)" | dd bs=4096 conv=sync status=none
    cat "$t/job.tar"
  } >"$t/job.img"
  truncate -s "$disk_bytes" "$t/job.img"
  blank_disk "$t/res.img"

  : >"$t/console.log"
  # A restored guest finds the job within a second or two.
  TMPDIR=$t watch_run "$d" "$t" 60 -incoming "exec:cat '$d/warm.state'" || true
  if ! grep -q '^SZVM JOB FOUND' "$t/console.log"; then
    log "the saved machine did not restore, booting it instead"
    head -n 5 "$t/qemu.log" >&2
    blank_disk "$t/res.img"
    : >"$t/console.log"
    TMPDIR=$t watch_run "$d" "$t" 600 || true
  fi
  [[ -z ${SZVM_CONSOLE:-} ]] || cp "$t/console.log" "$SZVM_CONSOLE"
  mkdir -p "$result"
  if ! grep -q '^SZVM JOB DONE' "$t/console.log" || ! tar -xf "$t/res.img" -C "$result"; then
    cat "$t/qemu.log" >&2
    tail -n 40 "$t/console.log" >&2
    die "the machine returned no result"
  fi
}

case "${1:-}" in
build) build "$2" ;;
job) job "$2" "$3" "$4" ;;
*) die "usage: vm.sh build DIR | vm.sh job DIR JOB RESULT" ;;
esac
