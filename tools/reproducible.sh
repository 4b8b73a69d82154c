#!/usr/bin/env bash
# Checks that the downloads can be rebuilt bit for bit: builds them twice
# (tools/release.sh) from copies of the committed source in two different
# folders, one after the other, and compares every file. Prints the files
# that differ and fails if any does.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
for side in first second/elsewhere; do
  mkdir -p "$work/$side/src"
  git -C "$root" archive HEAD | tar -x -C "$work/$side/src"
  echo "building in $work/$side"
  "$work/$side/src/tools/release.sh" "$work/$side/out"
  sleep 2  # a second build at another time: a time stamp left in would show
done
status=0
cd "$work/first/out"
for file in SHA256SUMS szamlalo-* build/*/szamlalo build/*/szamlalo.exe; do
  if ! cmp -s "$file" "$work/second/elsewhere/out/$file"; then
    echo "differs between the two builds: $file" >&2
    status=1
  fi
done
if ((status == 0)); then echo "the two builds are byte for byte the same"; fi
exit $status
