// pelvorin-replay SCRIPT [--final FILE] [--snap-dir DIR] [--beeps] [--gif FILE] [--gif-once]
//                 [--video FILE] [--scale 1|2] [--from POINT] [--to POINT] [--whole]:
// plays the whole game on the headless host, with the player's keys, pauses, clock and
// snapshots taken from a script (see src/replay/script.hpp).
// --snap-dir DIR: the folder the script's snapshots go into (the current one otherwise); a
// script writes nothing outside it, no snapshot through a symbolic link, and over no file but
// a snapshot.
// --final FILE: a snapshot as the run ends, wherever the user says.
// --beeps: the game's beeps cannot be heard here, so their number goes to standard error at
// the end, as "beeps: N".
// --gif FILE, --video FILE: the run as an animated GIF (looping, or played once with
// --gif-once), or a video with the beeps whose kind FILE's extension picks (.mp4, .webm, .mkv),
// wherever the user says (see SharedRun for its times and its cut: --from, --to, --whole);
// refused where the program was built without the writer's libraries.
// The files of --final, --gif and --video are the user's own, but only plain files (a FIFO, a
// socket or a device is refused at once), and never one of the run's snapshots or each other.
// -h, --help and -V, --version: the options, or the version, on standard output; nothing played.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "apps/replay/shared_run.hpp"
#include "game/game.hpp"
#include "platform/headless/headless_host.hpp"
#include "platform/headless/script_feed.hpp"
#include "platform/headless/script_pace.hpp"
#include "platform/headless/terminal.hpp"
#include "replay/regular_file.hpp"
#include "replay/script_file.hpp"
#include "screen/codepage.hpp"
#include "screen/console.hpp"
#include "screen/keyboard.hpp"
#include "screen/stops.hpp"
#include "snapshot/snapshot.hpp"
#include "snapshot/snapshot_folder.hpp"
#ifdef PELVORIN_GIF
#include "snapshot/gif_writer.hpp"
#endif
#ifdef PELVORIN_VIDEO
#include "snapshot/video_writer.hpp"
#endif

namespace {

using namespace pelvorin;

constexpr const char* usageLine =
    "usage: pelvorin-replay SCRIPT [--final FILE] [--snap-dir DIR] [--beeps] [--gif FILE] [--gif-once]\n"
    "                       [--video FILE] [--scale 1|2] [--from POINT] [--to POINT] [--whole]\n";

int Usage() {
    std::fputs(usageLine, stderr);
    std::fputs("see 'pelvorin-replay --help'\n", stderr);
    return 2;
}

int Help() {
    std::fputs(usageLine, stdout);
    std::fputs(
        "Plays the fishing game without a window, its keys, waits, clock and snapshots taken from\n"
        "SCRIPT; what the game's console writes goes to standard output.\n"
        "\n"
        "  --final FILE    write a snapshot (PNG) as the run ends\n"
        "  --snap-dir DIR  the folder the script's snapshots go into (the current one otherwise)\n"
        "  --beeps         write the number of beeps to standard error at the end\n"
        "  --gif FILE      write the run as an animated GIF that loops\n"
        "  --gif-once      the GIF plays once and stays on its last frame\n"
        "  --video FILE    write the run as a video with the beeps: FILE.mp4 (H.264, AAC),\n"
        "                  FILE.webm (VP9, Opus) or FILE.mkv (lossless VP9, Opus)\n"
        "  --scale 1|2     the video at 640 x 480 or 1280 x 960 (the default, but for .mkv)\n"
        "  --from POINT    the clips start at POINT: seconds of the run, or intro-end\n"
        "  --to POINT      the clips end at POINT: seconds, intro-end or end\n"
        "  --whole         the whole run; by default a clip keeps the intro's last 5 s\n"
        "  -h, --help      show this help and exit\n"
        "  -V, --version   show the version and exit\n"
        "\n"
        "The script's commands, key names and limits: pelvorin-replay(6).\n",
        stdout);
    return 0;
}

int Version() {
    std::printf("pelvorin-replay %s\n", PELVORIN_VERSION);
    return 0;
}

void Complain(const std::string& message) {
    std::fprintf(stderr, "pelvorin-replay: %s\n", message.c_str());
}

#ifdef PELVORIN_GIF
// The output file at `path` opened for writing and emptied; -1 and the message otherwise.
int OpenOutput(const std::string& path, std::string& message) {
    std::string why;
    const int fd = replay::OpenRegularFile(path, O_WRONLY | O_CREAT | O_TRUNC, why);
    if (fd < 0) message = "cannot write " + replay::ShownPath(path) + " (" + why + ")";
    return fd;
}
#endif

// An output the user names: the option, its path, and which file that is before the run.
struct Output {
    std::string option, path;
    std::optional<FileIdentity> identity;
};

// Why the file `path` cannot be an output ("cannot write FILE (...)"): one that is there must be
// a plain file that opens for writing, and a new one needs its folder. Nothing is changed.
std::optional<std::string> WhyNoOutput(const std::string& path) {
    std::string why;
    const int fd = replay::OpenRegularFile(path, O_WRONLY, why);
    if (fd >= 0) close(fd);
    if (fd >= 0 || (errno == ENOENT && IdentityOf(path))) return std::nullopt;
    return "cannot write " + replay::ShownPath(path) + " (" + why + ")";
}

}  // namespace

