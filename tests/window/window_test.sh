#!/usr/bin/env bash
# The game in its window, under a virtual X server of its own, played with xdotool.
#
#   window_test.sh CASE GAME REPLAY XPROBE WORKDIR
#
# Cases: play, typing, pause, pause-burst, minimised, sound, close, close-at-stop, destroyed,
# display-lost, read-only-home, signal, alternative-break, identity, no-display, record-and-play,
# paced, record-and-play-refused, options, settings, settings-kept, filters, layouts, wake-ups,
# desktops, wayland, screenshot, record-full-disk, title-state, fullscreen-no-wm,
# continue, continue-refused.
# Exit status 77 (skipped) when Xvfb or xdotool is missing (or, for some cases, openbox or weston).
set -uo pipefail

case_name=$1 game=$2 replay=$3 xprobe=$4 work=$5
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work"
# The games the game keeps go into the case's folder, never the home of whoever runs the tests.
export XDG_STATE_HOME=$work/state
games=$XDG_STATE_HOME/pelvorin/games

# Everything this case starts carries this in its environment, and so does anything those
# start in turn: whatever is left behind can be found, and ended, by it alone, even while
# other cases run the same programs.
mark="PELVORIN_WINDOW_CASE=$work:$$"

marked() {
    grep -lzxF -- "$mark" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3
}

xvfb_pid="" game_pid=""
# The X servers, window managers and compositors this case started.
helpers=" "
# A folder of the case's outside the build's, where one is made; removed at the end.
outside=""
# A short folder of the case's for runtime folders and their sockets: a socket's path must fit
# in 108 bytes, and the build's folder may lie deep in a checkout anywhere.
short=$(mktemp -d /tmp/pelvorin-window.XXXXXX) || exit 1
# A small file system the case mounted itself; unmounted at the end, once nothing of the
# case's has a file open there.
mounted=""
cleanup() {
    local pids
    [ -z "$outside" ] || rm -rf "$outside"
    pids=$(marked)
    if [ -n "$pids" ]; then
        kill $pids 2>/dev/null
        for _ in $(seq 20); do
            [ -z "$(marked)" ] && break
            sleep 0.05
        done
        pids=$(marked)
        [ -n "$pids" ] && kill -KILL $pids 2>/dev/null
        wait 2>/dev/null
    fi
    rm -rf "$short"
    [ -z "$mounted" ] || { umount "$mounted" && rmdir "$mounted"; }
    return 0
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
    echo "FAIL: $*" >&2
    [ -s "$work/stderr" ] && { echo "--- the game's standard error:" >&2; cat "$work/stderr" >&2; }
    exit 1
}

need_x() {
    command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "no Xvfb or xdotool: skipped"; exit 77; }
}

# start_x [WIDTHxHEIGHT]: an X server on a display number it chooses itself among the free
# ones, so cases running at once never meet. 800x600 holds only 1x: the window is 640x480 and
# its scene pixels are the snapshot's. Without -noreset the server would start afresh, with its
# first keyboard layout, whenever its last client leaves.
start_x() {
    need_x
    exec 3>"$work/display"
    env "$mark" Xvfb -displayfd 3 -screen 0 "${1:-800x600}x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    helpers+="$xvfb_pid "
    exec 3>&-
    for _ in $(seq 200); do
        [ -s "$work/display" ] && break
        sleep 0.05
    done
    [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(head -n1 "$work/display")"
}

# start_game [NAME=VALUE | -NAME...] [-- OPTION...]: the game, with those in its environment
# (and without those named after a -) and those options, after the options in game_options,
# run by game_runner where that is given. Its settings are kept in the case's own folder.
game_options=() game_runner=()
start_game() {
    local settings=() options=() without=(-u WAYLAND_DISPLAY)
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        if [[ $1 == -* ]]; then without+=(-u "${1#-}"); else settings+=("$1"); fi
        shift
    done
    [ $# -gt 0 ] && { shift; options=("$@"); }
    [[ " ${without[*]} " == *" -u XDG_CONFIG_HOME "* ]] || settings=(XDG_CONFIG_HOME="$work/config" "${settings[@]}")
    # A desktop's Wayland display, where the tests are run on one, is not ours.
    env "${without[@]}" "$mark" "${settings[@]}" \
        "${game_runner[@]}" "$game" "${game_options[@]}" "${options[@]}" >"$work/stdout" 2>"$work/stderr" &
    game_pid=$!
    window=$("$xprobe" window "Pelvorin*" 10000) || fail "no window"
    # Without a window manager the keyboard goes where the focus is put.
    xdotool windowfocus --sync "$window" || fail "cannot focus the window"
}

# A window manager that draws frames and title bars, places windows and does full screen.
start_window_manager() {
    command -v openbox >/dev/null || { echo "no openbox: skipped"; exit 77; }
    env "$mark" openbox --sm-disable >"$work/openbox.log" 2>&1 &
    helpers+="$! "
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
        sleep 0.05
    done
    fail "openbox did not start"
}

# The window's place and size on the screen: x y width height, and its frame left right top
# bottom where a window manager has put one round it.
geometry() {
    local info frame
    info=$(xwininfo -id "$window") || fail "no window to measure"
    frame=$(xprop -id "$window" _NET_FRAME_EXTENTS 2>/dev/null | grep -o '[0-9, ]*$' | tr -d ' ' | tr ',' ' ')
    echo "$(awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF}
        /Height:/ {h=$NF} END {print x, y, w, h}' <<<"$info") ${frame:-0 0 0 0}"
}

# expect_size WIDTHxHEIGHT WHAT: the window has that size, or takes it within 5 s (a window
# manager resizes it in its own time).
expect_size() {
    local x y width height
    for _ in $(seq 100); do
        read -r x y width height _ < <(geometry)
        [ "${width}x${height}" = "$1" ] && return 0
        sleep 0.05
    done
    fail "$2: the window is ${width}x${height}, not $1"
}

# The window manager makes a window larger than the desktop smaller within 5 s; its size in
# $width and $height. The game then has a moment to take the new size in.
expect_made_smaller() {
    local x y
    for _ in $(seq 100); do
        read -r x y width height _ < <(geometry)
        [ "$width" -lt 1920 ] && [ "$height" -lt 1440 ] && { sleep 0.5; return 0; }
        sleep 0.05
    done
    fail "$1: the window manager left the window ${width}x${height}"
}

# Standard error names the settings file on every line: a line each for the first five bad
# lines of the file, one more that counts the rest, and, the file being no text, a last one
# that says it will not be written over.
expect_garbage_named() {
    local lines
    tail -n1 "$work/stderr" | grep -qxF "pelvorin: $file holds bytes that are not text; $not_kept" ||
        fail "$1: the last line is $(tail -n1 "$work/stderr")"
    lines=$(($(wc -l <"$work/stderr") - 1))
    [ "$lines" -ge 1 ] && [ "$lines" -le 6 ] || fail "$1: $lines bad lines named on standard error"
    head -n "$lines" "$work/stderr" | head -n5 | grep -vq "^pelvorin: $file: line [0-9]*: " && fail "$1: $(cat "$work/stderr")"
    [ "$lines" -le 5 ] || sed -n "${lines}p" "$work/stderr" | grep -q "^pelvorin: $file: and [0-9]* more bad lines*$" ||
        fail "$1: the line after the bad lines is $(sed -n "${lines}p" "$work/stderr")"
    return 0
}
# What a settings file the game may not write over is told with, once.
not_kept="changes to the settings will not be kept this time"

# Waits for the game to end; its exit status in $status.
wait_exit() {
    local seconds=$1
    for _ in $(seq $((seconds * 20))); do
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.05
    done
    kill -0 "$game_pid" 2>/dev/null && fail "the game is still running after ${seconds} s"
    wait "$game_pid"
    status=$?
    game_pid=""
}

# Nothing this case started is still running but the X servers and their helpers.
expect_nothing_left() {
    local pid parent left=""
    for pid in $(marked); do
        # A compositor's own clients count as the compositor.
        parent=$(awk '/^PPid:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
        [[ $helpers == *" $pid "* || $helpers == *" $parent "* ]] || left+=" $pid ($(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null))"
    done
    [ -z "$left" ] || fail "left running:$left"
}

expect_clean_end() {
    wait_exit 10
    [ "$status" -eq 0 ] || fail "exit status $status, not 0"
    "$xprobe" gone "$window" 2000 || fail "the window stayed"
    [ -s "$work/stdout" ] && fail "the game wrote to standard output: $(head -c 200 "$work/stdout")"
    expect_nothing_left
}

expect_alive() {
    sleep "$1"
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended early"
}

# The replay's snapshot of the same screen, pixel for pixel.
expect_screen() {
    "$xprobe" match "$window" "$work/$1" 10000 "$work/seen-$1.ppm" || fail "the window does not show $1"
}

# The intro's tunnel turns; the pause holds it.
expect_moving() {
    "$xprobe" moving "$window" 5000 || fail "the picture does not move ($1)"
}

expect_still() {
    "$xprobe" still "$window" 500 5000 || fail "the picture does not stand still ($1)"
}

# run_replay SCRIPT [OPTION...]
run_replay() {
    (cd "$work" && "$replay" "$here/$1" "${@:2}" >/dev/null) || fail "pelvorin-replay $1 failed"
}

# The stop in the window is the replay's, down to the row of "*Break*" (text row 20, the
# prompt's); the window, a console, then asks for a key on the next row, where the replay's
# host asks for none.
expect_break() {
    "$xprobe" match-top "$window" "$work/break.png" $((20 * 16)) 10000 "$work/seen-break.ppm" ||
        fail "the window does not show the break"
}

# From the angle prompt, whatever it showed: a miss, drawn anew, then the stop and a clean end.
miss_and_stop() {
    xdotool type 90
    xdotool key Return
    expect_screen miss.png
    xdotool key ctrl+Pause
    expect_alive 0.5
    press_to_leave
    expect_clean_end
}

# Where the tests run as root, whom no permissions stop, the game is played by the user nobody.
# That user must reach the game and the files of the case, and the build may lie in a folder
# only its owner can enter (a checkout in a folder of mktemp -d's): both go to one of the case's
# own that anybody may enter. That folder (the case's $work otherwise) in $place.
play_as_another_user() {
    place=$work
    [ "$(id -u)" -eq 0 ] || return 0
    command -v setpriv >/dev/null && id nobody >/dev/null 2>&1 || { echo "no setpriv or no user nobody: skipped"; exit 77; }
    outside=$(mktemp -d)
    chmod 755 "$outside"
    cp "$game" "$outside/pelvorin"
    game=$outside/pelvorin place=$outside
    game_runner=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
    # The games it keeps go where that user may write.
    mkdir -p "$outside/state" && chown nobody "$outside/state"
    export XDG_STATE_HOME=$outside/state
    games=$XDG_STATE_HOME/pelvorin/games
}

# Brings the running game to one of the places where it waits, and makes sure it is there.
# Needs the pictures of play.replay, or for the stop those of stop.replay.
go_to() {
    case $1 in
    intro)
        expect_moving "the intro"
        ;;
    angle-prompt)
        xdotool key space
        expect_screen turn.png
        ;;
    enter)
        go_to angle-prompt
        xdotool type 90
        xdotool key Return
        expect_screen miss.png
        ;;
    typed-45)
        # Seen first: the break is taken as it arrives, ahead of keys still in the queue.
        xdotool key space
        xdotool type 45
        expect_screen typed45.png
        ;;
    pause-key | ctrl-num-lock)
        expect_moving "the intro"
        if [ "$1" = pause-key ]; then xdotool key Pause; else xdotool key ctrl+Num_Lock; fi
        expect_still "the pause by $1"
        ;;
    stop)
        go_to typed-45
        xdotool key ctrl+Pause
        expect_break
        ;;
    *)
        fail "no place $1"
        ;;
    esac
}

