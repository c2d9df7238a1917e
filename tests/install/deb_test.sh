#!/usr/bin/env bash
# Builds the Debian package, checks its dependencies, unpacks it and runs its replay tool.
set -euo pipefail
build=$1
source=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$scratch" && cpack --config "$build/CPackConfig.cmake" -B "$scratch/package" >/dev/null) || fail "cpack"
deb=$(ls "$scratch"/package/*.deb)
[ -f "$deb" ] || fail "no package was built"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# Found by dpkg-shlibdeps from what the binaries link: SDL2, libpng and the C++ runtime.
for library in libsdl2 libpng16 libstdc++6 libc6; do
  grep -q "$library" <<<"$depends" || fail "the package does not depend on $library"
done

dpkg-deb -x "$deb" "$scratch/root"
for file in usr/bin/pelvorin usr/bin/pelvorin-replay usr/share/applications/io.github.pelvorin.Pelvorin.desktop \
            usr/share/metainfo/io.github.pelvorin.Pelvorin.metainfo.xml usr/share/man/man6/pelvorin.6 \
            usr/share/icons/hicolor/256x256/apps/pelvorin.png; do
  [ -f "$scratch/root/$file" ] || fail "$file is not in the package"
done

cat >"$scratch/turn.replay" <<'SCRIPT'
key Enter
type 90
key Enter
snap miss.png
SCRIPT
(cd "$scratch" && "$scratch/root/usr/bin/pelvorin-replay" turn.replay >"$scratch/out.txt") || fail "pelvorin-replay from the package"
grep -q '\*Break\*' "$scratch/out.txt" || fail "the packaged replay did not end through the break stop"
[ "$(identify -format '%w %h' "$scratch/miss.png")" = "640 480" ] || fail "the packaged replay wrote no scene snapshot"
echo "deb: $(basename "$deb") depends on $depends; its pelvorin-replay runs"
