#!/usr/bin/env bash
# Loads the bash completions of pelvorin and pelvorin-replay as bash-completion does, holds the
# options each offers to those of the program's --help and of its manual page, and completes
# command lines with them in a folder of a few files.
# Usage: completion_test.sh tree ROOT BINDIR DATADIR MANDIR [RUNNER...]
#          the programs, completions and manual pages installed under ROOT in those folders
#          (a package's, unpacked), the programs run by RUNNER where one is given (qemu)
#        completion_test.sh install BUILD BINDIR DATADIR MANDIR
#          the same for what cmake --install puts in a scratch prefix from the build BUILD
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
case ${1:-} in
  tree) root=$(cd "$2" && pwd) ;;
  install)
    root=$scratch/prefix
    cmake --install "$2" --prefix "$root" >/dev/null || fail "cmake --install $2"
    ;;
  *) fail "usage: completion_test.sh tree ROOT BINDIR DATADIR MANDIR [RUNNER...] | install BUILD BINDIR DATADIR MANDIR" ;;
esac
bindir=$root/$3 folder=$root/$4/bash-completion/completions mandir=$root/$5/man6
runner=("${@:6}")

set +eu
# shellcheck source=/dev/null
source /usr/share/bash-completion/bash_completion || fail "no bash-completion (Debian: bash-completion)"
for command in pelvorin pelvorin-replay; do
  [ -f "$folder/$command" ] || fail "no completion for $command in $folder"
  # shellcheck source=/dev/null
  source "$folder/$command" || fail "$folder/$command does not load"
  [[ $(complete -p "$command" 2>/dev/null) == "complete -F "*" $command" ]] ||
    fail "no completion for $command: $(complete -p "$command" 2>&1)"
done

# What a line completes to, the cursor at its end, the answers sorted on one line. The words are
# split as readline splits them, '=' a word of its own.
Complete() {
  local line=$1 function
  read -ra COMP_WORDS <<<"${line//=/ = }"
  [[ $line == *[\ =] ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line COMP_POINT=${#line}
  COMPREPLY=()
  function=$(complete -p "${COMP_WORDS[0]}" | sed 's/.*-F \([^ ]*\) .*/\1/')
  "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
  printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' '
}

# The options of a listing's tag lines ("  -h, --help   show...", "--scale N", "--scale 1|2",
# "--continue [FILE]"), sorted on one line.
OptionsOf() {
  grep -E "^ {$1}(-[A-Za-z], )?--[a-z-]+( \[?[A-Z]+\]?| [0-9]+(\|[0-9]+)*)?($| {2,})" | sed -E 's/^ +//; s/ {2,}.*//' |
    grep -oE -- '--?[A-Za-z][a-z-]*' | sort | paste -sd ' '
}

# Every option of --help is offered, and none other, and the manual page has the same ones.
for command in pelvorin pelvorin-replay; do
  helped=$("${runner[@]}" "$bindir/$command" --help | OptionsOf '2,6') || fail "$command --help"
  [ -n "$helped" ] || fail "$command --help lists no options"
  offered=$(Complete "$command -")
  [ "$offered" = "$helped" ] || fail "$command - completes to '$offered', --help lists '$helped'"
  page=$(ls "$mandir/$command.6"* 2>/dev/null | head -n1)
  [ -n "$page" ] || fail "no manual page for $command in $mandir"
  manual=$(LC_ALL=C MANWIDTH=80 man -l "$page" 2>/dev/null | sed -n '/^OPTIONS/,/^[A-Z]/p' | OptionsOf 7)
  [ "$manual" = "$helped" ] || fail "$command's manual page has the options '$manual', --help '$helped'"
  echo "$command: $helped"
done

mkdir "$scratch/files" && cd "$scratch/files"
mkdir pictures
touch game.replay demo.replay last.png notes.txt
checked=0
while IFS='|' read -r line expected; do
  got=$(Complete "$line")
  [ "$got" = "$expected" ] || fail "'$line' completes to '$got', not '$expected'"
  checked=$((checked + 1))
done <<'CASES'
pelvorin --sc|--scale
pelvorin --fu|--fullscreen
pelvorin --f|--filter --fullscreen
pelvorin --no|--no-sound
pelvorin --fi|--filter
pelvorin --w|--whole-sizes --window
pelvorin --filter |nearest sharp smooth
pelvorin --fi s|sharp smooth
pelvorin --filter=n|nearest
pelvorin --co|--continue
pelvorin --continue |demo.replay game.replay pictures
pelvorin --scale 1|1 10 11 12 13 14 15 16
pelvorin --sc 9|9
pelvorin --scale=1|1 10 11 12 13 14 15 16
pelvorin --play |demo.replay game.replay pictures
pelvorin --play=g|game.replay
pelvorin --play demo.replay --speed |0.5 1 2 4
pelvorin --record |demo.replay game.replay last.png notes.txt pictures
pelvorin --help |
pelvorin |
pelvorin-replay --f|--final --from
pelvorin-replay --fi|--final
pelvorin-replay -|--beeps --final --from --gif --gif-once --help --scale --snap-dir --to --version --video --whole -V -h
pelvorin-replay --help |
pelvorin-replay |demo.replay game.replay pictures
pelvorin-replay game.replay |
pelvorin-replay --final |last.png pictures
pelvorin-replay --snap-dir |pictures
pelvorin-replay --snap-dir pictures |demo.replay game.replay pictures
pelvorin-replay --beeps --final last.png |demo.replay game.replay pictures
pelvorin-replay --gif |pictures
pelvorin-replay --gif game.gif |demo.replay game.replay pictures
pelvorin-replay --scale |1 2
pelvorin-replay --to |end intro-end
pelvorin-replay --video game.mp4 --from intro-end |demo.replay game.replay pictures
CASES
echo "completion: pelvorin and pelvorin-replay load, $checked command lines complete as they should"