# One line on standard error, and that line is $1 (or begins with it, where $2 is "begins").
expect_one_line() {
    [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "$3: not one line on standard error"
    local line
    line=$(cat "$work/stderr")
    if [ "$2" = begins ]; then
        [[ $line == "$1"* ]] || fail "$3: the line is not \"$1...\": $line"
    else
        [ "$line" = "$1" ] || fail "$3: the line is not \"$1\": $line"
    fi
}

# run_alone OPTION...: the game without any display; its exit status in $status.
run_alone() {
    env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR "$mark" XDG_CONFIG_HOME="$work/config" \
        timeout 10 "$game" "$@" >"$work/stdout" 2>"$work/stderr"
    status=$?
}

# run_on_x OPTION...: the game on the X display, for options that open no window.
run_on_x() {
    env -u WAYLAND_DISPLAY "$mark" XDG_CONFIG_HOME="$work/config" timeout 10 "$game" "$@" \
        >"$work/stdout" 2>"$work/stderr"
    status=$?
}

# Voluntary context switches so far: the game's main thread, then all its threads together.
wake_ups() {
    local main all=0 task
    main=$(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$game_pid/status")
    for task in /proc/"$game_pid"/task/*/status; do
        all=$((all + $(awk '/^voluntary_ctxt_switches/ {print $2}' "$task")))
    done
    echo "$main $all"
}

# The stops wait for one key, and throw away what came before they wait, as they always did:
# under a heavy load a key pressed too soon would be lost. Presses until the game has gone.
# A game taken to "45" at the angle prompt and stopped with Ctrl+Alt+B, the laptop's Ctrl+Break.
break_on_a_laptop() {
    start_game
    go_to typed-45
    xdotool key ctrl+alt+b
    expect_break
    press_to_leave
    expect_clean_end
}

press_to_leave() {
    for _ in $(seq 40); do
        xdotool key space
        for _ in 1 2 3 4 5; do
            kill -0 "$game_pid" 2>/dev/null || return 0
            sleep 0.05
        done
    done
}

# Standard error of a run that had nothing to complain about.
expect_quiet() {
    [ -s "$work/stderr" ] && fail "$1: the game wrote to standard error"
    return 0
}

# The number of samples of the disk sound driver's output that are not silence, and how
# often they change sign.
count_tone() {
    od -An -v -td2 -w2 "$1" | awk '
        $1 != 0 { ++sound; if (last != 0 && ($1 < 0) != (last < 0)) ++flips; last = $1 }
        END { printf "%d %d\n", sound, flips }'
}

# The game recorded so far (in FILE, game.replay without it), played by pelvorin-replay up to
# where it waits now, is what the window shows. The recording may be a key behind the window:
# it is read again until it is not.
expect_recorded() {
    local name=$1 recording=${2:-$work/game.replay}
    for _ in $(seq 50); do
        { cat "$recording"; echo "snap $name.png"; } >"$work/so-far.replay"
        (cd "$work" && "$replay" so-far.replay >/dev/null 2>&1)
        "$xprobe" match "$window" "$work/$name.png" 200 "$work/seen-$name.ppm" 2>"$work/match.log" && return 0
    done
    fail "the recording so far does not replay to the window's $name: $(cat "$work/match.log")"
}

# The one game kept in the case's folder.
kept_game() {
    local found
    found=$(ls "$games"/*.replay 2>/dev/null)
    [ "$(wc -l <<<"$found")" -eq 1 ] && [ -n "$found" ] || fail "not one kept game: ${found:-none}"
    echo "$found"
}

# The kept game so far replays to the window's screen.
expect_kept() {
    expect_recorded "$1" "$(kept_game)"
}

# The one game kept in the case's folder.
kept_game() {
    local found
    found=$(ls "$games"/*.replay 2>/dev/null)
    [ "$(wc -l <<<"$found")" -eq 1 ] && [ -n "$found" ] || fail "not one kept game: ${found:-none}"
    echo "$found"
}

case $case_name in
continue)
    # A game left at the reeling prompt with a 1 typed, by closing the window, and continued: the
    # window opens on that prompt with the same tally and the 1, the reel plays on, and the kept
    # game replays to the end of it. Three rolls first, for a tally that is likely not 0.
    run_replay play.replay
    start_x
    game_options=(--scale 1)
    start_game
    go_to angle-prompt
    for _ in 1 2 3; do
        xdotool type 45
        xdotool key Return
        xdotool type 5
        xdotool key Return
        xdotool key Return
    done
    xdotool type 45
    xdotool key Return
    xdotool type 1
    expect_kept reeling-prompt
    "$xprobe" close "$window" || fail "cannot close the window"
    expect_clean_end
    kept=$(kept_game)
    lines=$(wc -l <"$kept")

    game_options=(--scale 1 --continue)
    start=$(date +%s%N)
    start_game
    expect_screen reeling-prompt.png
    echo "continued on the prompt, its 1 typed, in $((($(date +%s%N) - start) / 1000000)) ms"
    xdotool key BackSpace
    xdotool type 5
    xdotool key Return
    expect_kept reeled
    [ "$(kept_game)" = "$kept" ] || fail "the continued game is not in the same file"
    [ "$(grep -c '^# pelvorin' "$kept")" -eq 1 ] || fail "the kept game has more than one header"
    [ "$(wc -l <"$kept")" -gt "$lines" ] || fail "nothing was appended"
    # Left by the break this time: continued again, the break and its key are left out.
    xdotool key Return
    xdotool key ctrl+Pause
    expect_alive 0.5
    press_to_leave
    expect_clean_end
    cp "$kept" "$work/left-by-break.replay"
    start_game
    expect_kept after-break
    grep -q 'Ctrl+Break' "$kept" && fail "the closing break is still in the kept game"
    "$xprobe" close "$window" || fail "cannot close the window"
    expect_clean_end
    expect_quiet "--continue"

    # A kept game as long as a replay script may be: continued, it stops growing, and says so
    # once, on standard error and in the title.
    header=$(head -n1 "$kept")
    rm -f "$games"/*.replay
    full=$games/2027-01-02_18-00-00.replay
    { echo "$header"; yes '# a long game' | head -n 74700; } >"$full"
    # A comment as long as what is left, the last line's end and "key Space" aside.
    rest=$((1048576 - $(stat -c %s "$full") - 11))
    printf '#%*s\nkey Space\n' $((rest - 1)) '' >>"$full"
    [ "$(stat -c %s "$full")" -eq 1048576 ] || fail "the long game is $(stat -c %s "$full") bytes, not 1 MiB"
    start_game
    xdotool type 45
    "$xprobe" title "$window" "Pelvorin — the recording is full (1 MiB): the rest of this game is not kept" 5000 ||
        fail "the title does not say the kept game is full"
    xdotool key Return
    xdotool type 5
    "$xprobe" close "$window" || fail "cannot close the window"
    expect_clean_end
    expect_one_line "pelvorin: the recording is full (1 MiB): the rest of this game is not kept" exact "a full game"
    [ "$(stat -c %s "$full")" -eq 1048576 ] || fail "the full game grew"
    ;;
continue-refused)
    # What cannot be continued says why in one line, with status 2, and opens no window: a
    # folder without games, a kept game with a broken line, one kept by another version.
    start_x
    version=$("$game" --version | cut -d' ' -f2)
    run_on_x --continue
    [ "$status" -eq 2 ] || fail "nothing kept: exit status $status, not 2"
    expect_one_line "pelvorin: no game is kept in $games to continue" exact "nothing kept"
    mkdir -p "$games"
    run_on_x --continue
    [ "$status" -eq 2 ] || fail "an empty folder: exit status $status, not 2"
    expect_one_line "pelvorin: no game is kept in $games to continue" exact "an empty folder"
    printf '# pelvorin %s, recorded 2027-01-02 18:00:00\nkey Space\nkey Foo\n' "$version" >"$games/2027-01-02_18-00-00.replay"
    run_on_x --continue
    [ "$status" -eq 2 ] || fail "a broken line: exit status $status, not 2"
    expect_one_line "pelvorin: $games/2027-01-02_18-00-00.replay: line 3: " begins "a broken line"
    echo "a broken line: $(cat "$work/stderr")"
    printf '# pelvorin 0.0.1, recorded 2027-01-02 18:00:00\nkey Space\n' >"$work/other.replay"
    run_on_x --continue "$work/other.replay"
    [ "$status" -eq 2 ] || fail "another version: exit status $status, not 2"
    expect_one_line "pelvorin: $work/other.replay: it was kept by another version of the game (pelvorin 0.0.1)" begins "another version"
    echo "another version: $(cat "$work/stderr")"
    # The game kept by a game still playing is that game's alone.
    rm -f "$games"/*.replay
    start_game
    go_to intro
    run_on_x --continue
    [ "$status" -eq 2 ] || fail "a game being played: exit status $status, not 2"
    expect_one_line "pelvorin: $(kept_game): it is being played now, by another pelvorin" exact "a game being played"
    "$xprobe" close "$window" || fail "cannot close the window"
    expect_clean_end
    # A folder for the kept games that cannot be made: one line, and the game plays.
    touch "$work/not-a-folder"
    start_game XDG_STATE_HOME="$work/not-a-folder"
    go_to intro
    expect_one_line "pelvorin: cannot keep this game in $work/not-a-folder/pelvorin/games: " begins "a file for a folder"
    "$xprobe" close "$window" || fail "cannot close the window"
    expect_clean_end
    ;;
paced)
    # A game recorded with two seconds between the player's keys: the demo plays it in the time
    # it took (the intro's frames and the waits), and at --speed 2 with the waits halved; the
    # replay tool's screens are those of the same script without its waits.
    run_replay play.replay
    start_x
    game_options=(--scale 1 --record "$work/game.replay")
    start_game
    expect_alive 0.5
    xdotool key space
    expect_screen turn.png
    for keys in 9 0 Return; do
        sleep 2
        if [ "$keys" = Return ]; then xdotool key Return; else xdotool type "$keys"; fi
    done
    expect_screen miss.png
    sleep 2
    xdotool key ctrl+Pause
    expect_alive 0.5
    xdotool key space
    expect_clean_end
    # Each key line after the intro's came about two seconds after the one before (the break's
    # Ctrl at once, the key after the break when it came).
    waits=$(grep '^wait ' "$work/game.replay" | cut -d' ' -f2 | tr '\n' ' ')
    paced=$(awk '$1 == "wait" && $2 >= 1.9 && $2 <= 4 { n++ } END { print n + 0 }' "$work/game.replay")
    [ "$paced" -ge 4 ] || fail "the recording has the waits $waits, not one of 2 s before each key line"
    # The demo's last screen comes with the break.
    intro=$(awk '$1 == "idle" { n += $2 } END { printf "%.2f", n / 35 }' "$work/game.replay")
    waited=$(awk '/Break/ { exit } $1 == "wait" { s += $2 } END { printf "%.2f", s }' "$work/game.replay")
    echo "recorded: ${intro} s of the intro, waits $waits"

    # The replay's snapshots after every key line, with the waits and without them.
    awk '{ print } $1 == "key" || $1 == "type" { print "snap with/" ++n ".png" }' "$work/game.replay" \
        >"$work/with.replay"
    grep -v '^wait ' "$work/with.replay" | sed 's|^snap with/|snap without/|' >"$work/without.replay"
    mkdir -p "$work/with" "$work/without"
    (cd "$work" && "$replay" with.replay --final final.png >/dev/null && "$replay" without.replay >/dev/null) ||
        fail "pelvorin-replay of the recording failed"
    snaps=$(ls "$work/with" | wc -l)
    [ "$snaps" -ge 5 ] || fail "only $snaps snapshots"
    for snap in "$work"/with/*.png; do
        cmp -s "$snap" "$work/without/${snap##*/}" || fail "the snapshot ${snap##*/} differs without the waits"
    done

    # The demo, at its pace and twice as fast: from the window's opening to the last screen.
    for speed in 1 2; do
        game_options=(--scale 1 --play "$work/game.replay" --speed "$speed")
        start_game
        start=$(date +%s%N)
        "$xprobe" match "$window" "$work/final.png" 60000 "$work/seen-demo.ppm" ||
            fail "the demo at speed $speed does not end on the recording's final screen"
        took=$((($(date +%s%N) - start) / 1000000))
        expected=$(awk -v i="$intro" -v w="$waited" -v s="$speed" 'BEGIN { printf "%d", (i + w / s) * 1000 }')
        echo "the demo at speed $speed took $took ms for ${intro} s of the intro and $waited s / $speed of waits"
        [ $((took - expected)) -le 500 ] && [ $((expected - took)) -le 500 ] ||
            fail "the demo at speed $speed took $took ms, not $expected ms +- 500"
        xdotool key space
        expect_clean_end
    done
    ;;
record-and-play)
    # A game played in a 1x window and recorded; the recording played back by pelvorin-replay
    # and by the game's own demo, to the window's screens.
    run_replay play.replay
    start_x
    export XDG_CONFIG_HOME=$work/config
    # An older, longer recording in its place: once the window is open it is replaced whole.
    for _ in $(seq 2000); do echo "key Ctrl+Foo"; done >"$work/game.replay"
    game_options=(--scale 1 --record "$work/game.replay")
    start_game
    expect_alive 0.5 # some of the intro
    xdotool key space
    expect_screen turn.png
    expect_recorded intro-left
    xdotool type 4x
    xdotool key Return
    expect_recorded rejected # "Redo from start", asked again
    xdotool type 46
    xdotool key BackSpace Left Right
    xdotool type 5
    xdotool key Return
    expect_recorded edited # 45: the line into the lake, the reeling speed asked
    xdotool type 5
    xdotool key Return
    expect_recorded rolled # a catch or an escape, as the time of day decided
    grep -q '^clock ' "$work/game.replay" || fail "the catch roll's time of day is not in the recording"
    xdotool key Return
    expect_recorded next-turn
    xdotool type 12
    xdotool key ctrl+Pause
    expect_alive 0.5
    # The window asks for a key on text row 21, below "*Break*"; the replay's host asks for none.
    (cd "$work" && "$replay" game.replay --final final.png >/dev/null) || fail "pelvorin-replay of the recording failed"
    "$xprobe" match-but "$window" "$work/final.png" $((20 * 16)) 16 10000 "$work/seen-final.ppm" ||
        fail "the recording's final screen is not the window's"
    xdotool key space
    expect_clean_end
    head -n1 "$work/game.replay" | grep -Eq '^# pelvorin [0-9.]+, recorded [0-9]{4}-[0-9]{2}-[0-9]{2} ' ||
        fail "the recording does not start with the version and the date: $(head -n1 "$work/game.replay")"
    grep -q '^idle [0-9]' "$work/game.replay" || fail "the intro's frames are not in the recording"
    echo "recorded: $(grep -vc '^#' "$work/game.replay") lines"

    # The demo: the same recording in the window, at the game's pace, to the same last screen
    # (no key is asked for: the demo's keys are the script's). It stays until a key.
    game_options=(--scale 1 --play "$work/game.replay")
    start=$(date +%s%N)
    start_game
    "$xprobe" match "$window" "$work/final.png" 30000 "$work/seen-demo.ppm" ||
        fail "the demo does not end on the recording's final screen"
    echo "the demo took $((($(date +%s%N) - start) / 1000000)) ms"
    expect_alive 1
    "$xprobe" match "$window" "$work/final.png" 1000 || fail "the demo's last screen did not stay"
    xdotool key space
    expect_clean_end
    expect_quiet "--play"

    # Any key of the player's stops the demo at once, on the screen it had reached.
    start_game
    expect_moving "the demo's intro"
    xdotool key x
    expect_clean_end
    ;;
record-and-play-refused)
    # Before any window opens (there is no display to open one on): a recording that cannot be
    # written, status 1; a script with a mistake, its file and line, status 2. A recording that
    # could be written waits for the window: without one, an old recording stays as it was
    # (its bytes and its time) and a new one is not made.
    printf 'key Enter\ntype 45   # a comment\nkey Ctrl+Foo\n' >"$work/bad.replay"
    printf '# an older game\nkey Space\ntype 45\n' >"$work/old.replay"
    # A pipe nobody reads, which an open for writing would wait on for ever.
    mkfifo "$work/fifo.replay"
    touch -d '2001-02-03 04:05:06' "$work/old.replay"
    cp -p "$work/old.replay" "$work/old.before"
    while read -r want says options; do
        env -u WAYLAND_DISPLAY -u DISPLAY "$mark" timeout 10 "$game" $options >"$work/stdout" 2>"$work/stderr"
        status=$?
        [ "$status" -eq "$want" ] || fail "$options: exit status $status, not $want"
        [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "$options: not one line on standard error"
        line=$(cat "$work/stderr")
        [[ $line == "pelvorin: ${says//_/ }"* ]] || fail "$options: the line does not say what is wrong: $line"
        echo "$options: $line"
    done <<EOF
1 cannot_write_the_recording_$work/no-such-folder/game.replay:_ --record $work/no-such-folder/game.replay
1 cannot_write_the_recording_$work:_Is_a_directory --record $work
1 cannot_write_the_recording_$work/fifo.replay:_it_is_not_a_file --record $work/fifo.replay
1 cannot_write_the_recording_/dev/null:_it_is_not_a_file --record /dev/null
1 cannot_open_the_game's_window:_ --record $work/old.replay
1 cannot_open_the_game's_window:_ --record $work/game.replay
2 $work/bad.replay:_line_3:_unknown_key_name_"Ctrl+Foo" --play $work/bad.replay
2 cannot_read_the_script_$work/no-such.replay --play $work/no-such.replay
2 --record_and_--play_cannot_be_given_together --record $work/game.replay --play $work/bad.replay
EOF
    [ -e "$work/game.replay" ] && fail "a refused command line left a recording"
    cmp -s "$work/old.replay" "$work/old.before" || fail "a game without a window changed the old recording"
    [ "$(stat -c %y "$work/old.replay")" = "$(stat -c %y "$work/old.before")" ] ||
        fail "a game without a window touched the old recording: $(stat -c %y "$work/old.replay")"
    echo "the old recording kept: $(stat -c '%s bytes, %y' "$work/old.replay")"
    ;;
play)
    run_replay play.replay
    start_x
    # A sound device that plays to nowhere: the editor's beep must not hold the game up.
    start_game SDL_AUDIODRIVER=dummy
    expect_alive 0.5  # some of the intro
    xdotool key space
    expect_screen turn.png
    xdotool key Up
    xdotool type 90
    expect_screen angle.png
    xdotool key Return
    expect_screen miss.png
    xdotool key ctrl+Pause
    # The stop texts wait for one key before the window closes.
    expect_alive 1
    press_to_leave
    expect_clean_end
    ;;
typing)
    # 200 keys in one burst: the key queue holds 32, the window keeps the rest in order.
    run_replay typing.replay
    start_x
    start_game
    xdotool key space
    expect_screen turn.png
    xdotool type --delay 0 "$(printf '0123456789abcdefghij%.0s' $(seq 10))"
    expect_screen typed.png
    xdotool key ctrl+Pause
    expect_alive 0.5
    press_to_leave
    expect_clean_end
    ;;
