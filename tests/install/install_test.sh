#!/usr/bin/env bash
# Installs the game into a scratch prefix and checks every installed file.
set -euo pipefail
build=$1
source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

app=io.github.pelvorin.Pelvorin
expected=(
  bin/pelvorin
  bin/pelvorin-replay
  "share/applications/$app.desktop"
  "share/metainfo/$app.metainfo.xml"
  share/man/man6/pelvorin.6
  share/man/man6/pelvorin-replay.6
)
for size in 32 64 128 256; do expected+=("share/icons/hicolor/${size}x${size}/apps/pelvorin.png"); done
for file in "${expected[@]}"; do
  [ -f "$prefix/$file" ] || fail "$file was not installed"
done
# Nothing installed that the list does not name.
installed=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[ "$installed" = "$wanted" ] || fail "installed files differ from the list:"$'\n'"$(diff <(echo "$wanted") <(echo "$installed"))"

[ -x "$prefix/bin/pelvorin" ] && [ -x "$prefix/bin/pelvorin-replay" ] || fail "the programs are not executable"
desktop-file-validate "$prefix/share/applications/$app.desktop" || fail "desktop entry"
grep -q '^Exec=pelvorin$' "$prefix/share/applications/$app.desktop" || fail "desktop entry does not start pelvorin"
appstreamcli validate --no-net "$prefix/share/metainfo/$app.metainfo.xml" >/dev/null || fail "AppStream metadata"

for size in 32 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/pelvorin.png"
  got=$(identify -format '%w %h %[channels]' "$icon")
  case "$got" in
    "$size $size srgb"*) ;;
    *) fail "icon ${size}x${size} is '$got'" ;;
  esac
  # An icon is a drawing, not a blank square: the angler's colours show in it.
  colours=$(convert "$icon" -format '%k' info:)
  [ "$colours" -ge 4 ] || fail "icon ${size}x${size} has only $colours colours"
done

for page in pelvorin pelvorin-replay; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man6/$page.6" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "manual page $page: $warnings"
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$prefix/share/man/man6/$page.6" 2>/dev/null)
  grep -q 'EXIT STATUS' <<<"$text" || fail "manual page $page has no exit status"
done
grep -q 'Ctrl+Break' <(man -l "$prefix/share/man/man6/pelvorin.6" 2>/dev/null) || fail "pelvorin(6) does not name the keys"
echo "install: all files in place and valid"
