// The game in its window.
#include <cstdio>
#include <cstdlib>

#include "game/game.hpp"
#include "game/options.hpp"
#include "game/settings.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "screen/console.hpp"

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
    if (read.complaint) Complain(*read.complaint);

    pelvorin::SdlHost host(PlanOf(read.settings, options));
    if (auto failure = host.Start()) {
        Complain(*failure);
        return 1;
    }
    pelvorin::Console console(host);
    const int status = pelvorin::RunWithStops(console, pelvorin::PlayGame);
    const pelvorin::Settings remembered = Remembered(read.settings, host.Left());
    if (file && remembered != read.settings)
        if (auto failure = pelvorin::SaveSettings(*file, remembered)) Complain(*failure);
    return status;
}