pause)
    # The key that ends the pause is not seen: the intro, which any key ends, goes on.
    run_replay play.replay
    start_x
    start_game
    for place in pause-key ctrl-num-lock; do
        go_to "$place"
        xdotool key space
        expect_moving "after the pause by $place"
    done
    go_to angle-prompt
    ;;
pause-burst)
    # The pause key and the next key in one burst: that key only ends the pause, the one
    # after it is typed. Both ways to pause, in one game: Backspace takes the 5 back.
    run_replay pause-burst.replay
    start_x
    start_game
    go_to angle-prompt
    for pause in Pause ctrl+Num_Lock; do
        xdotool key --delay 0 "$pause" 7
        xdotool key 5
        expect_screen five.png
        xdotool key BackSpace
        expect_screen turn.png
        echo "$pause 7, then 5: the angle reads 5"
    done
    kill -s TERM "$game_pid"
    expect_clean_end
    ;;
minimised)
    # Minimised, the game keeps its beat unseen and sleeps where nothing changes: a demo plays
    # to its end with the window minimised from the start, and then waits at its last screen
    # without waking; restored, the window shows that screen.
    run_replay play.replay --final final.png
    start_x
    start_window_manager
    start_game -- --scale 1 --play "$here/play.replay"
    xdotool windowminimize --sync "$window" || fail "cannot minimise the window"
    # The demo plays on; once it is over, a second without a wake-up.
    quiet=""
    for _ in $(seq 30); do
        read -r main_before all_before < <(wake_ups)
        sleep 1
        read -r main_after all_after < <(wake_ups)
        [ $((main_after - main_before)) -le 1 ] && { quiet=yes; break; }
    done
    [ -n "$quiet" ] || fail "minimised, the game wakes $((main_after - main_before)) times a second for 30 s"
    read -r main_before all_before < <(wake_ups)
    sleep 5
    read -r main_after all_after < <(wake_ups)
    main=$((main_after - main_before))
    echo "minimised at the demo's last screen for 5 s: $main wake-ups of the main thread"
    [ "$main" -le 1 ] || fail "$main wake-ups of the main thread in 5 s, minimised"
    xdotool windowactivate --sync "$window" 2>/dev/null || fail "cannot restore the window"
    "$xprobe" match "$window" "$work/final.png" 10000 "$work/seen-final.ppm" ||
        fail "the restored window does not show the demo's last screen"
    xdotool key space
    expect_clean_end
    ;;
