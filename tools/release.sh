#!/usr/bin/env bash
# Builds the downloads of the source this script is in, into OUT: the Linux
# tarball, the 32-bit and 64-bit Windows zips, and SHA256SUMS listing them.
# Each build goes in a folder of its own under OUT/build. The same source,
# tools and recipe give the same bytes wherever and whenever it runs: the
# programs hold no time or path of their build, and the archives are dated
# at the time of the commit checked out, whatever the user's environment
# holds: the builds run in one of their own, with only the PATH and HOME
# kept.
#
#   tools/release.sh OUT
set -euo pipefail
# CXXFLAGS, LDFLAGS, CC, CXX, SOURCE_DATE_EPOCH, TZ and the locale would each
# change what the builds or the archives hold: the script starts itself
# again in an environment of its own, saying so by its first argument.
if [[ ${1:-} != --in-own-environment ]]; then
  exec env -i PATH="$PATH" HOME="${HOME:-/}" TZ=UTC LC_ALL=C bash "$0" --in-own-environment "$@"
fi
shift
if (($# != 1)); then
  echo "usage: tools/release.sh OUT" >&2
  exit 2
fi
src=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "$1")
# Given to cpack alone: the compiler and linker would take it too, and hide
# a time stamp the build itself leaves in.
epoch=$(git -C "$src" log -1 --format=%ct)
mkdir -p "$out"
for preset in default windows-x86 windows-x64; do
  build=$out/build/$preset
  cmake -S "$src" -B "$build" --preset "$preset" -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build" --target szamlalo >/dev/null
  (cd "$build" && SOURCE_DATE_EPOCH=$epoch cpack >/dev/null)
  cp "$build"/package/szamlalo-*.* "$out/"
done
cd "$out"
sha256sum szamlalo-*.tar.gz szamlalo-*.zip >SHA256SUMS
cat SHA256SUMS
