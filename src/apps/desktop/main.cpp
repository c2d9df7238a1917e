// The game in its window.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "apps/desktop/options.hpp"
#include "apps/desktop/recording_file.hpp"
#include "apps/desktop/screenshot.hpp"
#include "apps/desktop/settings.hpp"
#include "game/game.hpp"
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
    // Each line reaches the file as it is written: a game that ends any way at all leaves its
    // recording up to there. One the disk cannot take ends the recording, which is said once
    // (the recorder writes nothing after a line that failed), and the game plays on.
    const auto writeLine = [&](std::string_view line) {
        if (recordingFile->WriteLine(line)) return true;
        Complain(recordingFile->Fault());
        host.ShowNote(recordingFile->Note(), recordingNoteShown);
        return false;
    };
    std::optional<pelvorin::replay::Recorder> recorder;
    if (recordingFile) {
        if (auto failure = recordingFile->Begin()) {
            Complain(*failure);
            return 1;
        }
        if (writeLine("# " + pelvorin::replay::RecordingHeader(pelvorin::VersionText())))
            recorder.emplace(host, writeLine);
    }
    std::optional<pelvorin::replay::DemoPlayer> player;
    if (options.play) player.emplace(host, demo, pelvorin::replay::DemoPlayer::keyInterval, options.speed);
    pelvorin::Device& device = recorder ? static_cast<pelvorin::Device&>(*recorder)
                               : player ? static_cast<pelvorin::Device&>(*player)
                                        : host;
    pelvorin::Console console(device);
    if (player) player->ShowAtTheEnd(console.display);
    const int status = pelvorin::RunWithStops(console, pelvorin::PlayGame);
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