sound)
    run_replay play.replay
    start_x
    # Where there is a sound device, Up sounds one beep: 800 Hz for a quarter of a second, a
    # square wave that the disk driver writes out sample by sample. A burst of them while it
    # sounds does not lengthen it.
    for presses in 1 10; do
        rm -f "$work/sound.raw"
        start_game SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw"
        go_to angle-prompt
        xdotool key --delay 0 $(printf 'Up %.0s' $(seq "$presses"))
        # The driver writes as fast as a sound card would play: wait for one beep, and a while
        # for any more.
        for _ in $(seq 50); do
            read -r sound flips < <(count_tone "$work/sound.raw")
            [ "$sound" -ge 12000 ] && break
            sleep 0.1
        done
        sleep 0.5
        kill -s TERM "$game_pid"
        expect_clean_end
        read -r sound flips < <(count_tone "$work/sound.raw")
        [ "$sound" -eq 12000 ] || fail "$presses Up: $sound samples of sound, not one beep's 12000"
        [ "$flips" -ge 398 ] && [ "$flips" -le 400 ] || fail "$presses Up: the tone changes sign $flips times, not 399"
    done
    # Without one the beep is silent, and the game plays on.
    for driver in dummy no-such-driver; do
        start_game SDL_AUDIODRIVER=$driver
        go_to angle-prompt
        xdotool key Up
        xdotool type 90
        expect_screen angle.png
        xdotool key Return
        expect_screen miss.png
        xdotool key Return
        expect_screen turn.png
        xdotool key ctrl+Pause
        expect_alive 0.5
        press_to_leave
        expect_clean_end
        expect_quiet "SDL_AUDIODRIVER=$driver"
    done
    ;;
close)
    # The window's close button leaves the game from wherever it waits.
    run_replay play.replay
    start_x
    for place in intro angle-prompt enter pause-key ctrl-num-lock; do
        start_game
        go_to "$place"
        "$xprobe" close "$window" || fail "cannot close the window"
        expect_clean_end
        echo "closed at $place"
    done
    ;;
close-at-stop)
    # The player who closes the window is gone: the stop waits for no key.
    run_replay stop.replay --final break.png
    start_x
    start_game
    go_to stop
    expect_alive 0.5
    "$xprobe" close "$window" || fail "cannot close the window"
    expect_clean_end
    ;;
destroyed)
    # Another program destroys the window (xdotool windowclose): the game ends as the close
    # button ends it, from wherever it waits, and says nothing; at the stop it waits for no key.
    run_replay play.replay
    run_replay stop.replay --final break.png
    start_x
    for place in intro angle-prompt pause-key stop; do
        start_game
        go_to "$place"
        xdotool windowclose "$window" || fail "cannot destroy the window"
        expect_clean_end
        expect_quiet "destroyed at $place"
        echo "destroyed at $place: status 0, nothing said"
    done
    ;;
display-lost)
    # The X server ends under the game: one line, the status the manual gives, and the
    # recording whole up to the last key, which replays to the screen the window showed.
    run_replay stop.replay --final break.png
    start_x
    start_game -- --record "$work/game.replay"
    go_to typed-45
    kill "$xvfb_pid"
    wait_exit 10
    [ "$status" -eq 1 ] || fail "the X server ended: exit status $status, not 1"
    expect_one_line "pelvorin: lost the connection to the X display $DISPLAY" exact "the X server ended"
    [ -z "$(tail -c1 "$work/game.replay")" ] || fail "the recording's last line is cut short"
    { cat "$work/game.replay"; echo "snap replayed.png"; } >"$work/replayed.replay"
    (cd "$work" && "$replay" replayed.replay >/dev/null) || fail "pelvorin-replay refuses the recording"
    cmp -s "$work/replayed.png" "$work/typed45.png" || fail "the recording does not replay to the typed 45"
    expect_nothing_left
    echo "the X server ended: status 1, $(cat "$work/stderr"); the recording replays to the typed 45"
    ;;
read-only-home)
    # A home the game may not write to, with no runtime folder, or one that is another user's,
    # or its own but read-only: the sound library can find no server there, and must not say
    # so; the game cannot be kept there, and says that once. Played by another user where the tests run as root, whom no permissions stop.
    run_replay play.replay
    start_x
    play_as_another_user
    mkdir -p "$place/home/.config" "$place/runtime"
    chmod 555 "$place/home/.config" "$place/home"
    chmod 500 "$place/runtime"
    [ "$(id -u)" -ne 0 ] || chown nobody "$place/runtime"
    for runtime in none / "$place/runtime"; do
        if [ "$runtime" = none ]; then
            start_game -XDG_CONFIG_HOME -XDG_STATE_HOME -XDG_RUNTIME_DIR HOME="$place/home"
        else
            start_game -XDG_CONFIG_HOME -XDG_STATE_HOME HOME="$place/home" XDG_RUNTIME_DIR="$runtime"
        fi
        go_to angle-prompt
        # Up beeps: the sound is looked for, if not already.
        xdotool key Up
        sleep 0.5
        kill -s TERM "$game_pid"
        expect_clean_end
        # Only that the game cannot be kept there is said, once.
        expect_one_line "pelvorin: cannot keep this game in $place/home/.local/state/pelvorin/games: " begins \
            "a read-only home, runtime folder $runtime"
        echo "a read-only home, runtime folder $runtime: only that the game is not kept is said"
    done
    ;;
signal)
    run_replay play.replay
    start_x
    for place in intro angle-prompt pause-key; do
        # SIGHUP: the terminal the game was started from has closed.
        for signal in INT TERM HUP; do
            start_game
            go_to "$place"
            kill -s "$signal" "$game_pid"
            expect_clean_end
            echo "SIG$signal at $place"
        done
    done
    ;;
alternative-break)
    run_replay stop.replay --final break.png
    start_x
    break_on_a_laptop
    ;;
