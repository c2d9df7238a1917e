// The game in its window.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "apps/desktop/kept_games.hpp"
#include "apps/desktop/options.hpp"
#include "apps/desktop/recording_file.hpp"
#include "apps/desktop/screenshot.hpp"
#include "apps/desktop/settings.hpp"
#include "game/game.hpp"
#include "platform/demo/continued.hpp"
#include "platform/demo/demo.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "platform/window/screenshot_path.hpp"
#include "replay/recorder.hpp"
#include "replay/regular_file.hpp"
#include "replay/script_file.hpp"
#include "screen/codepage.hpp"
#include "screen/console.hpp"
#include "screen/stops.hpp"

namespace {

void Complain(const std::string& line) {
    std::fprintf(stderr, "pelvorin: %s\n", line.c_str());
}

// The remembered settings, then the command line over them.
pelvorin::WindowPlan PlanOf(const pelvorin::Settings& settings, const pelvorin::Options& options) {
    pelvorin::WindowPlan plan;
    plan.fullscreen = options.fullscreen.value_or(settings.fullscreen);
    plan.scale = options.scale;
    if (settings.width > 0 && settings.height > 0)
        plan.size = pelvorin::WindowSize{settings.width, settings.height};
    plan.x = settings.x;
    plan.y = settings.y;
    plan.sound = options.sound;
    plan.style.filter = options.filter.value_or(settings.filter);
    plan.style.wholeSizes = options.wholeSizes || settings.wholeSizes;
    return plan;
}

// What the player changed in this game is remembered; what the command line asked for is not.
pelvorin::Settings Remembered(pelvorin::Settings settings, const pelvorin::WindowLeft& left) {
    if (left.fullscreenSwitched) settings.fullscreen = left.fullscreen;
    if (left.resized) {
        settings.width = left.resized->width;
        settings.height = left.resized->height;
    }
    return settings;
}

// A line on standard output, which nobody may be reading any more (a pipe whose reader has
// gone): lost then, without the signal that would end the game.
void Say(const std::string& line) {
    sigset_t brokenPipe, before;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &brokenPipe, &before);
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
    // The write's signal is this thread's, held back: taken here, unseen.
    const timespec now{};
    while (sigtimedwait(&brokenPipe, nullptr, &now) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// The window's screenshot key: the screen into the player's pictures folder, its path on
// standard output; what became of it, for the window's title.
std::string TakeScreenshot(const pelvorin::Frame& frame) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const char* home = std::getenv("HOME");
    std::string error;
    const auto path = pelvorin::SaveScreenshot(
        frame, pelvorin::PicturesFolder(std::getenv("XDG_CONFIG_HOME"), home), local, &error);
    if (!path) {
        Complain(error);
        return error;
    }
    // The folder comes from the player's user-dirs.dirs: outside text, shown as any name is.
    Say(pelvorin::Printable(path->string(), pelvorin::longestShownName));
    return "saved " + pelvorin::Printable(pelvorin::HomeShortened(*path, home), pelvorin::longestShownName);
}

// A recording that stopped is told in the title for longer than a screenshot: a game played
// on may be a game the player thinks is being kept.
constexpr std::chrono::seconds recordingNoteShown{10};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The file a game is kept in: each line reaches it as it is written, so that a game that ends
// any way at all leaves its recording up to there. A line the disk cannot take (it is full,
// say) ends it, cut back to its last whole line so that it still plays, said once.
struct LineFile {
    File file;
    std::string name;
    long long whole = 0;  // the bytes of the lines written whole
    bool written = true;

