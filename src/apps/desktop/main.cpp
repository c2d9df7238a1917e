// The game in its window.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "apps/desktop/options.hpp"
#include "apps/desktop/screenshot.hpp"
#include "apps/desktop/settings.hpp"
#include "game/game.hpp"
#include "platform/demo/demo.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "platform/window/screenshot_path.hpp"
#include "replay/recorder.hpp"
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
    Say(path->string());
    return "saved " + pelvorin::HomeShortened(*path, home);
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The file --record names. It is looked at before the window opens, so that one that cannot be
// written is refused at once, but emptied or made only once the game has its window: a game
// that cannot start leaves an older recording as it was.
class RecordingFile {
public:
    explicit RecordingFile(std::string name) : name_(std::move(name)) {}
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;
    ~RecordingFile() {
        if (fd_ >= 0) close(fd_);
    }

    // Why the file cannot be written, without changing it; nothing when it can. A file that is
    // there is opened for writing, and stays open for Begin; a new one needs a folder that
    // takes it.
    std::optional<std::string> Check() {
        fd_ = open(name_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd_ >= 0) return std::nullopt;
        if (errno != ENOENT) return Failure();
        std::string folder = std::filesystem::path(name_).parent_path().string();
        if (folder.empty()) folder = ".";
        if (access(folder.c_str(), W_OK | X_OK) != 0) return Failure();
        return std::nullopt;
    }

    // The file emptied, or made, for the recording to begin; nullptr where that cannot be done
    // after all (Failure says why).
    File Begin() {
        if (fd_ < 0) {
            fd_ = open(name_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
            if (fd_ < 0) return nullptr;
        } else if (struct stat status{}; fstat(fd_, &status) == 0 && S_ISREG(status.st_mode)) {
            // Only a plain file is emptied: a pipe or a terminal is written to as it is.
            if (ftruncate(fd_, 0) != 0) return nullptr;
        }
        File file(fdopen(fd_, "w"));
        if (file) fd_ = -1;  // closed with the file from now on
        return file;
    }

    // What went wrong, from errno, in one line.
    std::string Failure() const {
        return "cannot write the recording " + pelvorin::Printable(name_, pelvorin::longestShownName) + ": " +
               std::strerror(errno);
    }

private:
    std::string name_;
    int fd_ = -1;
};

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

    // Both files are settled before any window opens.
    pelvorin::replay::Script demo;
    if (options.play) {
        demo = pelvorin::replay::LoadScript(*options.play);
        if (!demo.error.empty()) {
            Complain(demo.error);
            return pelvorin::badCommandLineStatus;
        }
    }
    std::optional<RecordingFile> recordingFile;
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
    // Each line reaches the file as it is written: a game that ends any way at all leaves
    // its recording up to there.
    File recording;
    bool recordingWritten = true;
    const auto writeLine = [&](std::string_view line) {
        const bool written =
            // Written by its length, which no int has to hold: a line of any length, whole.
            std::fwrite(line.data(), 1, line.size(), recording.get()) == line.size() &&
            std::fputc('\n', recording.get()) != EOF && std::fflush(recording.get()) == 0;
        if (!written && recordingWritten) Complain(recordingFile->Failure());
        recordingWritten = recordingWritten && written;
        return written;
    };
    if (recordingFile) {
        recording = recordingFile->Begin();
        if (!recording) {
            Complain(recordingFile->Failure());
            return 1;
        }
        if (!writeLine("# " + pelvorin::replay::RecordingHeader(pelvorin::VersionText()))) return 1;
    }
    std::optional<pelvorin::replay::Recorder> recorder;
    if (recording) recorder.emplace(host, writeLine);
    std::optional<pelvorin::replay::DemoPlayer> player;
    if (options.play) player.emplace(host, demo, pelvorin::replay::DemoPlayer::keyInterval, options.speed);
    pelvorin::Device& device = recorder ? static_cast<pelvorin::Device&>(*recorder)
                               : player ? static_cast<pelvorin::Device&>(*player)
                                        : host;
    pelvorin::Console console(device);
    if (player) player->ShowAtTheEnd(console.display);
    const int status = pelvorin::RunWithStops(console, pelvorin::PlayGame);
    const pelvorin::Settings remembered = Remembered(read.settings, host.Left());
    if (remembered != read.settings) {
        if (!file)
            Complain("the settings are not kept: HOME is not set, nor XDG_CONFIG_HOME to an absolute folder");
        else if (auto failure = pelvorin::SaveSettings(*file, remembered))
            Complain(*failure);
    }
    return status;
}