identity)
    # What a desktop knows the window by: its class, the desktop entry's StartupWMClass, and
    # its icons, the 16- to 128-pixel ones the build drew (each as ARGB words, width and height
    # first).
    start_x
    start_game
    entry=$here/../../data/io.github.pelvorin.pelvorin.desktop
    class=$(sed -n 's/^StartupWMClass=//p' "$entry")
    [ -n "$class" ] || fail "the desktop entry has no StartupWMClass"
    seen=$(xprop -id "$window" WM_CLASS) || fail "cannot read the window's class"
    [ "$seen" = "WM_CLASS(STRING) = \"$class\", \"$class\"" ] || fail "the window's class is $seen, the entry's $class"
    sizes=(16 32 48 64 128)
    expected=$(
        for size in "${sizes[@]}"; do
            printf "%s\n%s\n" "$size" "$size"
            convert "$(dirname "$game")/icons/${size}x$size/pelvorin.png" -depth 8 RGBA:- |
                od -An -v -tu1 -w4 | awk '{ printf "%.0f\n", $4 * 16777216 + $1 * 65536 + $2 * 256 + $3 }'
        done
    )
    seen=$(xprop -id "$window" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= //' | tr -s ', ' '\n\n')
    listed=$(xprop -id "$window" _NET_WM_ICON | sed -n 's/^.*Icon (\([0-9]*\) x \([0-9]*\)):$/\1x\2/p' | paste -sd ' ')
    [ "$listed" = "16x16 32x32 48x48 64x64 128x128" ] || fail "the window's icons are '$listed'"
    [ "$seen" = "$expected" ] || fail "the window's icons are not the ones drawn at their sizes"
    kill -s TERM "$game_pid"
    expect_clean_end
    echo "class $class, icons $listed as drawn"
    ;;
no-display)
    # A display nobody serves: no socket and no lock file for its number.
    number=4000
    while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
    # A desktop session's runtime folder with no Wayland compositor in it, and one whose
    # socket's path would be too long: 120 characters.
    mkdir -m 700 "$short/runtime"
    long=$short/runtime/deep
    while [ ${#long} -lt 120 ]; do long+=x; done
    long=${long:0:120}
    mkdir -m 700 "$long"
    # Each: DISPLAY ("unset", "empty" or its value), what the line must name, and the rest of
    # the game's environment: no Wayland display and no runtime folder unless given here.
    while read -r display names extra; do
        [ "$display" = unset ] && set_display=(-u DISPLAY) || set_display=(DISPLAY="${display/#empty/}")
        start=$(date +%s%N)
        env -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR "${set_display[@]}" "$mark" $extra \
            timeout 10 "$game" >"$work/stdout" 2>"$work/stderr"
        status=$?
        took=$((($(date +%s%N) - start) / 1000000))
        what="DISPLAY $display${extra:+ $extra}"
        [ "$status" -eq 1 ] || fail "$what: exit status $status, not 1"
        [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "$what: not one line on standard error"
        line=$(cat "$work/stderr")
        [[ $line == "pelvorin: cannot open the game's window: "* ]] || fail "$what: the line does not say what failed"
        [[ $line == *"$names"* ]] || fail "$what: the line does not name $names: $line"
        # In the game's words, not in SDL's list of the drivers it tried.
        [[ $line == *"not available"* ]] && fail "$what: SDL's words: $line"
        [ -s "$work/stdout" ] && fail "$what: output on standard output"
        [ "$took" -lt 1000 ] || fail "$what: took $took ms to give up"
        expect_nothing_left
        echo "$what: $line ($took ms)"
    done <<EOF
unset DISPLAY
unset DISPLAY XDG_RUNTIME_DIR=$short/runtime
unset socket XDG_RUNTIME_DIR=$long
unset wayland-0 WAYLAND_DISPLAY=wayland-0
unset wayland-0 WAYLAND_DISPLAY=wayland-0 XDG_RUNTIME_DIR=$short/runtime
unset $short/runtime/wayland-0 WAYLAND_DISPLAY=$short/runtime/wayland-0
empty DISPLAY WAYLAND_DISPLAY=
:$number :$number
nonsense nonsense
EOF
    ;;
options)
    # Without a display: --help and --version answer on standard output, and nothing else.
    for option in --help --version; do
        run_alone "$option"
        [ "$status" -eq 0 ] || fail "$option: exit status $status, not 0"
        [ -s "$work/stdout" ] || fail "$option: nothing on standard output"
        expect_quiet "$option"
        echo "$option: $(head -n1 "$work/stdout")"
    done
    run_alone --help
    for option in --fullscreen --window "--scale N" --no-sound "--filter NAME" --whole-sizes --help --version; do
        grep -qe "$option" "$work/stdout" || fail "--help does not name $option"
    done
    # A bad command line: one line that names what is wrong, status 2, display or not.
    while IFS='|' read -r arguments line; do
        read -ra arguments <<<"$arguments"
        run_alone "${arguments[@]}"
        [ "$status" -eq 2 ] || fail "${arguments[*]}: exit status $status, not 2"
        expect_one_line "pelvorin: $line; see 'pelvorin --help'" exact "${arguments[*]}"
        [ -s "$work/stdout" ] && fail "${arguments[*]}: output on standard output"
        echo "${arguments[*]}: $(cat "$work/stderr")"
    done <<'CASES'
--bogus|unknown option '--bogus'
--window --bogus=1|unknown option '--bogus'
--scale|option '--scale' needs a value
--scale 0|--scale takes a whole number from 1 to 16, not '0'
--scale=two|--scale takes a whole number from 1 to 16, not 'two'
--no-sound=yes|option '--no-sound' takes no value
--filter blur|--filter takes nearest, sharp or smooth, not 'blur'
lake|unexpected argument 'lake'
--f|'--f' is ambiguous: --filter, --fullscreen
--scale=2 --sc 1|option '--scale' is given twice
--fullscreen --window|--fullscreen and --window cannot be given together
CASES
    # Good options without a display: the game says only that it has no window.
    run_alone --fullscreen --scale 2 --no-sound --filter nearest --whole-sizes
    [ "$status" -eq 1 ] || fail "good options, no display: exit status $status, not 1"
    expect_one_line "pelvorin: cannot open the game's window: " begins "good options, no display"

    # With a display, --help and a bad option open no window either.
    start_x 1600x1200
    for options in --help "--scale 0"; do
        run_on_x $options
        [ "$options" = --help ] && expected=0 || expected=2
        [ "$status" -eq "$expected" ] || fail "$options with a display: exit status $status, not $expected"
        "$xprobe" window Pelvorin 300 >/dev/null 2>&1 && fail "$options opened a window"
    done
    # The size: the largest whole multiple that fits, unless --scale asks for another.
    run_replay play.replay
    while read -r size options; do
        start_game -- $options
        expect_size "$size" "${options:-no options}"
        [ "$size" = 640x480 ] && go_to angle-prompt
        kill -s TERM "$game_pid"
        expect_clean_end
        echo "${options:-no options}: a ${size} window"
    done <<'CASES'
1280x960
640x480 --scale 1
1920x1440 --scale 3
CASES
    # --no-sound: Up, which beeps, sounds nothing.
    rm -f "$work/sound.raw"
    start_game SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw" -- --no-sound --scale 1
    go_to angle-prompt
    xdotool key Up
    sleep 1
    kill -s TERM "$game_pid"
    expect_clean_end
    if [ -e "$work/sound.raw" ]; then
        read -r sound flips < <(count_tone "$work/sound.raw")
        [ "$sound" -eq 0 ] || fail "--no-sound: $sound samples of sound"
    fi
    echo "--no-sound: no sound at Up"
    ;;
settings)
    run_replay play.replay
    start_x
    start_window_manager
    file=$work/config/pelvorin/settings
    # No file yet: a window. The player makes it smaller, then Alt+Enter takes it to full
    # screen; the game keeps both as it ends.
    start_game
    expect_size 640x480 "the first game"
    xdotool windowsize "$window" 500 375
    expect_size 500x375 "the window made smaller"
    xdotool windowfocus --sync "$window"
    xdotool key alt+Return
    expect_size 800x600 "Alt+Enter"
    kill -s TERM "$game_pid"
    expect_clean_end
    expect_quiet "the first game"
    grep -qx "fullscreen = yes" "$file" || fail "full screen is not remembered: $(cat "$file")"
    grep -qx "size = 500x375" "$file" || fail "the window's size is not remembered: $(cat "$file")"
    [ "$(ls -A "$(dirname "$file")")" = settings ] || fail "beside the settings: $(ls -A "$(dirname "$file")")"
    echo "remembered: $(grep -v '^#' "$file" | tr '\n' ' ')"
    # The next game starts in full screen.
    start_game
    expect_size 800x600 "the next game"
    kill -s TERM "$game_pid"
    expect_clean_end
    # --window, for one game: a window of the size it was left at, and the file as it was.
    cp "$file" "$work/settings.before"
    start_game -- --window
    expect_size 500x375 "--window"
    kill -s TERM "$game_pid"
    expect_clean_end
    cmp -s "$file" "$work/settings.before" || fail "--window changed the settings: $(cat "$file")"
    echo "--window: a window, the settings as they were"
    # A misspelt name and a bad value: a line each, naming the file, the line, the word and
    # what is wrong; the rest are defaults.
    printf 'fulscreen = yes\nsize = 12x\n' >"$file"
    start_game
    expect_size 640x480 "a misspelt setting"
    kill -s TERM "$game_pid"
    expect_clean_end
    printf 'pelvorin: %s: line 1: unknown setting "fulscreen"\npelvorin: %s: line 2: size: "12x" is not WIDTHxHEIGHT\n' \
        "$file" "$file" | cmp -s - "$work/stderr" || fail "a misspelt setting: $(cat "$work/stderr")"
    echo "a misspelt setting: $(tr '\n' '|' <"$work/stderr")"
    # Garbage: what can be read counts, defaults for the rest.
    { printf 'fullscreen = yes\n\001\002 garbage\n'; head -c 2000 /dev/urandom; } >"$file"
    start_game
    expect_size 800x600 "the garbage file's good line"
    kill -s TERM "$game_pid"
    expect_clean_end
    expect_garbage_named "a garbage file after a good line"
    [ "$(head -n1 "$work/stderr")" = "pelvorin: $file: line 2: \"\\x01\\x02 garbage\" is not NAME = VALUE" ] ||
        fail "a garbage file: the first line is $(head -n1 "$work/stderr")"
    head -c 4000 /dev/urandom | tr -d '=' >"$file"
    start_game
    expect_size 640x480 "a garbage file"
    go_to angle-prompt
    kill -s TERM "$game_pid"
    expect_clean_end
    expect_garbage_named "a garbage file"
    echo "garbage: $(cat "$work/stderr")"
    # A folder where the file should be: one line as the game starts, which says that what
    # the player changes will not be kept; the game plays all the same, and the folder stays.
    rm -f "$file" && mkdir -p "$file"
    start_game
    go_to angle-prompt
    xdotool key alt+Return
    expect_size 800x600 "Alt+Enter"
    kill -s TERM "$game_pid"
    expect_clean_end
    expect_one_line "pelvorin: $file is not a file; $not_kept" exact "a folder for a file"
    [ -d "$file" ] || fail "a folder for a file: the folder is gone"
    echo "a folder for a file: $(cat "$work/stderr")"
    # A position written in by hand: the window opens there (its frame's corner, or the window's).
    rm -rf "$file" && printf 'position = 40,50\n' >"$file"
    start_game
    read -r x y width height left right top bottom < <(geometry)
    kill -s TERM "$game_pid"
    expect_clean_end
    [ "$x" -ge 40 ] && [ "$x" -le $((40 + left)) ] && [ "$y" -ge 50 ] && [ "$y" -le $((50 + top)) ] ||
        fail "position = 40,50: the window is at $x,$y (its frame $left $right $top $bottom)"
    echo "position = 40,50: the window at $x,$y inside its frame"
    # A position off the screen: the window manager places the window, on the screen.
    printf 'position = 5000,5000\n' >"$file"
    start_game
    read -r x y width height left right top bottom < <(geometry)
    kill -s TERM "$game_pid"
    expect_clean_end
    expect_quiet "position = 5000,5000"
    [ $((x - left)) -ge 0 ] && [ $((y - top)) -ge 0 ] && [ $((x + width + right)) -le 800 ] &&
        [ $((y + height + bottom)) -le 600 ] || fail "position = 5000,5000: the window is at $x,$y, off the screen"
    echo "position = 5000,5000: the window at $x,$y, on the 800x600 screen"

    # --scale, for one game: the window manager makes a window the desktop cannot hold
    # smaller, and that size is not remembered; the next game opens at the usual size.
    rm -rf "$(dirname "$file")"
    start_game -- --scale 3
    expect_made_smaller "--scale 3"
    kill -s TERM "$game_pid"
    expect_clean_end
    expect_quiet "--scale 3"
    [ -e "$file" ] && fail "--scale 3 left settings: $(cat "$file")"
    start_game
    expect_size 640x480 "the game after --scale 3"
    kill -s TERM "$game_pid"
    expect_clean_end
    echo "--scale 3: a ${width}x${height} window, not remembered; the next game 640x480"
    # What the player makes of the window is remembered all the same.
    start_game -- --scale 3
    expect_made_smaller "--scale 3, resized"
    xdotool windowsize "$window" 600 450
    expect_size 600x450 "the window made smaller under --scale 3"
    kill -s TERM "$game_pid"
    expect_clean_end
    grep -qx "size = 600x450" "$file" || fail "the size under --scale 3 is not remembered: $(cat "$file")"
    start_game
    expect_size 600x450 "the game after --scale 3, resized"
    kill -s TERM "$game_pid"
    expect_clean_end
    echo "--scale 3, the window made 600x450: remembered"

    # Without HOME or XDG_CONFIG_HOME there is nowhere to keep the settings: a game that
    # changes nothing says nothing, one that does says so once.
    start_game -XDG_CONFIG_HOME -HOME
    kill -s TERM "$game_pid"
    expect_clean_end
    expect_quiet "no home, nothing changed"
    start_game -XDG_CONFIG_HOME -HOME
    xdotool key alt+Return
    expect_size 800x600 "no home, Alt+Enter"
    kill -s TERM "$game_pid"
    expect_clean_end
    expect_one_line "pelvorin: the settings are not kept: HOME is not set, nor XDG_CONFIG_HOME to an absolute folder" \
        exact "no home, Alt+Enter"
    echo "no home: $(cat "$work/stderr")"
    ;;
settings-kept)
    # A settings file that is there but cannot be read whole (too long, not text, unreadable)
    # is the player's, whatever it holds: one line says that changes will not be kept, and a
    # game that changed its state (Alt+Enter) leaves it byte for byte, in a folder the game may
    # write to. A file the game can read keeps the player's comments and lines across a rewrite.
    start_x
    start_window_manager
    play_as_another_user
    file=$place/config/pelvorin/settings
    mkdir -p "$(dirname "$file")"
    [ "$(id -u)" -ne 0 ] || chown -R nobody "$place/config"
    # set_settings BYTES-FILE MODE: the settings file, the game's user's, with those bytes.
    set_settings() {
        rm -f "$file"
        cp "$1" "$file"
        chmod "$2" "$file"
        [ "$(id -u)" -ne 0 ] || chown nobody "$file"
    }
    { printf '# my settings\nfilter = smooth\nposition = 40,50\n'; for _ in $(seq 3200); do echo "# a long note of mine"; done; } \
        >"$work/long"
    { printf 'fullscreen = no\n'; head -c 3000 /dev/urandom; printf '\0\n'; } >"$work/binary"
    printf '# mine, and not to be read\nfullscreen = no\n' >"$work/unreadable"
    while IFS='|' read -r what bytes mode said; do
        set_settings "$work/$bytes" "$mode"
        start_game XDG_CONFIG_HOME="$place/config"
        xdotool key alt+Return
        expect_size 800x600 "$what: Alt+Enter"
        kill -s TERM "$game_pid"
        expect_clean_end
        cmp -s "$file" "$work/$bytes" || fail "$what: the settings file changed: $(head -c 300 "$file" | od -c | head -n 5)"
        [ "$(ls -A "$(dirname "$file")")" = settings ] || fail "$what: beside the settings: $(ls -A "$(dirname "$file")")"
        # shellcheck disable=SC2059
        expected=$(printf "pelvorin: $said; $not_kept" "$file")
        [ "$(tail -n1 "$work/stderr")" = "$expected" ] || fail "$what: the last line is $(tail -n1 "$work/stderr")"
        [ "$(grep -c "$not_kept" "$work/stderr")" -eq 1 ] || fail "$what: not said once: $(cat "$work/stderr")"
        echo "$what ($(stat -c %s "$file") bytes): unchanged after Alt+Enter; $(tail -n1 "$work/stderr")"
    done <<'CASES'
