// The game in its window.
#include <cstdio>

#include "game/game.hpp"
#include "game/options.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "screen/console.hpp"

int main(int argc, char* argv[]) {
    const auto parsed = pelvorin::ParseOptions(argc, argv);
    if (const auto* error = std::get_if<pelvorin::OptionError>(&parsed)) {
        std::fprintf(stderr, "pelvorin: %s\n", error->message.c_str());
        return pelvorin::badCommandLineStatus;
    }
    const pelvorin::Options& options = std::get<pelvorin::Options>(parsed);
    if (options.help || options.version) {
        std::fputs((options.help ? pelvorin::HelpText() : pelvorin::VersionText()).c_str(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    pelvorin::SdlHost host;
    if (auto failure = host.Start()) {
        std::fprintf(stderr, "pelvorin: %s\n", failure->c_str());
        return 1;
    }
    pelvorin::Console console(host);
    return pelvorin::RunWithStops(console, pelvorin::PlayGame);
}
