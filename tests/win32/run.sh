#!/bin/bash
# Runs 32-bit Windows programs in the emulated machine of vm.sh.
#
#   run.sh PROGRAM [ARG...] <INPUT
#       The cross-compiling emulator: prints the program's standard output
#       and standard error and ends with its exit status, as Wine would.
#   run.sh --batch LIST
#       Runs every request of LIST in one machine run and keeps the results.
#       LIST has one request a line: PROGRAM, a file for standard input
#       (blank for none), arguments, separated by tabs.
#   run.sh --script SCRIPT PROGRAM
#       Runs `sh SCRIPT PROGRAM` in the machine, beside the Wine session, as
#       the tests run it under Wine here: prints its output and ends with its
#       exit status. Never kept.
#   run.sh --forget
#       Drops the kept results.
#
# Restoring the machine takes seconds, so a test suite runs its requests as
# one batch first and each test then asks for its own: a request that was run
# (the same program, arguments and input, byte for byte) is answered from the
# kept result, any other is run on its own. Status 125: the machine failed.
#
# SZVM_DIR: the machine (default build/windows-x86/vm); SZVM_RESULTS: where
# results are kept (none without it).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
machine=${SZVM_DIR:-$here/../../build/windows-x86/vm}
results=${SZVM_RESULTS:-}

fail() {
  echo "run.sh: $*" >&2
  exit 125
}

# A request's name: its program (contents and file name), arguments and input.
key() {  # key PROGRAM INPUT [ARG...]
  local program=$1 input=$2
  shift 2
  {
    basename "$program"
    sha256sum <"$program"
    printf '%s\0' "$@"
    sha256sum <"$input"
  } | sha256sum | cut -c1-64
}

# Puts request N in the job folder: the program once per path, its input and
# arguments.
add_case() {  # add_case JOB N PROGRAM INPUT [ARG...]
  local job=$1 n=$2 program=$3 input=$4
  shift 4
  [[ -f $program ]] || fail "no program $program"
  local slot
  slot=$(grep -Fxn -- "$program" "$job/programs.list" | cut -d: -f1 || true)
  if [[ -z $slot ]]; then
    echo "$program" >>"$job/programs.list"
    slot=$(wc -l <"$job/programs.list")
    mkdir -p "$job/programs/$slot"
    cp "$program" "$job/programs/$slot/"
  fi
  mkdir -p "$job/cases/$n"
  echo "programs/$slot/$(basename "$program")" >"$job/cases/$n/program"
  cp "$input" "$job/cases/$n/stdin"
  if (($#)); then printf '%s\0' "$@"; fi >"$job/cases/$n/args"
}

new_job() {
  local job=$1
  mkdir -p "$job/cases" "$job/programs"
  : >"$job/programs.list"
  cp "$here/guest-batch.sh" "$job/batch.sh"
}

tmp=$(mktemp -d "${TMPDIR:-/tmp}/szvm-run.XXXXXX") || exit 125
trap 'rm -rf "$tmp"' EXIT

case "${1:-}" in
--script)
  (($# == 3)) || fail "usage: run.sh --script SCRIPT PROGRAM"
  [[ -f $2 && -f $3 ]] || fail "no script $2 or no program $3"
  mkdir -p "$tmp/job"
  cp "$2" "$tmp/job/script.sh"
  cp "$3" "$tmp/job/"
  cat >"$tmp/job/batch.sh" <<END
mkdir -p "\$2/1"
sh "\$1/script.sh" "\$1/$(basename "$3")" >"\$2/1/stdout" 2>"\$2/1/stderr"
echo \$? >"\$2/1/status"
END
  if ! { bash "$here/vm.sh" build "$machine" && bash "$here/vm.sh" job "$machine" "$tmp/job" "$tmp/out"; } \
    >"$tmp/vm.log" 2>&1; then
    cat "$tmp/vm.log" >&2
    exit 125
  fi
  cat "$tmp/out/1/stdout"
  cat "$tmp/out/1/stderr" >&2
  exit "$(cat "$tmp/out/1/status")"
  ;;
--forget)
  [[ -z $results ]] || rm -rf "$results"
  exit 0
  ;;
--batch)
  [[ -n $results ]] || fail "--batch keeps its results in SZVM_RESULTS, which is not set"
  list=$2
  # Nothing from an earlier run answers for this one.
  rm -rf "$results"
  new_job "$tmp/job"
  keys=()
  n=0
  while IFS= read -r line; do
    [[ -n $line ]] || continue
    # Split at every tab: a blank input field stays a field.
    mapfile -t -d $'\t' request < <(printf '%s' "$line")
    input=${request[1]:-}
    [[ -n $input ]] || { input=$tmp/empty && : >"$input"; }
    n=$((n + 1))
    add_case "$tmp/job" "$n" "${request[0]}" "$input" "${request[@]:2}"
    keys+=("$(key "${request[0]}" "$input" "${request[@]:2}")")
  done <"$list"
  bash "$here/vm.sh" build "$machine" || exit 125
  start=$SECONDS
  bash "$here/vm.sh" job "$machine" "$tmp/job" "$tmp/out" || exit 125
  mkdir -p "$results"
  for ((i = 1; i <= n; i++)); do
    [[ -f $tmp/out/$i/status ]] || fail "no result for request $i of $list"
    rm -rf "${results:?}/${keys[i - 1]}"
    mv "$tmp/out/$i" "$results/${keys[i - 1]}"
  done
  echo "run.sh: $n requests in one machine run, $((SECONDS - start)) s"
  exit 0
  ;;
esac

(($# >= 1)) || fail "usage: run.sh PROGRAM [ARG...] <INPUT | --batch LIST | --script SCRIPT PROGRAM | --forget"
program=$1
shift
# A terminal is no input: nothing was redirected.
if [[ -t 0 ]]; then : >"$tmp/stdin"; else cat >"$tmp/stdin"; fi
answer=""
if [[ -n $results ]]; then
  answer=$results/$(key "$program" "$tmp/stdin" "$@")
  [[ -f $answer/status ]] || answer=""
fi
if [[ -z $answer ]]; then
  new_job "$tmp/job"
  add_case "$tmp/job" 1 "$program" "$tmp/stdin" "$@"
  # The machine's own messages would mix with the program's standard error.
  if ! { bash "$here/vm.sh" build "$machine" && bash "$here/vm.sh" job "$machine" "$tmp/job" "$tmp/out"; } \
    >"$tmp/vm.log" 2>&1; then
    cat "$tmp/vm.log" >&2
    exit 125
  fi
  answer=$tmp/out/1
fi
cat "$answer/stdout"
cat "$answer/stderr" >&2
exit "$(cat "$answer/status")"