70 kB|long|644|%s is too long for a settings file
not text|binary|644|%s holds bytes that are not text
unreadable|unreadable|000|cannot read %s: Permission denied
CASES
    # The player's comments, blank lines and a line of a later version stay where they were;
    # what the game changed is changed in place.
    printf '# my settings\n\nfullscreen = no   # for now\nlater-setting = 3\nfilter = smooth\n# the end\n' >"$work/mine"
    set_settings "$work/mine" 644
    start_game XDG_CONFIG_HOME="$place/config"
    xdotool key alt+Return
    expect_size 800x600 "comments: Alt+Enter"
    kill -s TERM "$game_pid"
    expect_clean_end
    printf '# my settings\n\nfullscreen = yes   # for now\nlater-setting = 3\nfilter = smooth\n# the end\n' |
        cmp -s - "$file" || fail "the rewritten file is not the player's with full screen: $(cat "$file")"
    echo "comments and unknown lines kept in place: $(tr '\n' '|' <"$file")"
    ;;
filters)
    # The filter and whole sizes, by option and by setting, in a window of no whole multiple
    # (900x680) and in one of two (1280x960). Nearest shows only the scene's colours (and the
    # black around the picture); whole sizes show the snapshot itself in the middle, black
    # around it; sharp blends below 2x, but not at 2x, where smooth still does. An option
    # counts for its game alone: the file stays as the player wrote it.
    run_replay play.replay
    start_x 1600x1200
    file=$work/config/pelvorin/settings
    mkdir -p "$(dirname "$file")"
    while IFS='|' read -r size settings options expect; do
        printf "size = $size\n$settings" >"$file"
        cp "$file" "$work/settings.before"
        what="$size, $(printf "$settings" | paste -sd ';' | sed 's/;/; /g')"
        what="${what%, }${options:+, $options}"
        start_game -- $options
        expect_size "$size" "$what"
        xdotool key space
        case $expect in
        colours)
            "$xprobe" colours "$window" "$work/turn.png" 10000 "$work/seen-colours.ppm" >"$work/colours" ||
                fail "$what: the picture has colours the scene has not"
            echo "$what: only the scene's $(cat "$work/colours")"
            ;;
        centred)
            "$xprobe" match-centred "$window" "$work/turn.png" 10000 "$work/seen-centred.ppm" ||
                fail "$what: the window does not show the scene at 1x in the middle"
            echo "$what: the scene at 1x in the middle"
            ;;
        doubled)
            "$xprobe" shown "$window" "$work/turn.png" 10000 >/dev/null ||
                fail "$what: the window does not show the scene's pixels doubled"
            echo "$what: the scene's pixels doubled, nothing blended"
            ;;
        blended)
            # The colours check fails once the scene stands (the intro never does): mixes of
            # its colours.
            expect_still "the scene, $what"
            "$xprobe" colours "$window" "$work/turn.png" 500 2>"$work/colours" &&
                fail "$what: no colour of the picture is blended"
            grep -q "^pelvorin-xprobe: [1-9][0-9]* pixels of colours not in " "$work/colours" ||
                fail "$what: $(cat "$work/colours")"
            echo "$what: blended ($(cut -d' ' -f2 "$work/colours") pixels)"
            ;;
        esac
        kill -s TERM "$game_pid"
        expect_clean_end
        expect_quiet "$what"
        cmp -s "$file" "$work/settings.before" || fail "$what: the settings changed: $(cat "$file")"
    done <<'CASES'
900x680|||blended
900x680||--filter nearest|colours
900x680|filter = nearest\n||colours
900x680|filter = smooth\n|--filter nearest|colours
900x680|filter = nearest\n|--filter=sharp|blended
900x680||--whole-sizes|centred
900x680|whole-sizes = yes\n||centred
900x680|whole-sizes = yes\nfilter = nearest\n||centred
1280x960|||doubled
1280x960|filter = smooth\n||blended
1280x960|filter = smooth\n|--filter sharp|doubled
CASES
    # At 1.46x (1000x700) sharp blows the scene up to 2x and shrinks it: each edge blends over
    # one screen pixel at most, where smooth spreads it over a scene pixel's width. Well under
    # smooth's count of blended pixels (about half).
    printf 'size = 1000x700\n' >"$file"
    declare -A blended
    for filter in sharp smooth; do
        start_game -- --filter "$filter"
        expect_size 1000x700 "--filter $filter"
        xdotool key space
        expect_still "the scene, --filter $filter at 1000x700"
        "$xprobe" colours "$window" "$work/turn.png" 500 2>"$work/colours" &&
            fail "--filter $filter at 1000x700: no colour of the picture is blended"
        blended[$filter]=$(sed -n 's/^pelvorin-xprobe: \([0-9]*\) pixels of colours not in .*/\1/p' "$work/colours")
        [ -n "${blended[$filter]}" ] || fail "--filter $filter at 1000x700: $(cat "$work/colours")"
        kill -s TERM "$game_pid"
        expect_clean_end
    done
    echo "1000x700: ${blended[sharp]} pixels blended by sharp, ${blended[smooth]} by smooth"
    [ $((blended[sharp] * 3)) -le $((blended[smooth] * 2)) ] ||
        fail "1000x700: sharp blends ${blended[sharp]} pixels, not well under smooth's ${blended[smooth]}"
    ;;
layouts)
    # A number typed on the main row and on the keypad (with Num Lock), read back from the
    # window's picture; Ctrl+C and Ctrl+Alt+B by the key that types C and B in the layout.
    command -v setxkbmap >/dev/null || { echo "no setxkbmap: skipped"; exit 77; }
    run_replay layouts.replay --final ctrl-c.png
    run_replay stop.replay --final break.png
    start_x
    for layout in us fi de fr "us dvorak"; do
        read -r name variant <<<"$layout"
        setxkbmap -layout "$name" ${variant:+-variant "$variant"} || fail "setxkbmap $layout"
        setxkbmap -query | grep -qx "variant: *$variant" || [ -z "$variant" ] || fail "$layout not taken"
        # What the layout makes of the keypad's decimal key with Num Lock: a point or a comma.
        decimal=$(xkbcomp -w0 "$DISPLAY" - 2>/dev/null | tr -d '\n' | grep -o 'key <KPDL> {[^}]*}' |
            grep -o 'KP_[A-Za-z]*' | tail -n1)
        [ -n "$decimal" ] || fail "$layout: no keypad decimal key"
        start_game
        xdotool key space
        xdotool type 1
        xdotool key KP_2 "$decimal" KP_5
        expect_screen typed-line.png
        xdotool key ctrl+c
        "$xprobe" match-top "$window" "$work/ctrl-c.png" $((20 * 16)) 10000 "$work/seen-ctrl-c.ppm" ||
            fail "$layout: Ctrl+C does not stop the game"
        press_to_leave
        expect_clean_end
        break_on_a_laptop
        echo "$layout: 12.5 typed (the keypad's key is $decimal), Ctrl+C and Ctrl+Alt+B stop the game"
    done
    ;;
