// The game in its window.
#include <cstdio>

#include "game/game.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "screen/console.hpp"

int main() {
    pelvorin::SdlHost host;
    if (auto failure = host.Start()) {
        std::fprintf(stderr, "pelvorin: %s\n", failure->c_str());
        return 1;
    }
    pelvorin::Console console(host);
    return pelvorin::RunWithStops(console, pelvorin::PlayGame);
}
