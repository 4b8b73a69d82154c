#!/usr/bin/env bash
# Checks that the downloads can be rebuilt bit for bit: builds them twice
# (tools/release.sh) in two clones of the commit checked out, in different
# folders, one after the other, and compares the programs, the packages and
# SHA256SUMS. Prints the files that differ and fails if any does.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset SOURCE_DATE_EPOCH  # each build finds its commit's time itself
for side in first second/elsewhere; do
  mkdir -p "$work/$side"
  git clone -q "$root" "$work/$side/src"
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
