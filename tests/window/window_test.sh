#!/usr/bin/env bash
# The game in its window, under a virtual X server of its own, played with xdotool.
#
#   window_test.sh CASE GAME REPLAY XPROBE WORKDIR
#
# Cases: play, typing, close, close-at-stop, signal, alternative-break, no-display.
# Exit status 77 (skipped) when Xvfb or xdotool is missing.
set -uo pipefail

case_name=$1 game=$2 replay=$3 xprobe=$4 work=$5
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work"

xvfb_pid="" game_pid=""
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [ -s "$work/stderr" ] && { echo "--- the game's standard error:" >&2; cat "$work/stderr" >&2; }
    exit 1
}

need_x() {
    command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "no Xvfb or xdotool: skipped"; exit 77; }
}

# An X server on a display number of its own choosing, so tests running at once never meet.
# 800x600 holds only 1x: the window is 640x480 and its scene pixels are the snapshot's.
start_x() {
    need_x
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.05
    done
    [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=":$(head -n1 "$work/display")"
}

# start_game [NAME=VALUE...]: the game, with those in its environment.
start_game() {
    env "$@" "$game" >"$work/stdout" 2>"$work/stderr" &
    game_pid=$!
    window=$("$xprobe" window Pelvorin 10000) || fail "no window"
    # No window manager here: the keyboard goes where the focus is put.
    xdotool windowfocus --sync "$window" || fail "cannot focus the window"
}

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

expect_clean_end() {
    wait_exit 10
    [ "$status" -eq 0 ] || fail "exit status $status, not 0"
    "$xprobe" gone "$window" 2000 || fail "the window stayed"
    [ -s "$work/stdout" ] && fail "the game wrote to standard output: $(head -c 200 "$work/stdout")"
    return 0
}

expect_alive() {
    sleep "$1"
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended early"
}

# The replay's snapshot of the same screen, pixel for pixel.
expect_screen() {
    "$xprobe" match "$window" "$work/$1" 10000 "$work/seen-$1.ppm" || fail "the window does not show $1"
}

run_replay() {
    (cd "$work" && "$replay" "$here/$1" >/dev/null) || fail "pelvorin-replay $1 failed"
}

case $case_name in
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
    xdotool key space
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
    ;;
close)
    start_x
    start_game
    expect_alive 0.5
    "$xprobe" close "$window" || fail "cannot close the window"
    expect_clean_end
    ;;
close-at-stop)
    # The player who closes the window is gone: the stop waits for no key.
    start_x
    start_game
    xdotool key space
    xdotool key ctrl+Pause
    expect_alive 1
    "$xprobe" close "$window" || fail "cannot close the window"
    expect_clean_end
    ;;
signal)
    start_x
    for signal in INT TERM; do
        start_game
        expect_alive 0.5
        kill -s "$signal" "$game_pid"
        expect_clean_end
    done
    # At the prompt, where the game sleeps on the window's events.
    start_game
    xdotool key space
    expect_alive 0.5
    kill -s TERM "$game_pid"
    expect_clean_end
    ;;
alternative-break)
    start_x
    start_game
    xdotool key space
    xdotool type 45
    xdotool key ctrl+alt+b
    expect_alive 1
    xdotool key space
    expect_clean_end
    ;;
no-display)
    # A display nobody serves: no socket and no lock file for its number.
    number=4000
    while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
    for display in unset ":$number"; do
        start=$(date +%s%N)
        if [ "$display" = unset ]; then
            env -u DISPLAY "$game" >"$work/stdout" 2>"$work/stderr"
        else
            DISPLAY=$display timeout 10 "$game" >"$work/stdout" 2>"$work/stderr"
        fi
        status=$?
        took=$((($(date +%s%N) - start) / 1000000))
        [ "$status" -eq 1 ] || fail "with DISPLAY $display: exit status $status, not 1"
        [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "with DISPLAY $display: not one line on standard error"
        [ -s "$work/stdout" ] && fail "with DISPLAY $display: output on standard output"
        [ "$took" -lt 5000 ] || fail "with DISPLAY $display: took $took ms to give up"
        echo "DISPLAY $display: $(cat "$work/stderr")"
    done
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
echo "ok: $case_name"
