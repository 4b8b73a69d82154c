#!/bin/bash
# Runs inside the emulated machine, shipped with every job: each case under
# Wine, as many at once as the machine has processors (a Wine program spends
# its second or so of starting on one). JOB/cases/N/ holds `program` (its path
# in the job), `stdin` and `args` (NUL-separated); the program's standard
# output, standard error and exit status go to OUT/N/. Bash for the
# NUL-separated arguments.
job=$1 out=$2

run_case() {
  local c=$1 n program start
  n=$(basename "$c")
  mkdir -p "$out/$n"
  program=$job/$(cat "$c/program")
  mapfile -d '' args <"$c/args"
  start=$(date +%s%N)
  # A program that hangs is stopped, and the other cases still run.
  (cd "$(dirname "$program")" &&
    exec timeout 300 wine "./$(basename "$program")" "${args[@]}" <"$c/stdin" >"$out/$n/stdout" 2>"$out/$n/stderr")
  echo $? >"$out/$n/status"
  echo "SZVM case $n: status $(cat "$out/$n/status"), $((($(date +%s%N) - start) / 1000000)) ms"
}

at_once=$(nproc)
running=0
for c in "$job"/cases/*/; do
  if ((running == at_once)); then
    wait -n
    running=$((running - 1))
  fi
  run_case "$c" &
  running=$((running + 1))
done
wait
