#!/bin/sh
# The guest's first process, in place of an init system (tests/win32/vm.sh
# installs it as /sbin/szvm-init). Kernel option szvm=prepare: make the Wine
# prefix, start a Wine session, say "SZVM READY" and wait for a job (the host
# saves the machine while it waits; every job starts from that moment).
# szvm=cold: run the job that is waiting. A job is a tar on the disk with
# serial szjob, holding batch.sh (a bash script) and what it needs; the
# result, a tar of /tmp/out, goes to the disk szres. Lines starting "SZVM" on
# the console tell the host how far it got.
export PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8
export WINEPREFIX=/root/.wine WINEDEBUG=-all
# No Mono or Gecko prompts, no desktop menu entries.
export WINEDLLOVERRIDES='mscoree,mshtml=;winemenubuilder.exe=d'

say() { echo "SZVM $*"; }
off() {
  sync
  echo o >/proc/sysrq-trigger
  sleep 60
}

mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev 2>/dev/null
mkdir -p /dev/shm /dev/pts
mount -t tmpfs shm /dev/shm
mount -t devpts pts /dev/pts
mount -t tmpfs tmp /tmp
for b in /sys/block/vd*; do
  case "$(cat "$b/serial" 2>/dev/null)" in
  szjob) job_disk=/dev/${b##*/} ;;
  szres) result_disk=/dev/${b##*/} ;;
  esac
done
[ -n "$job_disk" ] && [ -n "$result_disk" ] || { say "NO DISKS"; off; }

# "BYTES TIME" of the waiting job, nothing while there is none. Read past the
# page cache: the host writes the disk behind the guest's back.
job_header() {
  dd if="$job_disk" bs=4096 count=1 iflag=direct 2>/dev/null | tr -d '\000' |
    sed -n 's/^SZVM JOB \([0-9][0-9]*\) \([0-9][0-9]*\)$/\1 \2/p'
}

run_job() {
  bytes=$1
  date -s "@$2" >/dev/null
  mkdir -p /tmp/job /tmp/out
  dd if="$job_disk" bs=4096 skip=1 count=$(((bytes + 4095) / 4096)) iflag=direct 2>/dev/null |
    head -c "$bytes" | tar -xf - -C /tmp/job
  (cd /tmp/job && bash ./batch.sh /tmp/job /tmp/out)
  tar -cf - -C /tmp/out . | dd of="$result_disk" bs=1M conv=fsync 2>/dev/null
  say "JOB DONE"
}

wait_for_job() {
  while :; do
    header=$(job_header)
    [ -n "$header" ] && break
    sleep 0.1
  done
  say "JOB FOUND"
  run_job $header
}

case "$(sed -n 's/.*szvm=\([a-z]*\).*/\1/p' /proc/cmdline)" in
prepare)
  rm -rf "$WINEPREFIX"
  wine wineboot --init || { say "WINEBOOT FAILED"; off; }
  # The server writes the prefix's registry out as it ends.
  wineserver -w
  # One Windows process kept alive keeps the whole session up (the server,
  # services.exe, explorer): a program started in it starts in a second or so.
  mkfifo /tmp/keep
  sleep 2000000000 >/tmp/keep &
  wine cmd.exe </tmp/keep >/tmp/keep.out 2>&1 &
  until grep -q '>' /tmp/keep.out 2>/dev/null; do sleep 0.2; done
  sync
  say READY
  wait_for_job
  ;;
*)
  wait_for_job
  ;;
esac
off