    bool Write(std::string_view line) {
        if (!written) return false;
        // Past the stream's buffer, which has nothing in it: what failed is never written later.
        const std::string bytes = std::string(line) + "\n";
        const int fd = fileno(file.get());
        for (std::size_t done = 0; written && done < bytes.size();) {
            const ssize_t step = write(fd, bytes.data() + done, bytes.size() - done);
            if (step < 0 && errno == EINTR) continue;
            if (step <= 0) {
                if (step == 0) errno = EIO;
                written = false;
            } else {
                done += static_cast<std::size_t>(step);
            }
        }
        if (written) {
            whole += static_cast<long long>(bytes.size());
            return true;
        }
        Complain("cannot keep the rest of the game in " + name + ": " + std::strerror(errno));
        const int cut = ftruncate(fd, static_cast<off_t>(whole));
        (void)cut;
        return false;
    }
};

std::string Shown(const std::filesystem::path& path) {
    return pelvorin::Printable(path.string(), pelvorin::longestShownName);
}

// The kept game to play on, read, and cut before the press that stopped it; why it cannot be,
// in one line.
struct GameToContinue {
    std::filesystem::path path;
    std::string text;
    pelvorin::replay::KeptGame kept;
    // Open for writing, and held for this game alone; none, with why, where it cannot be.
    File file;
    int cannotWrite = 0;
};
std::variant<GameToContinue, std::string> FindGameToContinue(
    const pelvorin::Options& options, const std::optional<std::filesystem::path>& folder) {
    GameToContinue game;
    if (options.continueFile) {
        game.path = *options.continueFile;
    } else {
        if (!folder)
            return std::string(
                "no game is kept to continue: HOME is not set, nor XDG_STATE_HOME to an absolute folder");
        const std::vector<std::filesystem::path> games = pelvorin::KeptGames(*folder);
        if (games.empty()) return "no game is kept in " + Shown(*folder) + " to continue";
        game.path = games.front();
    }
    const pelvorin::replay::Script script = pelvorin::replay::LoadScript(game.path, &game.text);
    if (!script.error.empty()) return script.error;
    if (auto why = pelvorin::replay::NotRecordedBy(game.text, pelvorin::VersionText()))
        return pelvorin::replay::ShownPath(game.path.string()) + ": " + *why;
    // Two games appending to one file would be neither: a game kept is held while it is played.
    const int fd = open(game.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        close(fd);
        return pelvorin::replay::ShownPath(game.path.string()) +
               ": it is being played now, by another pelvorin";
    }
    game.cannotWrite = errno;
    if (fd >= 0 && !(game.file = File(fdopen(fd, "w")))) {
        game.cannotWrite = errno;
        close(fd);
    }
    game.kept = pelvorin::replay::PrepareToContinue(script, pelvorin::PlayGame);
    if (!game.kept.error.empty())
        return pelvorin::replay::ShownPath(game.path.string()) + ": " + game.kept.error;
    return game;
}

// The kept game's file, cut as `game` keeps it and open for more lines; nullptr, said once,
// where it cannot be: the game then plays on without it.
File GoOnWriting(GameToContinue& game) {
    const auto cannot = [&](int error) {
        Complain("cannot go on keeping the game in " + Shown(game.path) + ": " + std::strerror(error));
        return File{};
    };
    File file = std::move(game.file);
    if (!file) return cannot(game.cannotWrite);
    const int fd = fileno(file.get());
    // The lines it keeps stay as they are; the closing keys make way for what comes next.
    const std::string text = pelvorin::replay::KeptText(game.text, game.kept);
    const std::size_t same = static_cast<std::size_t>(
        std::mismatch(text.begin(), text.end(), game.text.begin(), game.text.end()).first - text.begin());
    const std::string rest = text.substr(same);
    if (ftruncate(fd, static_cast<off_t>(same)) != 0 ||
        std::fseek(file.get(), static_cast<long>(same), SEEK_SET) != 0 ||
        std::fwrite(rest.data(), 1, rest.size(), file.get()) != rest.size() || std::fflush(file.get()) != 0)
        return cannot(errno);
    return file;
}

}  // namespace

