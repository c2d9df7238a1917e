#!/usr/bin/env bash
# Every scripted test's script and every README picture's script, run by another machine's build
# of the replay tool, gives what this machine's gives: the same exit status, the same standard
# output and error, the beep count, and the same snapshots byte for byte.
#
#   tests/targets/same_snapshots.sh REFERENCE TARGET
#
# REFERENCE runs the replay tool here (build/pelvorin-replay); TARGET runs the other build (a
# command such as build-arm64/pelvorin-replay-run, which goes through qemu, or a node command).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
reference=$(realpath "$1")
target=$2
[ -x "$target" ] && target=$(realpath "$target")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

scripts=("$root"/tests/e2e/scripts/*.replay "$root"/docs/screenshots/*.replay)
run() {  # run TOOL SCRIPT FOLDER
  mkdir -p "$3"
  (cd "$3" && set +e && $1 "$2" --final final.png --beeps > out.txt 2> err.txt; echo $? > status.txt)
}
export -f run
for script in "${scripts[@]}"; do
  name=$(basename "$(dirname "$script")")-$(basename "$script" .replay)
  printf '%s\n' "$reference|$script|$scratch/reference/$name" "$target|$script|$scratch/target/$name"
done | xargs -P "$(nproc)" -I{} bash -c 'IFS="|" read -r tool script folder <<< "{}"; run "$tool" "$script" "$folder"'

failed=0 files=0
for script in "${scripts[@]}"; do
  name=$(basename "$(dirname "$script")")-$(basename "$script" .replay)
  here="$scratch/reference/$name" there="$scratch/target/$name"
  for file in $(cd "$here" && ls); do
    files=$((files + 1))
    if ! cmp -s "$here/$file" "$there/$file"; then
      echo "FAIL: $name: $file differs from this machine's"
      failed=1
    fi
  done
  extra=$(cd "$there" && ls | while read -r file; do [ -e "$here/$file" ] || echo "$file"; done)
  [ -z "$extra" ] || { echo "FAIL: $name: only the other build wrote $extra"; failed=1; }
done
[ "$files" -gt 100 ] || { echo "FAIL: only $files files compared"; exit 1; }
[ "$failed" -eq 0 ] || exit 1
echo "${#scripts[@]} scripts, $files files (snapshots, status, output) identical to this machine's"