int main(int argc, char** argv) {
    std::string scriptPath, finalPath, snapDir = ".", gifPath, videoPath, scaleText;
    std::optional<std::string> fromText, toText;
    bool countBeeps = false, gifOnce = false, whole = false;
    std::vector<std::string> given;  // each option at most once: which one was meant is not guessed
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool valued = argument == "--final" || argument == "--snap-dir" || argument == "--gif" ||
                            argument == "--video" || argument == "--scale" || argument == "--from" ||
                            argument == "--to";
        if (valued && (i + 1 == argc || argv[i + 1][0] == '\0')) return Usage();
        if (valued || argument == "--beeps" || argument == "--gif-once" || argument == "--whole") {
            if (std::find(given.begin(), given.end(), argument) != given.end()) return Usage();
            given.push_back(argument);
        }
        if (argument == "-h" || argument == "--help")
            return Help();
        else if (argument == "-V" || argument == "--version")
            return Version();
        else if (argument == "--final")
            finalPath = argv[++i];
        else if (argument == "--gif")
            gifPath = argv[++i];
        else if (argument == "--video")
            videoPath = argv[++i];
        else if (argument == "--snap-dir")
            snapDir = argv[++i];
        else if (argument == "--scale")
            scaleText = argv[++i];
        else if (argument == "--from")
            fromText = argv[++i];
        else if (argument == "--to")
            toText = argv[++i];
        else if (argument == "--gif-once")
            gifOnce = true;
        else if (argument == "--whole")
            whole = true;
        else if (argument == "--beeps")
            countBeeps = true;
        else if (scriptPath.empty() && !argument.empty() && !argument.starts_with("--"))
            scriptPath = argument;
        else
            return Usage();
    }
    if (scriptPath.empty()) return Usage();
    // The clip's choices, checked before anything runs.
    const auto refuse = [](const std::string& message) {
        Complain(message);
        return 2;
    };
    const bool clips = !gifPath.empty() || !videoPath.empty();
    if (!clips && (fromText || toText || whole))
        return refuse("--from, --to and --whole cut a --gif or --video clip");
    if (gifOnce && gifPath.empty()) return refuse("--gif-once is for a --gif clip");
    if (!scaleText.empty() && videoPath.empty()) return refuse("--scale is for a --video clip");
    if (whole && (fromText || toText))
        return refuse("--whole keeps the whole run: no --from or --to with it");
    std::optional<ClipPoint> from, to;
    if (fromText && (!(from = ParseClipPoint(*fromText)) || from->kind == ClipPoint::Kind::End))
        return refuse("--from \"" + Printable(*fromText) + "\": not seconds of the run (12.5) or intro-end");
    if (toText && !(to = ParseClipPoint(*toText)))
        return refuse("--to \"" + Printable(*toText) + "\": not seconds of the run (12.5), intro-end or end");
    if (from && to && from->kind == ClipPoint::Kind::Seconds && to->kind == ClipPoint::Kind::Seconds &&
        to->seconds <= from->seconds)
        return refuse("--to " + Printable(*toText) + " is not after --from " + Printable(*fromText));
    if (whole) from = ClipPoint{ClipPoint::Kind::Seconds, 0};
    int scale = 0;  // the kind's own: 1280 x 960 for 4:2:0, the exact archive at the picture's 640 x 480
    if (!scaleText.empty()) {
        if (scaleText != "1" && scaleText != "2")
            return refuse("--scale \"" + Printable(scaleText) + "\": 1 (640 x 480) or 2 (1280 x 960)");
        scale = scaleText[0] - '0';
    }
#ifndef PELVORIN_GIF
    if (!gifPath.empty()) {
        Complain("--gif: this pelvorin-replay was built without giflib");
        return 2;
    }
#endif
#ifndef PELVORIN_VIDEO
    if (!videoPath.empty()) {
        Complain("--video: this pelvorin-replay was built without FFmpeg's libraries");
        return 2;
    }
    (void)scale;
#else
    const std::optional<ClipFormat> videoFormat = ClipFormatOf(videoPath);
    if (!videoPath.empty() && !videoFormat)
        return refuse(
            "--video " + replay::ShownPath(videoPath) +
            ": the name ends in .mp4 (H.264), .webm (VP9) or .mkv (lossless VP9), which picks the kind");
