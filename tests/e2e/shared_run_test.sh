#!/bin/bash
# pelvorin-replay --gif and --video, read back by other programs: ImageMagick takes the GIF
# apart into its frames, ffprobe and ffmpeg the videos. The frames stand for as long as the
# script's waits say, each snap is one of them, the last is --final's picture, and the video
# has the beep where the refused key was pressed. The GIF loops (or, with --gif-once, does not);
# the Matroska clip is lossless, pixel for pixel at 640 x 480; MP4 and WebM are 4:2:0 at
# 1280 x 960, their pictures within 40 dB of the screens'; all at a constant 35 frames a second. And the cut: by default a long intro
# keeps its last 5 s, and says so in the file.
# usage: shared_run_test.sh REPLAY WORK gif|mkv|webm|mp4|cut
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

# Each picture as the shared run shows it: 640 x 480, the title's by whole repeats; a video's
# doubled again, every pixel a 2 x 2 block.
stretched() {
    convert "$1" -sample '640x480!' "$2"
}
doubled() {
    convert "$1" -sample '640x480!' -sample '1280x960!' "$2"
}
same() {
    [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]
}
# The picture's peak signal-to-noise ratio against the other's, at least 40 dB.
close() {
    local psnr
    psnr=$(compare -metric PSNR "$1" "$2" null: 2>&1 || true)
    awk -v p="$psnr" 'BEGIN { exit !(p == "inf" || p + 0 >= 40) }' || fail "$3: $psnr dB, not 40 at least"
    echo "$3: $psnr dB"
}
need() {
    for program in "$@"; do
        command -v "$program" >/dev/null || { echo "no $program: skipped"; exit 77; }
    done
}

case $kind in
gif)
    need convert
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
    # no pixel), one frame held by its delay; the break's last screen for 3 s.
    rest="${delays[*]:intro}"
    [ "$rest" = "200 400 300" ] || fail "the turn's frames last $rest hundredths, not 200 400 300"
    echo "gif: ${#frames[@]} frames, $intro of the intro ($introTicks hundredths), then $rest"
    stretched final.png final-640.png
    same final-640.png "${frames[-1]}" || fail "the last frame is not --final's picture"
    stretched full.png full-640.png
    found=""
    for frame in "${frames[@]}"; do same full-640.png "$frame" && found=$frame; done
    [ -n "$found" ] || fail "the snap full.png is not among the frames"
    # Played over and over: the NETSCAPE2.0 block with a count of 0 (for ever); none with --gif-once.
    grep -qa 'NETSCAPE2.0' run.gif || fail "the GIF has no loop block"
    [ "$(identify -verbose run.gif | grep -m1 -i 'Iterations')" = "  Iterations: 0" ] ||
        fail "the GIF does not loop for ever: $(identify -verbose run.gif | grep -m1 -i 'Iterations')"
    "$replay" run.replay --gif once.gif --gif-once >/dev/null || fail "pelvorin-replay --gif-once failed"
    ! grep -qa 'NETSCAPE2.0' once.gif || fail "--gif-once wrote a loop block"
    [ "$(identify -format '%T ' once.gif)" = "$(identify -format '%T ' run.gif)" ] ||
        fail "--gif-once changed the frames' delays"
    echo "gif: loops for ever; --gif-once without a loop block"
    ;;
