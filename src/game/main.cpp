// The game in its window.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>

#include "game/game.hpp"
#include "game/options.hpp"
#include "game/settings.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "replay/demo.hpp"
#include "replay/feed.hpp"
#include "replay/recorder.hpp"
#include "screen/console.hpp"
#include "screen/stops.hpp"

namespace {

void Complain(const std::string& line) {
    std::fprintf(stderr, "pelvorin: %s\n", line.c_str());
}

// The remembered settings, then the command line over them.
pelvorin::WindowPlan PlanOf(const pelvorin::Settings& settings, const pelvorin::Options& options) {
    pelvorin::WindowPlan plan;
    // An option left out is empty here, so the saved choice stands; one that was given wins even
    // when it is false.
    plan.fullscreen = options.fullscreen.value_or(settings.fullscreen);
    plan.scale = options.scale;
    // A size counts only with both sides above 0, the same test FormatSettings makes before
    // writing one; otherwise plan.size keeps its default.
    if (settings.width > 0 && settings.height > 0)
        plan.size = pelvorin::WindowSize{settings.width, settings.height};
    plan.x = settings.x;
    plan.y = settings.y;
    plan.sound = options.sound;
    return plan;
}

// What the player changed in this game is remembered; what the command line asked for is not.
pelvorin::Settings Remembered(pelvorin::Settings settings, const pelvorin::WindowLeft& left) {
    // With "no" saved and fullscreen asked for on the command line, a game where the mode was not
    // switched still gives back "no".
    if (left.fullscreenSwitched) settings.fullscreen = left.fullscreen;
    if (left.resized) {
        settings.width = left.resized->width;
        settings.height = left.resized->height;
    }
    return settings;
}

// The recording's first line: which game and when, for whoever reads it with a bug report.
std::string RecordingHeader() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
    std::string version = pelvorin::VersionText();
    // writeLine ends each line itself, so a newline kept here would split the header and leave its
    // second half on a line without the "#".
    if (!version.empty() && version.back() == '\n') version.pop_back();
    return version + ", recorded " + date + "; play it back with pelvorin-replay or pelvorin --play";
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

int main(int argc, char* argv[]) {
    const auto parsed = pelvorin::ParseOptions(argc, argv);
    if (const auto* error = std::get_if<pelvorin::OptionError>(&parsed)) {
        Complain(error->message);
        return pelvorin::badCommandLineStatus;
    }
    const pelvorin::Options& options = std::get<pelvorin::Options>(parsed);
    // Help wins when both are asked for. The flush lets a failed write to stdout show in the exit
    // status.
    if (options.help || options.version) {
        std::fputs((options.help ? pelvorin::HelpText() : pelvorin::VersionText()).c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    const auto file = pelvorin::SettingsFile(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    pelvorin::ReadSettings read;
    if (file) read = pelvorin::LoadSettings(*file);
    // A complaint does not stop the game: after a bad line, the good ones already in read.settings
    // still apply.
    if (read.complaint) Complain(*read.complaint);

    // Both files are settled before any window opens.
    pelvorin::replay::Script demo;
    if (options.play) {
        demo = pelvorin::replay::LoadScript(*options.play);
        if (!demo.error.empty()) {
            Complain(demo.error);
            return pelvorin::badCommandLineStatus;
        }
    }
    // Each line reaches the file as it is written: a game that ends any way at all leaves
    // its recording up to there.
    File recording;
    bool recordingWritten = true;
    // Needs recording to be open. A string_view need not end in a null, hence the length given to
    // %.*s. recordingWritten turns false at the first failure, so later ones still return false
    // but print no further message.
    const auto writeLine = [&](std::string_view line) {
        const bool written =
            std::fprintf(recording.get(), "%.*s\n", static_cast<int>(line.size()), line.data()) >= 0 &&
            std::fflush(recording.get()) == 0;
        if (!written && recordingWritten)
            Complain("cannot write the recording " + *options.record + ": " + std::strerror(errno));
        recordingWritten = recordingWritten && written;
        return written;
    };
    if (options.record) {
        recording.reset(std::fopen(options.record->c_str(), "w"));
        if (!recording) {
            Complain("cannot write the recording " + *options.record + ": " + std::strerror(errno));
            return 1;
        }
        if (!writeLine("# " + RecordingHeader())) return 1;
    }

    pelvorin::SdlHost host(PlanOf(read.settings, options));
    if (auto failure = host.Start()) {
        Complain(*failure);
        return 1;
    }
    // Declared after recording and host, so it is destroyed before the file is closed and the host
    // goes.
    std::optional<pelvorin::replay::Recorder> recorder;
    if (recording) recorder.emplace(host, writeLine);
    std::optional<pelvorin::replay::DemoPlayer> player;
    if (options.play) player.emplace(host, demo);
    // The conditional operator needs one common type, hence the casts to Device&. The console gets
    // just this one device: the recorder if there is one, else the player, else the host itself.
    pelvorin::Device& device = recorder ? static_cast<pelvorin::Device&>(*recorder)
                               : player ? static_cast<pelvorin::Device&>(*player)
                                        : host;
    pelvorin::Console console(device);
    if (player) player->ShowAtTheEnd(console.display);
    const int status = pelvorin::RunWithStops(console, pelvorin::PlayGame);
    // Asked once the game has stopped and while the host still exists, so changes made up to the
    // end count.
    const pelvorin::Settings remembered = Remembered(read.settings, host.Left());
    // Settings that did not change are not written again, and a failed save is reported without
    // touching the exit status.
    if (file && remembered != read.settings)
        if (auto failure = pelvorin::SaveSettings(*file, remembered)) Complain(*failure);
    return status;
}
