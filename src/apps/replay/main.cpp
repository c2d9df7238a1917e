// pelvorin-replay SCRIPT [--final FILE] [--snap-dir DIR] [--beeps] [--gif FILE] [--video FILE]:
// plays the whole game on the headless host, with the player's keys, pauses, clock and
// snapshots taken from a script (see src/replay/script.hpp).
// --snap-dir DIR: the folder the script's snapshots go into (the current one otherwise); a
// script writes nothing outside it, no snapshot through a symbolic link, and over no file but
// a snapshot.
// --final FILE: a snapshot as the run ends, wherever the user says.
// --beeps: the game's beeps cannot be heard here, so their number goes to standard error at
// the end, as "beeps: N".
// --gif FILE, --video FILE: the whole run as an animated GIF, or a WebM video with the beeps,
// wherever the user says (see SharedRun for its times); refused where the program was built
// without the writer's libraries.
// The files of --final, --gif and --video are the user's own, but only plain files (a FIFO, a
// socket or a device is refused at once), and never one of the run's snapshots or each other.
// -h, --help and -V, --version: the options, or the version, on standard output; nothing played.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
#include "screen/machine.hpp"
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

// The run as a shared GIF or video shows it: each new screen a poll shows, at the time the
// run has come to. The intro's looks are its frames, a beat each (picturesPerSecond); at a
// prompt time stands still but for the player's pause before each key line and before the
// break that ends a script (ScriptPace's: the script's wait, or half a second where it has
// none). The last screen stays finalSeconds.
class SharedRun {
public:
    static constexpr std::chrono::milliseconds usualPause{500};
    static constexpr double finalSeconds = 3;

    std::vector<std::function<bool(const Frame&, double)>> frameSinks;
    std::vector<std::function<bool(double)>> beepSinks;

    bool Wanted() const { return !frameSinks.empty(); }
    double Seconds() const {
        return static_cast<double>(introPolls_) / picturesPerSecond +
               std::chrono::duration<double>(paused_).count();
    }
    void Show(const Frame& frame) {
        if (frame.version == shownVersion_ && shownAny_) return;
        shownVersion_ = frame.version;
        shownAny_ = true;
        // A writer that failed tells why when it is finished.
        for (const auto& sink : frameSinks) sink(frame, Seconds());
    }
    void Beep() {
        for (const auto& sink : beepSinks) sink(Seconds());
    }
    // After a poll at `frame`: `handed` when it handed the game a key line or the closing
    // break, `pause` the player's pause before it.
    void Polled(const Frame& frame, bool handed, std::chrono::milliseconds pause) {
        if (frame.mode == ScreenMode::Title) ++introPolls_;
        if (handed) paused_ += pause;
    }

private:
    long long introPolls_ = 0;
    std::chrono::milliseconds paused_{0};
    std::uint64_t shownVersion_ = 0;
    bool shownAny_ = false;
};

// The headless host, with a look at the screen just before the common end puts the start-up
// display back: the stop texts are on it then. A shared run sees every poll and beep.
class ReplayHost : public HeadlessHost {
public:
    std::function<void()> beforeRestore;
    SharedRun* shared = nullptr;
    const replay::ScriptPace* pace = nullptr;

    void Poll(const Frame& frame, KeyboardState& keyboard) override {
        if (!shared || !pace) return HeadlessHost::Poll(frame, keyboard);
        shared->Show(frame);
        const std::chrono::milliseconds pause = pace->PauseBeforeLook(frame);
        const std::int64_t handed = pace->Handed();
        HeadlessHost::Poll(frame, keyboard);
        shared->Polled(frame, pace->Handed() != handed, pause);
    }
    void Beep() override {
        HeadlessHost::Beep();
        if (shared) shared->Beep();
    }
    void RestoreStartMode() override {
        if (beforeRestore) beforeRestore();
        HeadlessHost::RestoreStartMode();
    }
};