mkv | webm | mp4)
    need ffprobe ffmpeg convert
    "$replay" run.replay --final final.png --video run.$kind --beeps >/dev/null 2>beeps ||
        fail "pelvorin-replay --video run.$kind failed: $(cat beeps)"
    grep -qx 'beeps: 1' beeps || fail "the run did not beep once: $(cat beeps)"
    case $kind in
    mkv) want="codec_name=vp9 profile=Profile 1 width=640 height=480 pix_fmt=gbrp" container=matroska,webm ;;
    webm) want="codec_name=vp9 profile=Profile 0 width=1280 height=960 pix_fmt=yuv420p" container=matroska,webm ;;
    mp4) want="codec_name=h264 profile=High width=1280 height=960 pix_fmt=yuv420p" container=mov,mp4,m4a,3gp,3g2,mj2 ;;
    esac
    video=$(ffprobe -v error -select_streams v -show_entries stream=codec_name,profile,width,height,pix_fmt \
        -of default=noprint_wrappers=1 "run.$kind" | tr '\n' ' ')
    [ "$video" = "$want " ] || fail "the video stream is $video, not $want"
    audio=$(ffprobe -v error -select_streams a -show_entries stream=codec_name -of csv=p=0 "run.$kind")
    case $kind in mp4) [ "$audio" = aac ] ;; *) [ "$audio" = opus ] ;; esac || fail "the sound is $audio"
    format=$(ffprobe -v error -show_entries format=format_name -of default=noprint_wrappers=1:nokey=1 "run.$kind")
    [ "$format" = "$container" ] || fail "the container is $format, not $container"
    duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "run.$kind")
    # The intro (about a second), 2 + 1 + 3 s of waits and the last screen's 3 s.
    awk -v d="$duration" 'BEGIN { exit !(d >= 9.9 && d <= 10.2) }' ||
        fail "the video lasts $duration s, not the intro and 9 s"
    # A constant frame rate: 35 a second, each frame there, none of them longer.
    read -r rate average counted < <(ffprobe -v error -select_streams v -count_frames \
        -show_entries stream=r_frame_rate,avg_frame_rate,nb_read_frames -of csv=p=0 "run.$kind" | tr ',' ' ')
    [ "$rate $average" = "35/1 35/1" ] || fail "the frame rate is $rate, $average on average"
    awk -v n="$counted" -v d="$duration" 'BEGIN { exit !(n >= d * 35 - 2 && n <= d * 35 + 1) }' ||
        fail "$counted frames in $duration s"
    echo "$kind: $video$audio in $format, $duration s, $counted frames at $rate"
    # The picture shown at a time, from the video at 10 frames a second, as RGB.
    shown_at() {
        ffmpeg -v error -i "run.$kind" -vf "fps=10,select=eq(n\,$1)" -frames:v 1 -y "$2"
    }
    # The full line shows from the intro's end plus 2 s to plus 6 s: at 4.5 s it stands.
    shown_at 45 seen.png
    shown_at 95 last.png
    doubled full.png full-1280.png
    doubled final.png final-1280.png
    if [ "$kind" = mkv ]; then
        # The exact archive, at the picture's own 640 x 480 unless asked for more.
        stretched full.png full-640.png
        stretched final.png final-640.png
        same full-640.png seen.png || fail "the frame at 4.5 s is not the snap full.png"
        same final-640.png last.png || fail "the last frame is not --final's picture"
        echo "mkv: the snap and the last frame pixel for pixel"
    else
        close full-1280.png seen.png "$kind: the snap full.png at 4.5 s"
        close final-1280.png last.png "$kind: --final's picture, the last frame"
    fi
    # The beep: a quarter of a second of sound, three seconds after the intro, and nothing else.
    ffmpeg -v error -i "run.$kind" -map 0:a -f s16le -ac 1 -ar 48000 -y sound.raw
    read -r first last < <(od -An -v -td2 -w2 sound.raw | awk '
        { if ($1 > 2000 || $1 < -2000) { if (!seen) first = NR; last = NR; seen = 1 } }
        END { printf "%.3f %.3f\n", first / 48000, last / 48000 }')
    awk -v f="$first" -v l="$last" 'BEGIN { exit !(f >= 3.9 && f <= 4.2 && l - f >= 0.2 && l - f <= 0.3) }' ||
        fail "the sound runs from $first s to $last s, not a quarter of a second at the intro's end and 3 s"
    echo "$kind: the beep from $first s to $last s"
    ;;
cut)
    need ffprobe
    # Any other extension is refused before anything is made: one line, status 2.
    status=0
    "$replay" run.replay --video run.avi >out 2>err || status=$?
    [ $status = 2 ] && [ "$(wc -l <err)" = 1 ] && [ ! -e run.avi ] && [ ! -s out ] ||
        fail "--video run.avi: status $status, $(cat err)"
    grep -q 'run.avi: the name ends in .mp4' err || fail "--video run.avi: $(cat err)"
    # And every choice of a clip that cannot be, each in one line, status 2, nothing made.
    while IFS='|' read -r options said; do
        status=0
        read -ra words <<<"$options"
        "$replay" run.replay "${words[@]}" >out 2>err || status=$?
        [ $status = 2 ] && [ "$(cat err)" = "pelvorin-replay: $said" ] && [ ! -s out ] && [ -z "$(ls clip.* 2>/dev/null)" ] ||
            fail "$options: status $status, $(cat err)"
    done <<'CASES'
--video clip.mp4 --from end|--from "end": not seconds of the run (12.5) or intro-end
--video clip.mp4 --from -1|--from "-1": not seconds of the run (12.5) or intro-end
--video clip.mp4 --from 1e3|--from "1e3": not seconds of the run (12.5) or intro-end
--video clip.mp4 --to soon|--to "soon": not seconds of the run (12.5), intro-end or end
--video clip.mp4 --from 5 --to 2.5|--to 2.5 is not after --from 5
--video clip.mp4 --whole --from 1|--whole keeps the whole run: no --from or --to with it
--video clip.mp4 --scale 3|--scale "3": 1 (640 x 480) or 2 (1280 x 960)
--gif clip.gif --scale 2|--scale is for a --video clip
--video clip.mp4 --gif-once|--gif-once is for a --gif clip
--from 1|--from, --to and --whole cut a --gif or --video clip
CASES
    # Ten seconds of intro: the clip keeps its last five and says so; --whole keeps them all;
    # --from and --to cut where they say.
    printf 'idle 350\nkey Space\nwait 2\n' >long.replay
    for cut in "default" "--whole" "--from intro-end" "--from 2.5 --to 6"; do
        options=()
        [ "$cut" = default ] || read -ra options <<<"$cut"
        "$replay" long.replay --video cut.webm "${options[@]}" >/dev/null || fail "$cut: failed"
        duration=$(ffprobe -v error -show_entries format=duration -of csv=p=0 cut.webm)
        comment=$(ffprobe -v error -show_entries format_tags=comment -of csv=p=0 cut.webm)
        # 351 looks of the intro, the wait of 2 s and the closing 3 s.
        case $cut in
        default) low=9.9 high=10.1 said="the recording from 5.03 s on (the intro's last 5.00 s before" ;;
        --whole) low=14.9 high=15.2 said="" ;;
        "--from intro-end") low=4.9 high=5.1 said="the recording from 10.03 s on" ;;
        *) low=3.4 high=3.6 said="the recording from 2.50 s on" ;;
        esac
        awk -v d="$duration" -v l=$low -v h=$high 'BEGIN { exit !(d >= l && d <= h) }' ||
            fail "$cut: $duration s, not $low to $high"
        if [ -n "$said" ]; then
            [[ "$comment" == *"$said"* ]] || fail "$cut: the file says \"$comment\""
        else
            [ -z "$comment" ] || fail "$cut: the file says \"$comment\""
        fi
        echo "cut $cut: $duration s${comment:+, \"$comment\"}"
    done
    ;;
esac
