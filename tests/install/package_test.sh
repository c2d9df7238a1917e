#!/usr/bin/env bash
# Builds the upload with tools/package (the source package, the binary packages, .buildinfo and
# .changes), holds all of it to lintian's pedantic checks, installs the packages into a scratch
# root with dpkg and plays a turn with the installed replay tool; the installed game, given no
# display, says so, and the installed completions complete. Packages for another machine (arm64) run through
# qemu, on the libraries of that machine that tools/setup installs beside this one's.
# Usage: package_test.sh SOURCE [ARCH]
set -euo pipefail
source=$(cd "$1" && pwd)
native=$(dpkg --print-architecture)
arch=${2:-$native}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$source/tools/package" "$arch" >"$scratch/package.log" 2>&1 || { tail -40 "$scratch/package.log"; fail "tools/package $arch"; }
version=$(cd "$source" && dpkg-parsechangelog -S Version)
run=()
force=(--force-depends --force-not-root)
if [ "$arch" != "$native" ]; then
  run=("qemu-$(dpkg-architecture -a"$arch" -qDEB_HOST_GNU_CPU 2>/dev/null)")
  force+=(--force-architecture)
fi
debs=()
for package in pelvorin pelvorin-replay pelvorin-dbgsym pelvorin-replay-dbgsym; do
  deb="$source/dist/${package}_${version}_$arch.deb"
  [ -f "$deb" ] || fail "tools/package made no $(basename "$deb")"
  debs+=("$deb")
done
changes=$source/dist/pelvorin_${version}_$arch.changes
for file in "pelvorin_$version.dsc" "pelvorin_$version.tar.xz" "pelvorin_${version}_$arch.buildinfo" "$(basename "$changes")"; do
  [ -f "$source/dist/$file" ] || fail "tools/package made no $file"