int main(int argc, char* argv[]) {
    const auto parsed = pelvorin::ParseOptions(argc, argv);
    if (const auto* error = std::get_if<pelvorin::OptionError>(&parsed)) {
        Complain(error->message);
        return pelvorin::badCommandLineStatus;
    }
    const pelvorin::Options& options = std::get<pelvorin::Options>(parsed);
    if (options.help || options.version) {
        std::fputs((options.help ? pelvorin::HelpText() : pelvorin::VersionText()).c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    const auto file = pelvorin::SettingsFile(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    pelvorin::ReadSettings read;
    if (file) read = pelvorin::LoadSettings(*file);
    for (const std::string& complaint : read.complaints) Complain(complaint);
    const auto keptGames = pelvorin::KeptGamesFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME"));

    // The files are settled before any window opens.
    pelvorin::replay::Script demo;
    if (options.play) {
        demo = pelvorin::replay::LoadScript(*options.play);
        if (!demo.error.empty()) {
            Complain(demo.error);
            return pelvorin::badCommandLineStatus;
        }
    }
    std::optional<GameToContinue> continued;
    if (options.continueGame) {
        auto found = FindGameToContinue(options, keptGames);
        if (const auto* why = std::get_if<std::string>(&found)) {
            Complain(*why);
            return pelvorin::badCommandLineStatus;
        }
        continued = std::move(std::get<GameToContinue>(found));
    }
    std::optional<pelvorin::RecordingFile> recordingFile;
    if (options.record) {
        recordingFile.emplace(*options.record);
        if (auto failure = recordingFile->Check()) {
            Complain(*failure);
            return 1;
        }
    }

    pelvorin::SdlHost host(PlanOf(read.settings, options));
    host.TakeScreenshotsWith(TakeScreenshot);
    if (auto failure = host.Start()) {
        Complain(*failure);
        return 1;
    }
    // The game is kept, and written where --record says, line by line.
    std::vector<LineFile> files;
    std::optional<std::filesystem::path> playing;
    const std::string header = "# " + pelvorin::replay::RecordingHeader(pelvorin::VersionText());
    if (continued) {
        if (File kept = GoOnWriting(*continued)) {
            const auto bytes =
                static_cast<long long>(pelvorin::replay::KeptText(continued->text, continued->kept).size());
            files.push_back({std::move(kept), Shown(continued->path), bytes});
        }
        playing = continued->path;
    } else if (!options.play && keptGames && read.settings.keepGames > 0) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        pelvorin::NewKeptGame game = pelvorin::StartKeptGame(*keptGames, local);
        if (game.fd < 0) {
            Complain(game.error);
        } else if (File kept{fdopen(game.fd, "w")}; !kept) {
            close(game.fd);
        } else {
            files.push_back({std::move(kept), Shown(game.path)});
            files.back().Write(header);
            playing = game.path;
        }
    }
    if (!options.play && !continued && !keptGames && read.settings.keepGames > 0)
        Complain("this game is not kept: HOME is not set, nor XDG_STATE_HOME to an absolute folder");
    if (!options.play && keptGames)
        if (auto failure = pelvorin::RemoveOlderKeptGames(*keptGames, read.settings.keepGames, playing))
            Complain(*failure);
    bool recordingWritten = false;
    if (recordingFile) {
        if (auto failure = recordingFile->Begin()) {
            Complain(*failure);
            return 1;
        }
        recordingWritten = true;
    }
    // Each line reaches the files as it is written: a game that ends any way at all leaves its
    // recording up to there. One the disk cannot take ends that file, cut back to its last whole
    // line, which is said once, and the game plays on.
    const auto writeLine = [&](std::string_view line) {
        bool any = false;
        for (LineFile& lines : files) any = lines.Write(line) || any;
        if (recordingWritten && !(recordingWritten = recordingFile->WriteLine(line))) {
            Complain(recordingFile->Fault());
            host.ShowNote(recordingFile->Note(), recordingNoteShown);
        }
        return any || recordingWritten;
    };
    if (recordingFile && !recordingFile->WriteLine(header)) {
        Complain(recordingFile->Fault());
        return 1;
    }
    std::optional<pelvorin::replay::Recorder> recorder;
    const auto makeRecorder = [&](const pelvorin::replay::RecordedSoFar& written) -> pelvorin::Device& {
        if (files.empty() && !recordingWritten) return host;
        recorder.emplace(host, writeLine, std::chrono::steady_clock::now, written);
        recorder->TellLimitsTo([&](const std::string& what) {
            Complain(what);
            host.ShowNote(what, recordingNoteShown);
        });
        return *recorder;
    };
    std::optional<pelvorin::replay::ContinuedGame> continuedGame;
    std::optional<pelvorin::replay::DemoPlayer> player;
    pelvorin::Device* device = &host;
    if (continued) {
        const std::size_t bytes = pelvorin::replay::KeptText(continued->text, continued->kept).size();
        continuedGame.emplace(continued->kept.script, [&, bytes]() -> pelvorin::Device& {
            return makeRecorder(pelvorin::replay::RecordedIn(continued->kept.script, bytes));
        });
        device = &*continuedGame;
    } else if (options.play) {
        player.emplace(host, demo, pelvorin::replay::DemoPlayer::keyInterval, options.speed);
        device = &*player;
    } else {
        device = &makeRecorder({.bytes = header.size() + 1});
    }
    pelvorin::Console console(*device);
    if (player) player->ShowAtTheEnd(console.display);
    const int status = pelvorin::RunWithStops(console, pelvorin::PlayGame);
    if (continuedGame && !continuedGame->Live()) {
        // Not seen to happen: the cut recording plays to its end by the way it was cut.
        Complain(pelvorin::replay::ShownPath(continued->path.string()) +
                 ": it does not replay: the game in it stops before its end");
        return pelvorin::badCommandLineStatus;
    }
    const pelvorin::Settings remembered = Remembered(read.settings, host.Left());
    // A file that could not be read whole has been said of already, and is left as it is.
    if (remembered != read.settings && read.mayRewrite) {
        if (!file)
            Complain("the settings are not kept: HOME is not set, nor XDG_CONFIG_HOME to an absolute folder");
        else if (auto failure = pelvorin::SaveSettings(*file, remembered, read.settings))
            Complain(*failure);
    }
    return status;
}