constexpr const char* usageLine =
    "usage: pelvorin-replay SCRIPT [--final FILE] [--snap-dir DIR] [--beeps] [--gif FILE] [--video FILE]\n";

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
        "  --gif FILE      write the whole run as an animated GIF\n"
        "  --video FILE    write the whole run as a WebM video, with the beeps\n"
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

// The shared run's writers, where the build has them.
#if defined(PELVORIN_GIF) || defined(PELVORIN_VIDEO)
// A writer's own message, which may hold the path or a library's words: escaped like any other.
void ComplainOf(const std::string& option, const std::string& error) {
    Complain(option + ": " + Printable(error, longestShownName));
}

// The output file at `path` opened for writing and emptied; -1 and the message otherwise.
int OpenOutput(const std::string& path, std::string& message) {
    std::string why;
    const int fd = replay::OpenRegularFile(path, O_WRONLY | O_CREAT | O_TRUNC, why);
    if (fd < 0) message = "cannot write " + replay::ShownPath(path) + " (" + why + ")";
    return fd;
}

// The writer finished at `seconds`; false, said on standard error, where it could not be written.
template <typename Writer>
bool FinishWriter(const std::string& option, std::optional<Writer>& writer, double seconds) {
    std::string error;
    if (!writer || writer->Finish(seconds, &error)) return true;
    ComplainOf(option, error);
    return false;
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
    std::string scriptPath, finalPath, snapDir = ".", gifPath, videoPath;
    bool countBeeps = false;
    std::vector<std::string> given;  // each option at most once: which one was meant is not guessed
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool valued =
            argument == "--final" || argument == "--snap-dir" || argument == "--gif" || argument == "--video";
        if (valued && (i + 1 == argc || argv[i + 1][0] == '\0')) return Usage();
        if (valued || argument == "--beeps") {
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
        else if (argument == "--beeps")
            countBeeps = true;
        else if (scriptPath.empty() && !argument.empty() && !argument.starts_with("--"))
            scriptPath = argument;
        else
            return Usage();
    }
    if (scriptPath.empty()) return Usage();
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
    // The files are made before the game starts, so that one that cannot be written is told at once.
#ifdef PELVORIN_GIF
    std::optional<GifWriter> gif;
    if (!gifPath.empty()) {
        std::string error;
        const int fd = OpenOutput(gifPath, error);
        if (fd >= 0 && !(gif = GifWriter::Open(fd, &error))) error = Printable(error, longestShownName);
        if (!gif) {
            Complain("--gif: " + error);
            return 1;
        }
        shared.frameSinks.emplace_back(
            [&](const Frame& frame, double at) { return gif->AddFrame(frame, at); });
    }
#endif
#ifdef PELVORIN_VIDEO
    std::optional<VideoWriter> video;
    if (!videoPath.empty()) {
        // Made here, a plain file, before the writer opens it by its name: a name with a folder
        // in front, which no library reads as a protocol ("pipe:1", "http://...").
        std::string error;
        const int fd = OpenOutput(videoPath, error);
        if (fd >= 0) close(fd);
        const std::string videoFile = videoPath.starts_with('/') ? videoPath : "./" + videoPath;
        if (fd >= 0 && !(video = VideoWriter::Open(videoFile, &error)))
            error = Printable(error, longestShownName);
        if (!video) {
            Complain("--video: " + error);
            return 1;
        }
        shared.frameSinks.emplace_back(
            [&](const Frame& frame, double at) { return video->AddFrame(frame, at); });
        shared.beepSinks.emplace_back([&](double at) { return video->AddBeep(at); });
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
            shared.Show(last);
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
    const double end = shared.Seconds() + SharedRun::finalSeconds;
#ifdef PELVORIN_GIF
    snapsWritten = FinishWriter("--gif", gif, end) && snapsWritten;
#endif
#ifdef PELVORIN_VIDEO
    snapsWritten = FinishWriter("--video", video, end) && snapsWritten;
#endif
    (void)end;
    if (!snapsWritten) return 1;
    return status;
}
