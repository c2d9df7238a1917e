// The game in a web page: a game the page records as it is played, or a recording the page
// was given, played as a demo.
#include <emscripten.h>

#include <optional>
#include <string>

#include "game/game.hpp"
#include "platform/demo/demo.hpp"
#include "platform/web/web_host.hpp"
#include "replay/recorder.hpp"
#include "replay/script.hpp"
#include "screen/console.hpp"
#include "screen/stops.hpp"

namespace {

// The page's side, in page.js: Module.page.
// The length in bytes of the demo's script as UTF-8; -1 for a game to play, not a demo.
EM_JS(int, PageDemoLength, (), { return Module.page.demo == null ? -1 : lengthBytesUTF8(Module.page.demo); });
EM_JS(void, PageDemoInto, (char* buffer, int size), { stringToUTF8(Module.page.demo, buffer, size); });
EM_JS(void, PageRefused, (const char* why), { Module.page.refused(UTF8ToString(why)); });
EM_JS(void, PageRecorded, (const char* line, int length),
      { Module.page.recorded(UTF8ToString(line, length)); });

std::optional<std::string> DemoScript() {
    const int length = PageDemoLength();
    if (length < 0) return std::nullopt;
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    PageDemoInto(text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

}  // namespace

int main() {
    pelvorin::WebHost host;
    std::optional<pelvorin::replay::Script> script;
    std::optional<pelvorin::replay::DemoPlayer> player;
    std::optional<pelvorin::replay::Recorder> recorder;
    if (const std::optional<std::string> text = DemoScript()) {
        script = pelvorin::replay::ParseScript(*text);
        if (!script->error.empty()) {
            PageRefused(script->error.c_str());
            host.RestoreStartMode();
            return 0;
        }
        player.emplace(host, *script);
    } else {
        // What the page saves or links to: the same lines pelvorin --record writes.
        const auto record = [](std::string_view line) {
            PageRecorded(line.data(), static_cast<int>(line.size()));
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