#endif

    const replay::Script script = replay::LoadScript(scriptPath);
    if (!script.error.empty()) {
        Complain(script.error);
        return 2;
    }
    const std::string shownScript = replay::ShownPath(scriptPath);
    const auto where = [&](const replay::Command& command) {
        return shownScript + ": line " + std::to_string(command.line) + ": ";
    };
    SnapshotFolder folder;
    if (const std::optional<std::string> error = folder.Open(snapDir)) {
        Complain("cannot open the snapshot folder " + replay::ShownPath(snapDir) + " (" + *error + ")");
        return 2;
    }
    // A snap line that would leave the folder through a link, or write over one, is a mistake
    // in the script like any other: found before the game starts.
    for (const replay::Command& command : script.commands) {
        if (command.kind != replay::Command::Kind::Snap) continue;
        if (const std::optional<std::string> why = folder.Check(command.file)) {
            Complain(where(command) + "snap: \"" + Printable(command.file) + "\" " + *why);
            return 2;
        }
    }

    // The user's outputs: each a file that can be written, refused at once otherwise, and no
    // two of them, nor an output and a snapshot, the same file.
    std::vector<Output> outputs;
    for (const auto& [option, path] :
         {std::pair{"--final", finalPath}, std::pair{"--gif", gifPath}, std::pair{"--video", videoPath}}) {
        if (path.empty()) continue;
        if (const std::optional<std::string> why = WhyNoOutput(path)) {
            Complain(std::string(option) + ": " + *why);
            return 1;
        }
        outputs.push_back({option, path, IdentityOf(path)});
    }
    for (std::size_t i = 0; i < outputs.size(); ++i)
        for (std::size_t j = i + 1; j < outputs.size(); ++j)
            if (outputs[i].identity && outputs[i].identity == outputs[j].identity) {
                Complain(outputs[i].option + " and " + outputs[j].option + " are the same file, " +
                         replay::ShownPath(outputs[j].path));
                return 2;
            }
    for (const replay::Command& command : script.commands) {
        if (command.kind != replay::Command::Kind::Snap) continue;
        const std::optional<FileIdentity> snap = folder.IdentityOf(command.file);
        for (const Output& output : outputs)
            if (snap && snap == output.identity) {
                Complain(where(command) + "snap: \"" + Printable(command.file) + "\" is the run's " +
                         output.option + " file");
                return 2;
            }
    }

    ReplayHost host;
    SharedRun shared;
    shared.Cut(from, to);
    shared.say = Complain;
    // The files are made before the game starts, so that one that cannot be written is told at once.
#ifdef PELVORIN_GIF
    if (!gifPath.empty()) {
        std::string error;
        std::optional<GifWriter> gif;
        const int fd = OpenOutput(gifPath, error);
        if (fd >= 0 && !(gif = GifWriter::Open(fd, &error))) error = Printable(error, longestShownName);
        if (!gif) return Complain("--gif: " + error), 1;
        if (gifOnce) gif->PlayOnce();
        shared.Add("--gif", std::make_unique<WriterSink<GifWriter>>(std::move(*gif)));
    }
#endif
#ifdef PELVORIN_VIDEO
    if (!videoPath.empty()) {
        std::string error;
        VideoWriter::Settings settings;
        settings.format = *videoFormat;
        settings.scale = scale ? scale : *videoFormat == ClipFormat::Matroska ? 1 : 2;
        std::optional<VideoWriter> video = VideoWriter::Open(videoPath, settings, &error);
        if (!video) return Complain("--video: " + error), 1;
        shared.Add("--video", std::make_unique<WriterSink<VideoWriter>>(std::move(*video)));
    }
#endif
    Console console(host);
    bool snapsWritten = true;
    // The rest of the script would play against a record that is already incomplete.
    replay::ScriptFeed feed(script, host, [&](const replay::Command& command, const Frame& frame) {
        if (const std::optional<std::string> error = folder.Write(frame, command.file)) {
            Complain(where(command) + *error);
            snapsWritten = false;
        }
        return snapsWritten;
    });
    bool lineOpen = false;  // the console text so far does not end with a line end
    host.SetConsoleSink([&](std::string_view bytes) {
        if (bytes.empty()) return;
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        std::fflush(stdout);
        lineOpen = bytes.back() != '\n';
    });
    const replay::ScriptPace pace(feed, host, SharedRun::usualPause);
    if (shared.Wanted()) {
        host.shared = &shared;
        host.pace = &pace;
    }
    host.beforeRestore = [&] {
        if (shared.Wanted() && console.display.IsGraphics()) {
            // The stop texts, written after the game's last look.
            Frame last = console.display.View();
            ++last.version;
            shared.Show(last, false);
        }
        if (finalPath.empty()) return;
        if (!console.display.IsGraphics()) {
            Complain("--final: the game never showed a picture");
            snapsWritten = false;
        } else if (std::string error; !WritePng(console.display.View(), finalPath, &error)) {
            Complain("--final: " + error);
            snapsWritten = false;
        }
    };

    const int status = RunWithStops(console, PlayGame);
    // The shell's prompt starts a line of its own, after "*Break*".
    if (lineOpen && StandardOutputIsATerminal()) std::fputc('\n', stdout);
    if (countBeeps) std::fprintf(stderr, "beeps: %" PRId64 "\n", host.Beeps());
    if (shared.Wanted() && !shared.Finish()) snapsWritten = false;
    if (!snapsWritten) return 1;
    return status;
}
