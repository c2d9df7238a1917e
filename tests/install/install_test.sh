#!/usr/bin/env bash
# Installs the game into a scratch prefix and checks every installed file.
# Usage: install_test.sh BUILD BINDIR DATADIR MANDIR (the install folders, as CMake has them)
set -euo pipefail
build=$1 bindir=$2 datadir=$3 mandir=$4
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

app=io.github.pelvorin.pelvorin
icons=$datadir/icons/hicolor
expected=(
  "$bindir/pelvorin"
  "$bindir/pelvorin-replay"
  "$datadir/applications/$app.desktop"
  "$datadir/metainfo/$app.metainfo.xml"
  "$mandir/man6/pelvorin.6"
  "$mandir/man6/pelvorin-replay.6"
  "$icons/scalable/apps/pelvorin.svg"
  "$datadir/bash-completion/completions/pelvorin"
  "$datadir/bash-completion/completions/pelvorin-replay"
)
for size in 16 32 48 64 128 256; do expected+=("$icons/${size}x${size}/apps/pelvorin.png"); done
for file in "${expected[@]}"; do
  [ -f "$prefix/$file" ] || fail "$file was not installed"
done
# Nothing installed that the list does not name.
installed=$(cd "$prefix" && find . -type f | sed 's|^\./||' | sort)
wanted=$(printf '%s\n' "${expected[@]}" | sort)
[ "$installed" = "$wanted" ] || fail "installed files differ from the list:"$'\n'"$(diff <(echo "$wanted") <(echo "$installed"))"

[ -x "$prefix/$bindir/pelvorin" ] && [ -x "$prefix/$bindir/pelvorin-replay" ] || fail "the programs are not executable"
entry=$prefix/$datadir/applications/$app.desktop
# Both validators without a word, hints and pedantic notes included.
said=$(desktop-file-validate "$entry" 2>&1) && [ -z "$said" ] || fail "desktop entry: $said"
grep -q '^Exec=pelvorin$' "$entry" || fail "desktop entry does not start pelvorin"
metainfo=$prefix/$datadir/metainfo/$app.metainfo.xml
said=$(appstreamcli validate --pedantic --no-net "$metainfo" 2>&1) || fail "AppStream metadata: $said"
grep -qE '^[EWIP]: ' <<<"$said" && fail "AppStream metadata: $said"
# What a software centre shows besides the description, and the game's name and what it is in
# Finnish, the game's own language.
for part in '<url type="homepage">' '<developer_name>' '<screenshot type="default">' \
  '<control>keyboard</control>' '<content_rating type="oars-1.1"' '<name xml:lang="fi">' \
  '<summary xml:lang="fi">'; do
  grep -qF "$part" "$metainfo" || fail "the AppStream metadata has no $part"
done
for key in 'Name[fi]' 'GenericName[fi]' 'Comment[fi]'; do
  grep -qF "$key=" "$entry" || fail "the desktop entry has no $key"
done

# The most any pixel on a picture's outermost rows and columns covers (0: nothing touches an
# edge, nothing is cut off by one).
edge_alpha() {
  local side
  side=$(identify -format '%w' "$1")
  convert "$1" -alpha extract -fill black -draw "rectangle 1,1 $((side - 2)),$((side - 2))" -format '%[max]' info:
}
# Each icon is drawn at its size on a transparent background: the edges are clear, the
# angler's colours show, and no icon is another one scaled (a doubled crop repeats every
# pixel in 2x2 blocks).
for size in 16 32 48 64 128 256; do
  icon=$prefix/$icons/${size}x${size}/apps/pelvorin.png
  got=$(identify -format '%w %h %[channels]' "$icon")
  [ "$got" = "$size $size srgba" ] || fail "icon ${size}x${size} is '$got', not a ${size}x${size} picture with alpha"
  [ "$(edge_alpha "$icon")" = 0 ] || fail "icon ${size}x${size} touches its edges"
  colours=$(convert "$icon" -alpha off -format '%k' info:)
  [ "$colours" -ge 5 ] || fail "icon ${size}x${size} has only $colours colours"
  if [ "$size" -ge 64 ]; then
    convert "$icon" -sample 50% -sample 200% "$prefix/doubled.png"
    differ=$(compare -metric AE "$icon" "$prefix/doubled.png" null: 2>&1 || true)
    rm "$prefix/doubled.png"
    [ "$differ" -gt 0 ] 2>/dev/null || fail "icon ${size}x${size} is a picture of half its size, doubled ($differ)"
  fi
done
# The scalable icon draws the same angler: rendered at 256 pixels, its colours are the icon's.
svg=$prefix/$icons/scalable/apps/pelvorin.svg
rsvg-convert -w 256 -h 256 "$svg" -o "$prefix/svg.png" || fail "the scalable icon does not render"
for colour in '#ffff55' '#aa5500' '#55ffff' '#ff5555'; do
  grep -qi "stroke=\"$colour\"" "$svg" || fail "the scalable icon has no $colour stroke"
done
[ "$(edge_alpha "$prefix/svg.png")" = 0 ] || fail "the scalable icon has a background or touches its edges"
rm "$prefix/svg.png"

for page in pelvorin pelvorin-replay; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/$mandir/man6/$page.6" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "manual page $page: $warnings"
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$prefix/$mandir/man6/$page.6" 2>/dev/null)
  grep -q 'EXIT STATUS' <<<"$text" || fail "manual page $page has no exit status"
done
grep -q 'Ctrl+Break' <(man -l "$prefix/$mandir/man6/pelvorin.6" 2>/dev/null) || fail "pelvorin(6) does not name the keys"
echo "install: all files in place and valid"
