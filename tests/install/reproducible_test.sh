#!/usr/bin/env bash
# Builds the Debian packages from two clones of the last commit, in folders of different names
# and depths and under umasks 022 and 002, and compares the packages and the source package
# byte for byte (the .buildinfo and .changes hold the time of the build, and differ).
# Usage: reproducible_test.sh SOURCE
set -euo pipefail
source=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

first=$scratch/a/pelvorin
second=$scratch/elsewhere/much/deeper/checkout
for clone in "$first" "$second"; do git clone --quiet "$source" "$clone"; done
# The tests a package build runs do not change what it packs (they run in the packages' own
# build and in the clean chroot's): both builds leave them out, which halves their time.
export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }nocheck"
(cd "$first" && umask 022 && tools/package) >"$scratch/first.log" 2>&1 || { tail -40 "$scratch/first.log"; fail "the first build"; }
(cd "$second" && umask 002 && tools/package) >"$scratch/second.log" 2>&1 || { tail -40 "$scratch/second.log"; fail "the second build"; }

count=0
for file in "$first"/dist/*.deb "$first"/dist/*.dsc "$first"/dist/*.tar.xz; do
  name=$(basename "$file")
  [ -f "$second/dist/$name" ] || fail "the second build made no $name"
  cmp "$file" "$second/dist/$name" || fail "$name differs between the two builds"
  count=$((count + 1))
done
[ "$count" -eq 6 ] || fail "expected 4 packages and the source package's 2 files, the builds made $count"
echo "reproducible: $count files byte for byte the same from $first (umask 022) and $second (umask 002)"
