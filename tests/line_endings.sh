#!/bin/sh
# A clone made with core.autocrlf=true, as Git for Windows makes one, holds
# every file byte for byte as committed, and its scripts start. Usage:
# line_endings.sh REPOSITORY
set -u
repo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone -q -c core.autocrlf=true "$repo" "$work/clone" || exit 1
cd "$work/clone" || exit 1
failures=0
if [ "$(git config core.autocrlf)" != true ]; then
  echo "FAIL: the clone does not ask for CR LF line ends"
  failures=$((failures + 1))
fi
git ls-files >"$work/files"
while IFS= read -r file; do
  if ! git show "HEAD:$file" | cmp -s - "$file"; then
    echo "FAIL: $file is not as committed in a clone with core.autocrlf=true"
    failures=$((failures + 1))
  fi
done <"$work/files"
# Each script's first line starts its interpreter ("bash\r" would not).
for file in $(git grep -l '^#!' -- .ci tools tests bench fuzz packaging); do
  head -n 1 "$file" | grep -q '^#!' || continue
  interpreter=$(head -n 1 "$file" | cut -c3-)
  if ! $interpreter -c '' >/dev/null 2>&1; then
    echo "FAIL: $file cannot start: its first line runs [$interpreter]"
    failures=$((failures + 1))
  fi
done
# Started with no arguments or with --help, the tools say how to use them
# and stop.
for tool in "tools/release.sh|2" "tools/mutate.py --help|0" "bench/bench.py --help|0"; do
  command=${tool%|*}
  out=$(./$command 2>&1)
  status=$?
  if [ $status -ne "${tool#*|}" ] || ! echo "$out" | grep -q '^usage:'; then
    echo "FAIL: $command did not start: status $status: $out"
    failures=$((failures + 1))
  fi
done
[ $failures -eq 0 ] && echo "a clone with core.autocrlf=true is as committed, and its scripts start"
exit $((failures > 0))