wake-ups)
    # Waiting at the prompt, the game sleeps until something happens: also with a sound
    # device, after a beep (Up) has sounded on it.
    run_replay play.replay
    start_x
    start_game SDL_AUDIODRIVER=dummy
    go_to angle-prompt
    xdotool key Up
    sleep 1
    read -r main_before all_before < <(wake_ups)
    sleep 10
    read -r main_after all_after < <(wake_ups)
    main=$((main_after - main_before)) all=$((all_after - all_before))
    echo "at the angle prompt for 10 s, after a beep: $main wake-ups of the main thread, $all of all its threads"
    [ "$main" -le 1 ] && [ "$all" -le 1 ] || fail "$main wake-ups of the main thread, $all of all, in 10 s"
    # And it still answers at once.
    xdotool type 90
    xdotool key Return
    expect_screen miss.png
    kill -s TERM "$game_pid"
    expect_clean_end
    ;;
desktops)
    # A desktop no bigger than the scene: the window and its frame fit, 4:3, below 1x.
    start_x 640x480
    start_window_manager
    start_game
    read -r x y width height left right top bottom < <(geometry)
    echo "640x480 desktop: a ${width}x${height} window at $x,$y, its frame $left $right $top $bottom"
    [ "$top" -gt 0 ] || fail "no frame to count"
    [ $((x - left)) -ge 0 ] && [ $((y - top)) -ge 0 ] && [ $((x + width + right)) -le 640 ] &&
        [ $((y + height + bottom)) -le 480 ] || fail "the window and its frame do not fit 640x480"
    [ $((width * 3)) -eq $((height * 4)) ] || fail "${width}x${height} is not 4:3"
    kill -s TERM "$game_pid"
    expect_clean_end
    # 1280x1024: 2x with its frame is too wide, so 1x. The window manager places each game:
    # two of them side by side rather than one on top of the other.
    start_x 1280x1024
    start_window_manager
    start_game
    first_pid=$game_pid first_window=$window
    expect_size 640x480 "1280x1024 desktop"
    xprop -id "$window" WM_NORMAL_HINTS | grep -q "specified location" && fail "the game claims a position"
    read -r x1 y1 _ < <(geometry)
    # The second game's window: both are called Pelvorin.
    env -u WAYLAND_DISPLAY "$mark" XDG_CONFIG_HOME="$work/config" "$game" >"$work/stdout" 2>"$work/stderr" &
    game_pid=$!
    window=$(timeout 10 xdotool search --sync --all --onlyvisible --pid "$game_pid" --name '^Pelvorin$' | head -n1)
    [ -n "$window" ] || fail "no window for the second game"
    read -r x2 y2 _ < <(geometry)
    echo "1280x1024 desktop: two games at $x1,$y1 and $x2,$y2"
    [ "$x1,$y1" != "$x2,$y2" ] || fail "both games at $x1,$y1"
    kill -s TERM "$game_pid" "$first_pid"
    wait_exit 10
    [ "$status" -eq 0 ] || fail "the second game: exit status $status, not 0"
    game_pid=$first_pid window=$first_window
    expect_clean_end
    ;;
wayland)
    command -v weston >/dev/null || { echo "no weston: skipped"; exit 77; }
    mkdir -m 700 "$short/runtime"
    # start_weston SOCKET BACKEND [OPTION...]: a compositor of the case's own.
    start_weston() {
        env "$mark" XDG_RUNTIME_DIR="$short/runtime" weston --socket="$1" --backend="$2" "${@:3}" \
            --idle-time=0 --no-config >"$work/weston-$1.log" 2>&1 &
        helpers+="$! "
        for _ in $(seq 200); do
            [ -S "$short/runtime/$1" ] && return 0
            sleep 0.05
        done
        fail "weston did not start: $(tail -n 5 "$work/weston-$1.log")"
    }
    # run_on_wayland SOCKET WHAT: the game on that Wayland display alone; one line and status 1.
    run_on_wayland() {
        env -u DISPLAY "$mark" XDG_RUNTIME_DIR="$short/runtime" WAYLAND_DISPLAY="$1" \
            XDG_CONFIG_HOME="$work/config" timeout 10 "$game" >"$work/stdout" 2>"$work/stderr"
        status=$?
        echo "$2: status $status: $(cat "$work/stderr")"
        [ "$status" -eq 1 ] || fail "$2: exit status $status, not 1"
        expect_one_line "pelvorin: $3" begins "$2"
        expect_nothing_left
    }
    # Headless: no input devices, so no keyboard (and no graphics card).
    start_weston headless headless-backend.so
    run_on_wayland headless "Wayland without a keyboard" "cannot open the game's window: DISPLAY is not set; "
    # In a window on X, drawn by the processor: a keyboard, but no OpenGL to draw a window with.
    start_x
    start_weston pixman x11-backend.so --use-pixman
    run_on_wayland pixman "Wayland without OpenGL" "cannot draw into the game's window: a Wayland window is"
    # With the X display as well, the game plays there, whichever Wayland display it was given.
    run_replay play.replay
    for socket in headless pixman; do
        start_game XDG_RUNTIME_DIR="$short/runtime" WAYLAND_DISPLAY="$socket"
        go_to angle-prompt
        kill -s TERM "$game_pid"
        expect_clean_end
        expect_quiet "Wayland ($socket) and X"
        echo "Wayland ($socket) and X: the game plays on X"
    done
    ;;
screenshot)
    # Ctrl+Alt+S: the screen, byte for byte as pelvorin-replay snaps it, in the pictures folder
    # that user-dirs.dirs names; its path on standard output and for two seconds in the title.
    run_replay play.replay
    start_x
    mkdir -p "$work/config" "$work/home"
    printf 'XDG_PICTURES_DIR="$HOME/Kuvat"\n' >"$work/config/user-dirs.dirs"
    shots=$work/home/Kuvat/Pelvorin
    # shoot [TIMES]: Ctrl+Alt+S at once that many times (once if not given); the shots' paths,
    # each a line of standard output, in $shot (the last) and $shot_before (the one before).
    shoot() {
        local lines=$(($(wc -l <"$work/stdout") + ${1:-1})) n
        pressed=$(date +%s%N)
        xdotool key $(printf 'ctrl+alt+s %.0s' $(seq "${1:-1}"))
        for _ in $(seq 100); do
            [ "$(wc -l <"$work/stdout")" -ge "$lines" ] && break
            sleep 0.05
        done
        [ "$(wc -l <"$work/stdout")" -eq "$lines" ] || fail "$(wc -l <"$work/stdout") lines on standard output, not $lines"
        for n in $(seq $((lines - ${1:-1} + 1)) "$lines"); do
            shot_before=${shot:-} shot=$(sed -n "${n}p" "$work/stdout")
            [[ $shot == "$shots"/pelvorin-[0-9]*-[0-9]*.png ]] || fail "shot $n is not in $shots: $shot"
            cmp "$shot" "$work/turn.png" || fail "shot $n is not pelvorin-replay's snapshot of the same screen"
        done
    }
    # Each shot after another has a file of its own: in the same second with a number, or later.
    expect_follows() {
        [ "$2" = "${1%.png}-2.png" ] || [ "$2" = "${1%.png}-3.png" ] ||
            [[ $(basename "${2%.png}" | cut -c1-24) > $(basename "${1%.png}" | cut -c1-24) ]] ||
            fail "the shot $2 does not follow $1"
    }
    start_game HOME="$work/home"
    go_to angle-prompt
    shoot
    first=$shot
    "$xprobe" title "$window" "Pelvorin — saved ~/Kuvat/Pelvorin/$(basename "$first")" 5000 ||
        fail "the title does not show where the shot went"
    # The note goes after two seconds, with the game asleep at the prompt.
    "$xprobe" title "$window" Pelvorin 10000 || fail "the title does not come back"
    shown=$((($(date +%s%N) - pressed) / 1000000))
    [ "$shown" -ge 2000 ] || fail "the note went after $shown ms"
    echo "shot 1: $first, the title back after $shown ms"
    # And then it sleeps as it did.
    sleep 0.5
    read -r main_before all_before < <(wake_ups)
    sleep 3
    read -r main_after all_after < <(wake_ups)
    [ $((main_after - main_before)) -le 1 ] || fail "$((main_after - main_before)) wake-ups in 3 s after the note"
    # Two more at once: most often in one second, the second of them then with a number.
    shoot 2
    expect_follows "$first" "$shot_before"
    expect_follows "$shot_before" "$shot"
    cmp "$first" "$work/turn.png" || fail "the later shots changed the first"
    echo "shots 2 and 3: $shot_before, $shot"
    # The game saw neither: the angle is typed into an empty line.
    xdotool type 90
    xdotool key Return
    expect_screen miss.png
    kill -s TERM "$game_pid"
    wait_exit 10
    [ "$status" -eq 0 ] || fail "exit status $status, not 0"
    expect_nothing_left
    expect_quiet "the shots"
    [ "$(ls "$shots" | wc -l)" -eq 3 ] || fail "beside the shots: $(ls "$shots")"

    # Nobody reading standard output any more (a pipe whose reader has gone): the shot is
    # saved all the same, and the game plays on.
    env -u WAYLAND_DISPLAY "$mark" XDG_CONFIG_HOME="$work/config" HOME="$work/home" "$game" \
        > >(exec true) 2>"$work/stderr" &
    game_pid=$!
    window=$("$xprobe" window Pelvorin 10000) || fail "no window"
    xdotool windowfocus --sync "$window" || fail "cannot focus the window"
    go_to angle-prompt
    sleep 0.2 # the reader is long gone
    xdotool key ctrl+alt+s
    for _ in $(seq 100); do
        [ "$(ls "$shots" | wc -l)" -eq 4 ] && break
        sleep 0.05
    done
    [ "$(ls "$shots" | wc -l)" -eq 4 ] || fail "no shot with standard output closed"
    xdotool type 90
    xdotool key Return
    expect_screen miss.png
    kill -s TERM "$game_pid"
    wait_exit 10
    [ "$status" -eq 0 ] || fail "standard output closed: exit status $status, not 0"
    expect_nothing_left
    expect_quiet "standard output closed"
    echo "standard output closed: the shot saved, the game played on"

    # shoot_in_a_new_game out|err: a game, Ctrl+Alt+S at the angle prompt, and up to 5 s for
    # something on its standard output or error.
    shoot_in_a_new_game() {
        start_game HOME="$work/home"
        go_to angle-prompt
        xdotool key ctrl+alt+s
        for _ in $(seq 100); do
            [ -s "$work/std$1" ] && break
            sleep 0.05
        done
    }
    # user-dirs.dirs as a pipe that nobody writes to: not waited on, the shot goes to the
    # home's Pictures. One that names a folder whose name would retitle the terminal: the shot
    # is saved there, and its path said escaped. The game plays on.
    while IFS='|' read -r what make folder; do
        rm -f "$work/config/user-dirs.dirs"
        eval "$make"
        shoot_in_a_new_game out
        shot=$(cat "$work/stdout")
        [[ $shot == "$work/home/$folder/Pelvorin/"pelvorin-[0-9]*-[0-9]*.png ]] ||
            fail "$what: the path said is \"$(printf '%q' "$shot")\""
        cmp "$(printf '%b' "$shot")" "$work/turn.png" || fail "$what: the shot is not the screen"
        xdotool type 90
        xdotool key Return
        expect_screen miss.png
        kill -s TERM "$game_pid"
        wait_exit 10
        [ "$status" -eq 0 ] || fail "$what: exit status $status, not 0"
        expect_quiet "$what"
        echo "$what: $shot, the game played on"
    done <<'CASES'
