#!/usr/bin/env bash
# Loads the bash completions of pelvorin and pelvorin-replay as bash-completion does, and
# completes command lines with them in a folder of a few files.
# Usage: completion_test.sh FOLDER (where the completions are, named after their commands)
set -euo pipefail
folder=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

set +eu
# shellcheck source=/dev/null
source /usr/share/bash-completion/bash_completion || fail "no bash-completion (Debian: bash-completion)"
for command in pelvorin pelvorin-replay; do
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

cd "$scratch"
mkdir pictures
touch game.replay demo.replay last.png notes.txt
checked=0
while IFS='|' read -r line expected; do
  got=$(Complete "$line")
  [ "$got" = "$expected" ] || fail "'$line' completes to '$got', not '$expected'"
  checked=$((checked + 1))
done <<'CASES'
pelvorin --sc|--scale
pelvorin --f|--fullscreen
pelvorin --no|--no-sound
pelvorin -|--continue --fullscreen --help --no-sound --play --record --scale --speed --version --window -V -h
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
pelvorin-replay --f|--final
pelvorin-replay -|--beeps --final --gif --help --snap-dir --version --video -V -h
pelvorin-replay --help |
pelvorin-replay |demo.replay game.replay pictures
pelvorin-replay game.replay |
pelvorin-replay --final |last.png pictures
pelvorin-replay --snap-dir |pictures
pelvorin-replay --snap-dir pictures |demo.replay game.replay pictures
pelvorin-replay --beeps --final last.png |demo.replay game.replay pictures
pelvorin-replay --gif |pictures
pelvorin-replay --gif game.gif |demo.replay game.replay pictures
CASES
echo "completion: pelvorin and pelvorin-replay load, $checked command lines complete as they should"