done
# The upload carries the source and every binary package, and its files are the ones in dist/.
listed=$(sed -n '/^Files:/,/^[^ ]/s/^ [0-9a-f]\{32\} [0-9]* [^ ]* [^ ]* //p' "$changes" | sort | paste -sd ' ')
[ "$listed" = "$(cd "$source/dist" && ls "pelvorin_$version.dsc" "pelvorin_$version.tar.xz" "pelvorin_${version}_$arch.buildinfo" "${debs[@]##*/}" | sort | paste -sd ' ')" ] ||
  fail "the .changes lists $listed"
while read -r sum size name; do
  [ "$(sha256sum <"$source/dist/$name" | cut -d' ' -f1) $(stat -c %s "$source/dist/$name")" = "$sum $size" ] ||
    fail "$name is not the file the .changes lists"
done < <(sed -n '/^Checksums-Sha256:/,/^[^ ]/s/^ //p' "$changes")

# The whole upload, source and binaries: no tag of any kind, the pedantic, informational and
# experimental ones included, but those debian/source/lintian-overrides justifies.
lintian --pedantic --display-info --display-experimental --fail-on error,warning,info,pedantic,experimental \
  "$changes" >"$scratch/lintian.txt" 2>&1 || { cat "$scratch/lintian.txt"; fail "lintian"; }
grep -E '^[EWIPX]: ' "$scratch/lintian.txt" && fail "lintian has tags for the upload"
echo "lintian: no tag for $(basename "$changes") and its files"

for deb in "${debs[@]}"; do
  [ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "$(basename "$deb") is not for $arch"
done
# Playing needs SDL2, the X and Wayland client libraries (which SDL2 depends on itself; the
# window talks to them too), libpng for the screenshot key's pictures and the C and C++ runtime
# only.
depends=$(dpkg-deb -f "${debs[0]}" Depends)
for dependency in $(tr ',' '\n' <<<"$depends" | sed 's/(.*)//; s/ //g'); do
  case "$dependency" in
    libc6 | libgcc-s1 | libstdc++6 | libsdl2-2.0-0 | libx11-6 | libwayland-client0 | libpng16-16) ;;
    *) fail "pelvorin depends on $dependency ($depends)" ;;
  esac
done
grep -q libsdl2 <<<"$depends" || fail "pelvorin does not depend on SDL2: $depends"
grep -q libpng <<<"$(dpkg-deb -f "${debs[1]}" Depends)" || fail "pelvorin-replay does not depend on libpng"

root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
# The libraries come from the machine, not the empty root: its dependencies stay unmet there.
dpkg --root="$root" "${force[@]}" -i "${debs[@]:0:2}" >"$scratch/dpkg.log" 2>&1 ||
  { cat "$scratch/dpkg.log"; fail "dpkg --root -i"; }
for package in pelvorin pelvorin-replay; do
  [ "$(dpkg --root="$root" -s "$package" | sed -n 's/^Status: //p')" = "install ok installed" ] ||
    fail "$package is not installed in the scratch root"
done

app=io.github.pelvorin.pelvorin
for file in usr/games/pelvorin usr/games/pelvorin-replay \
  usr/share/man/man6/pelvorin.6.gz usr/share/man/man6/pelvorin-replay.6.gz \
  usr/share/doc/pelvorin/copyright usr/share/doc/pelvorin/changelog.gz \
  usr/share/doc/pelvorin-replay/copyright "usr/share/applications/$app.desktop" \
  "usr/share/metainfo/$app.metainfo.xml" usr/share/icons/hicolor/scalable/apps/pelvorin.svg; do
  [ -f "$root/$file" ] || fail "$file is not installed"
done
for size in 16 32 48 64 128 256; do
  [ -f "$root/usr/share/icons/hicolor/${size}x$size/apps/pelvorin.png" ] || fail "no ${size}x$size icon"
done
# Each program's bash completion in its own package.
[ "$(dpkg --root="$root" -S /usr/share/bash-completion/completions/pelvorin | cut -d: -f1)" = pelvorin ] ||
  fail "pelvorin's completion is not in pelvorin"
[ "$(dpkg --root="$root" -S /usr/share/bash-completion/completions/pelvorin-replay | cut -d: -f1)" = pelvorin-replay ] ||
  fail "pelvorin-replay's completion is not in pelvorin-replay"
bash "$source/tests/install/completion_test.sh" tree "$root" usr/games usr/share usr/share/man "${run[@]}" >/dev/null ||
  fail "the installed completions"
# The copyright file names every licence the programs carry, the fonts' among them.
copyright=$root/usr/share/doc/pelvorin/copyright
for licence in GPL-2+ GPL-2 LGPL-2.1; do
  grep -q "^License: $licence\$" "$copyright" || fail "the copyright file has no $licence licence"
done
grep -q default8x16.psf.gz "$copyright" && grep -q vgabios.bin "$copyright" || fail "the copyright file does not name the fonts"

cat >"$scratch/turn.replay" <<'SCRIPT'
key Enter
type 90
key Enter
snap miss.png
SCRIPT
(cd "$scratch" && "${run[@]}" "$root/usr/games/pelvorin-replay" turn.replay >"$scratch/out.txt") ||
  fail "the installed pelvorin-replay"
grep -q '\*Break\*' "$scratch/out.txt" || fail "the installed replay did not end through the break stop"
[ "$(identify -format '%w %h' "$scratch/miss.png")" = "640 480" ] || fail "the installed replay wrote no scene snapshot"

# The game itself starts, its SDL2 found, and without a display gives up in one line.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "${run[@]}" "$root/usr/games/pelvorin" >/dev/null 2>"$scratch/game.txt" || status=$?
[ "$status" -eq 1 ] && grep -q "^pelvorin: cannot open the game's window" "$scratch/game.txt" ||
  fail "the installed game, with no display: status $status, $(cat "$scratch/game.txt")"
echo "package: $(basename "${debs[0]}") depends on $depends; installed with dpkg, its pelvorin-replay plays${run:+ under ${run[*]}}"