a pipe as user-dirs.dirs|mkfifo "$work/config/user-dirs.dirs"|Pictures
a folder with control bytes|printf 'XDG_PICTURES_DIR="$HOME/\033]0;TITLE\a"\n' >"$work/config/user-dirs.dirs"|\x1b]0;TITLE\x07
CASES

    # A pictures folder that cannot be written: one line that says why, and the game plays on.
    # Root writes where chmod says it may not: for root, a file where the Pelvorin folder goes.
    locked=$work/home/Lukittu
    printf 'XDG_PICTURES_DIR="$HOME/Lukittu"\n' >"$work/config/user-dirs.dirs"
    mkdir -p "$locked" && chmod 500 "$locked"
    if touch "$locked/probe" 2>/dev/null; then
        rm -f "$locked/probe"
        chmod 700 "$locked"
        touch "$locked/Pelvorin"
        how="a file where the Pelvorin folder goes"
    else
        how="chmod 500"
    fi
    shoot_in_a_new_game err
    sleep 0.2
    expect_one_line "pelvorin: cannot make a screenshot in $locked/Pelvorin: " begins "$how"
    echo "$how: $(cat "$work/stderr")"
    miss_and_stop
    chmod 700 "$locked"
    ;;
record-full-disk)
    # A game recorded onto a disk that fills up: the line the disk cannot take is not left half
    # written, the recording is cut back to its last whole line and stops, which is said once on
    # standard error and in the title, and the game plays on to its stop. pelvorin-replay plays
    # the cut recording. The disk: a tmpfs of two pages, one of them taken by another file.
    [ "$(id -u)" -eq 0 ] || { echo "not root: cannot mount a small file system: skipped"; exit 77; }
    disk=$(mktemp -d)
    mount -t tmpfs -o size=8k,mode=755 pelvorin-full "$disk" 2>"$work/mount.log" ||
        { rmdir "$disk"; echo "cannot mount a tmpfs here ($(cat "$work/mount.log")): skipped"; exit 77; }
    mounted=$disk
    head -c 4096 /dev/zero >"$disk/other" || fail "cannot fill the first page"
    run_replay play.replay
    start_x
    start_game SDL_AUDIODRIVER=dummy -- --scale 1 --record "$disk/game.replay"
    xdotool key space
    # Keys typed at the prompt, 300 at a time, until the recording has filled its page.
    line="pelvorin: cannot write the recording $disk/game.replay: No space left on device; the recording is kept up to its last whole line, and the game goes on unrecorded"
    for _ in $(seq 30); do
        [ -s "$work/stderr" ] && break
        xdotool type --delay 1 "$(printf 'abcdefghij%.0s' $(seq 30))"
        xdotool key Return
    done
    sleep 0.5
    expect_one_line "$line" exact "the disk full"
    "$xprobe" title "$window" "Pelvorin — recording stopped: No space left on device" 5000 ||
        fail "the title does not say the recording stopped"
    size=$(stat -c %s "$disk/game.replay")
    [ -z "$(tail -c1 "$disk/game.replay")" ] || fail "the recording ends in the middle of a line"
    # The game plays on.
    miss_and_stop
    expect_one_line "$line" exact "the game played to its stop"
    [ "$(stat -c %s "$disk/game.replay")" -eq "$size" ] || fail "the recording grew after it stopped"
    (cd "$work" && "$replay" "$disk/game.replay" --final cut.png >/dev/null 2>"$work/replay.err") ||
        fail "pelvorin-replay refuses the cut recording: $(cat "$work/replay.err")"
    echo "the disk full after $size bytes: $(cat "$work/stderr"); the cut recording ($(wc -l <"$disk/game.replay") lines) plays"
    ;;
title-state)
    # The title tells the pause, with a screenshot's note after it, and the demo, paused or not;
    # "Pelvorin" alone once each is over.
    run_replay play.replay
    start_x
    mkdir -p "$work/home"
    start_game HOME="$work/home"
    go_to angle-prompt
    "$xprobe" title "$window" Pelvorin 1000 || fail "the title at the prompt"
    xdotool key Pause
    "$xprobe" title "$window" "Pelvorin — paused" 5000 || fail "the title does not say paused"
    xdotool key ctrl+alt+s
    "$xprobe" title "$window" "Pelvorin — paused, saved ~/Pictures/Pelvorin/*" 5000 ||
        fail "the screenshot's note is not after the pause"
    "$xprobe" title "$window" "Pelvorin — paused" 5000 || fail "the note does not give the pause back"
    xdotool key space
    "$xprobe" title "$window" Pelvorin 5000 || fail "the title does not come back after the pause"
    expect_screen turn.png
    kill -s TERM "$game_pid"
    wait_exit 10
    [ "$status" -eq 0 ] || fail "exit status $status, not 0"
    expect_nothing_left
    expect_quiet "the pause"
    echo "paused: the title said so, the shot's note after it, and Pelvorin again after"

    start_game -- --play "$here/title-state.replay"
    for title in "Pelvorin — demo" "Pelvorin — demo, paused" "Pelvorin — demo" Pelvorin; do
        "$xprobe" title "$window" "$title" 10000 || fail "the demo's title is not $title"
        echo "the demo: $title"
    done
    # Its last screen stays, the title as after the demo.
    expect_alive 0.5
    "$xprobe" title "$window" Pelvorin 100 || fail "the demo's title changed at its last screen"
    xdotool key space
    expect_clean_end
    expect_quiet "the demo"
    ;;
fullscreen-no-wm)
    # Alt+Enter on a 1280x1024 screen with no window manager (a kiosk's bare X server), and with
    # openbox: the window covers the screen and the picture is whole in it; Alt+Enter again
    # puts the window back where it was, as it was. A game left in full screen remembers the
    # window's size, not the screen's: the next one starts in full screen and goes back to it.
    run_replay play.replay
    file=$work/config/pelvorin/settings
    # expect_geometry "X Y WIDTH HEIGHT" WHAT: the window is there, at that size, within 5 s.
    expect_geometry() {
        local seen
        for _ in $(seq 100); do
            seen=$(geometry | cut -d' ' -f1-4)
            [ "$seen" = "$1" ] && return 0
            sleep 0.05
        done
        fail "$2: the window is at $seen, not $1"
    }
    # The scene at 2x, its 960 rows down to the last one in the middle of the 1024, black above
    # and below: read back from the window, halved, it is the replay's snapshot.
    expect_whole_picture() {
        local seen=$work/seen-full.png differ="" top bottom
        for _ in $(seq 50); do
            import -window "$window" "$seen" 2>/dev/null &&
                convert "$seen" -crop 1280x960+0+32 +repage -sample 640x480! "$work/halved.png" &&
                differ=$(compare -metric AE "$work/halved.png" "$work/turn.png" null: 2>&1) && break
            sleep 0.1
        done
        [ "$differ" = 0 ] || fail "$1: the picture in full screen is not the scene at 2x ($differ pixels differ; $seen)"
        top=$(convert "$seen" -crop 1280x32+0+0 +repage -format '%[max]' info:)
        bottom=$(convert "$seen" -crop 1280x32+0+992 +repage -format '%[max]' info:)
        [ "$top $bottom" = "0 0" ] || fail "$1: the rows above and below the picture are not black ($seen)"
    }
    for manager in none openbox; do
        [ -z "$xvfb_pid" ] || kill "$xvfb_pid"
        start_x 1280x1024
        [ "$manager" = none ] || start_window_manager
        rm -rf "$work/config" && mkdir -p "$(dirname "$file")"
        printf 'size = 800x600\n' >"$file"
        start_game
        expect_size 800x600 "$manager: the window"
        # Out of the intro: the picture read back below is the turn's.
        xdotool key space
        read -r x y _ < <(geometry)
        xdotool key alt+Return
        expect_geometry "0 0 1280 1024" "$manager: Alt+Enter"
        expect_whole_picture "$manager: Alt+Enter"
        xdotool key alt+Return
        expect_geometry "$x $y 800 600" "$manager: Alt+Enter again"
        xdotool key alt+Return
        expect_geometry "0 0 1280 1024" "$manager: a third Alt+Enter"
        kill -s TERM "$game_pid"
        expect_clean_end
        expect_quiet "$manager: full screen"
        [ "$(grep -v '^#' "$file" | sort | paste -sd ' ')" = "fullscreen = yes size = 800x600" ] ||
            fail "$manager: the settings after full screen: $(cat "$file")"
        start_game
        expect_geometry "0 0 1280 1024" "$manager: the next game, in full screen"
        xdotool key space
        expect_whole_picture "$manager: the next game"
        xdotool key alt+Return
        expect_size 800x600 "$manager: the next game, out of full screen"
        kill -s TERM "$game_pid"
        expect_clean_end
        [ "$(grep -v '^#' "$file" | sort | paste -sd ' ')" = "fullscreen = no size = 800x600" ] ||
            fail "$manager: the settings after the next game: $(cat "$file")"
        echo "$manager: full screen 1280x1024 with the picture whole, the window back at $x,$y 800x600, and remembered so"
    done
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
echo "ok: $case_name"
