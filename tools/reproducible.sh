#!/usr/bin/env bash
# Checks that the downloads can be rebuilt bit for bit: builds them twice
# (tools/release.sh) in two clones of the commit checked out, in different
# folders, one after the other, the second with SOURCE_DATE_EPOCH and other
# settings exported, and compares the programs, the packages and
# SHA256SUMS. Prints the files that differ and fails if any does.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The second build with a user's environment in the way: a date, build
# flags and another time zone, none of which may change a byte.
for side in first second/elsewhere; do
  mkdir -p "$work/$side"
  git clone -q "$root" "$work/$side/src"
  echo "building in $work/$side"
  if [[ $side == first ]]; then
    env -u SOURCE_DATE_EPOCH "$work/$side/src/tools/release.sh" "$work/$side/out"
  else
    SOURCE_DATE_EPOCH=86400 CXXFLAGS=-O0 TZ=America/New_York "$work/$side/src/tools/release.sh" "$work/$side/out"
  fi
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
