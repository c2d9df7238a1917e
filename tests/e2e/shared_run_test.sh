#!/bin/bash
# pelvorin-replay --gif and --video, read back by other programs: ImageMagick takes the GIF
# apart into its frames, ffprobe and ffmpeg the video. The frames stand for as long as the
# script's waits say, each snap is one of them, the last is --final's picture, and the video
# has the same pictures (lossless) and the beep where the refused key was pressed.
# usage: shared_run_test.sh REPLAY WORK gif|video
set -euo pipefail
replay=$1 work=$2 kind=$3
rm -rf "$work" && mkdir -p "$work" && cd "$work"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The intro, a full line at the first prompt after two seconds, a key that line refuses (with
# a beep) a second later, and the break three seconds after that.
{
    echo "idle 35"
    echo "key Space"
    echo "wait 2.00"
    echo "type $(printf '0%.0s' $(seq 254))9"
    echo "snap full.png"
    echo "wait 1"
    echo "type 1"
    echo "wait 3.00"
    echo "key Ctrl+Break"
} >run.replay

# Each picture as the shared run shows it: 640 x 480, the title's by whole repeats.
stretched() {
    convert "$1" -sample '640x480!' "$2"
}
same() {
    [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]
}

case $kind in
gif)
    command -v convert >/dev/null || { echo "no ImageMagick: skipped"; exit 77; }
    "$replay" run.replay --final final.png --gif run.gif >/dev/null || fail "pelvorin-replay --gif failed"
    mapfile -t delays < <(identify -format '%T\n' run.gif)
    convert run.gif -coalesce frame-%04d.png
    frames=(frame-*.png)
    [ ${#frames[@]} = ${#delays[@]} ] || fail "${#frames[@]} frames coalesced, ${#delays[@]} delays"
    # The intro's frames at 35 a second (2 or 3 hundredths each), then the turn's screens.
    intro=0 introTicks=0
    while [ "${delays[intro]}" -le 3 ]; do
        [ "${delays[intro]}" -ge 2 ] || fail "an intro frame of ${delays[intro]} hundredths"
        introTicks=$((introTicks + delays[intro])) intro=$((intro + 1))
    done
    [ $intro -ge 35 ] && [ $intro -le 38 ] || fail "$intro intro frames for 35 idle looks and a key"
    # The turn for the wait of 2 s; the full line for 1 s and 3 s more (the refused key changes
    # no pixel); the break's last screen for 3 s.
    rest="${delays[*]:intro}"
    [ "$rest" = "200 400 300" ] || fail "the turn's frames last $rest hundredths, not 200 400 300"
    echo "gif: ${#frames[@]} frames, $intro of the intro ($introTicks hundredths), then $rest"
    stretched final.png final-640.png
    same final-640.png "${frames[-1]}" || fail "the last frame is not --final's picture"
    stretched full.png full-640.png
    found=""
    for frame in "${frames[@]}"; do same full-640.png "$frame" && found=$frame; done
    [ -n "$found" ] || fail "the snap full.png is not among the frames"
    ;;
video)
    command -v ffprobe >/dev/null && command -v ffmpeg >/dev/null && command -v convert >/dev/null ||
        { echo "no ffprobe, ffmpeg or ImageMagick: skipped"; exit 77; }
    "$replay" run.replay --final final.png --video run.webm --beeps >/dev/null 2>beeps ||
        fail "pelvorin-replay --video failed"
    grep -qx 'beeps: 1' beeps || fail "the run did not beep once: $(cat beeps)"
    codecs=$(ffprobe -v error -show_entries stream=codec_name -of csv=p=0 run.webm | tr '\n' ' ')
    [ "$codecs" = "vp9 opus " ] || fail "the streams are $codecs, not vp9 and opus"
    duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 run.webm)
    # The intro (about a second), 2 + 1 + 3 s of waits and the last screen's 3 s.
    awk -v d="$duration" 'BEGIN { exit !(d >= 9.9 && d <= 10.2) }' ||
        fail "the video lasts $duration s, not the intro and 9 s"
    # The picture shown at a time, from the video at 10 frames a second (a frame stands until
    # the next one).
    shown_at() {
        ffmpeg -v error -i run.webm -vf "fps=10,select=eq(n\,$1)" -frames:v 1 -y "$2"
    }
    # The full line shows from the intro's end plus 2 s to plus 6 s: at 4.5 s it stands.
    shown_at 45 seen.png
    stretched full.png full-640.png
    same full-640.png seen.png || fail "the frame at 4.5 s is not the snap full.png"
    shown_at 95 last.png
    stretched final.png final-640.png
    same final-640.png last.png || fail "the last frame is not --final's picture"
    # The beep: a quarter of a second of sound, three seconds after the intro, and nothing else.
    ffmpeg -v error -i run.webm -map 0:a -f s16le -ac 1 -ar 48000 -y sound.raw
    read -r first last < <(od -An -v -td2 -w2 sound.raw | awk '
        { if ($1 > 2000 || $1 < -2000) { if (!seen) first = NR; last = NR; seen = 1 } }
        END { printf "%.3f %.3f\n", first / 48000, last / 48000 }')
    awk -v f="$first" -v l="$last" 'BEGIN { exit !(f >= 3.9 && f <= 4.2 && l - f >= 0.2 && l - f <= 0.3) }' ||
        fail "the sound runs from $first s to $last s, not a quarter of a second at the intro's end and 3 s"
    echo "video: $codecs$duration s, the beep from $first s to $last s"
    ;;
esac
