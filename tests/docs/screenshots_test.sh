#!/usr/bin/env bash
# Every picture in the README is what its script makes now, to the last pixel.
set -euo pipefail
replay=$1
pictures=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
count=0
for script in "$pictures"/*.replay; do
  (cd "$scratch" && "$replay" "$script" >/dev/null)
  for picture in $(grep -o '^snap .*' "$script" | cut -d' ' -f2); do
    [ -f "$pictures/$picture" ] || { echo "FAIL: $picture is not in $pictures (run tools/screenshots)"; exit 1; }
    differing=$(compare -metric AE "$pictures/$picture" "$scratch/$picture" null: 2>&1 || true)
    if [ "$differing" != 0 ]; then
      echo "FAIL: $picture differs from what $(basename "$script") makes now in $differing pixels (run tools/screenshots)"
      exit 1
    fi
    count=$((count + 1))
  done
done
[ "$count" -gt 0 ] || { echo "FAIL: no pictures checked"; exit 1; }
echo "all $count README pictures match their scripts"
