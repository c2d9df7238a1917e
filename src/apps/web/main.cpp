// The game in a web page.
#include "game/game.hpp"
#include "platform/web/web_host.hpp"
#include "screen/console.hpp"
#include "screen/stops.hpp"

int main() {
    pelvorin::WebHost host;
    pelvorin::Console console(host);
    return pelvorin::RunWithStops(console, pelvorin::PlayGame);
}
