// The game in a web page: a game the page records as it is played, or a recording the page
// was given, played as a demo.
#include <optional>
#include <string>

#include "game/game.hpp"
#include "platform/demo/demo.hpp"
#include "platform/web/page_game.hpp"
#include "platform/web/web_host.hpp"
#include "replay/recorder.hpp"
#include "replay/script.hpp"
#include "screen/console.hpp"
#include "screen/stops.hpp"

int main() {
    pelvorin::WebHost host;
    std::optional<pelvorin::replay::Script> script;
    std::optional<pelvorin::replay::DemoPlayer> player;
    std::optional<pelvorin::replay::Recorder> recorder;
    if (const std::optional<std::string> text = pelvorin::DemoFromPage()) {
        script = pelvorin::replay::ParseScript(*text);
        if (!script->error.empty()) {
            pelvorin::TellPageRefused(script->error);
            host.RestoreStartMode();
            return 0;
        }
        player.emplace(host, *script);
    } else {
        // What the page saves or links to: the same lines pelvorin --record writes.
        const auto record = [](std::string_view line) {
            pelvorin::TellPageRecorded(line);
            return true;
        };
        record("# " + pelvorin::replay::RecordingHeader(std::string("pelvorin ") + PELVORIN_VERSION));
        recorder.emplace(host, record);
    }
    pelvorin::Device& device = recorder ? static_cast<pelvorin::Device&>(*recorder)
                               : player ? static_cast<pelvorin::Device&>(*player)
                                        : host;
    pelvorin::Console console(device);
    if (player) player->ShowAtTheEnd(console.display);
    return pelvorin::RunWithStops(console, pelvorin::PlayGame);
}
