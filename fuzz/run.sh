#!/usr/bin/env bash
# Builds the fuzz targets and runs each for SECONDS (default 60): the dialogue,
# the dialogue with every word read the byte-wise way, the loader, and the
# fast path's forms. Each input is run by the program and by the model (the
# fast path's forms by each other and a byte-wise reading); the run fails on
# any difference between them, crash, sanitizer report, or input that takes
# over 5 seconds. New inputs it finds are kept in build/fuzz/corpus, findings
# in build/fuzz/findings.
#
#   fuzz/run.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

for name in dialogue plain loader kernel; do
  seeds=fuzz/corpus/$name
  if [[ $name == plain ]]; then seeds=fuzz/corpus/dialogue; fi
  corpus=build/fuzz/corpus/$name
  findings=build/fuzz/findings
  mkdir -p "$corpus" "$findings"
  echo "== $name: fuzzing for $seconds s"
  log=build/fuzz/$name.log
  status=0
  build/fuzz/fuzz/${name}_fuzzer "$corpus" "$seeds" \
    -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$findings/$name-" >"$log" 2>&1 || status=$?
  grep -E '^(stat::number_of_executed_units|stat::new_units_added|stat::peak_rss_mb|Done )' "$log" || true
  if ((status != 0)); then
    tail -n 60 "$log" >&2
    echo "$name fuzzer failed (status $status); inputs in $findings" >&2
    exit 1
  fi
done
