#!/usr/bin/env bash
# The replay script printed in the README and in pelvorin-replay(6), copied as a reader would
# copy it, does what it says: it catches its fish, the README's picture of the catch. With gif
# (where the replay tool writes GIFs), the README's animation is that script's --gif, byte for
# byte.
#
#   examples_test.sh REPLAY SOURCE-DIR [gif]
set -euo pipefail
replay=$1 source=$2 gif=${3:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

check() {
    local where=$1 script=$2
    [ -s "$script" ] || { echo "FAIL: no example script found in $where"; exit 1; }
    grep -q '#' "$script" || { echo "FAIL: the example in $where has no comments to try"; exit 1; }
    rm -f "$scratch/catch.png"
    (cd "$scratch" && "$replay" "$script" >/dev/null) || { echo "FAIL: the example in $where does not run"; exit 1; }
    local differing
    differing=$(compare -metric AE "$source/docs/screenshots/catch.png" "$scratch/catch.png" null: 2>&1 || true)
    [ "$differing" = 0 ] || { echo "FAIL: the example in $where does not show the catch ($differing pixels differ)"; exit 1; }
    echo "the example in $where catches its fish"
}

# The README's: the indented block that begins with its first comment.
awk '/^    # a catch at seven in the evening/ { on = 1 } on && !/^    / { exit } on { sub(/^    /, ""); print }' \
    "$source/README.md" >"$scratch/readme.replay"
check README.md "$scratch/readme.replay"
# The scripts' guide prints it too.
awk '/^    # a catch at seven in the evening/ { on = 1 } on && !/^    / { exit } on { sub(/^    /, ""); print }' \
    "$source/docs/scripts.md" >"$scratch/guide.replay"
cmp -s "$scratch/readme.replay" "$scratch/guide.replay" || { echo "FAIL: docs/scripts.md prints another example than the README"; exit 1; }

# The manual page's: between .EX and .EE in its EXAMPLE section.
awk '/^\.SH EXAMPLE/ { on = 1; next } on && /^\.SH/ { exit } on && /^\.EX/ { inside = 1; next }
     on && /^\.EE/ { inside = 0; next } inside { gsub(/\\e/, "\\"); print }' \
    "$source/data/pelvorin-replay.6" >"$scratch/manual.replay"
check pelvorin-replay.6 "$scratch/manual.replay"

if [ "$gif" = gif ]; then
    (cd "$scratch" && "$replay" readme.replay --gif sharing.gif >/dev/null) ||
        { echo "FAIL: the README's example does not run with --gif"; exit 1; }
    cmp -s "$source/docs/sharing.gif" "$scratch/sharing.gif" ||
        { echo "FAIL: docs/sharing.gif is not what the README's example makes now (run tools/screenshots)"; exit 1; }
    echo "docs/sharing.gif is the README's example, byte for byte"
fi
