#include "platform/web/page_game.hpp"

#include <emscripten.h>

#include <cstddef>

namespace pelvorin {
namespace {

// The page's side, in page.js: Module.page.
// The length of the demo's script, its bytes as the file or the link held them (a Uint8Array);
// -1 for a game to play, not a demo.
EM_JS(int, PageDemoLength, (), { return Module.page.demo == null ? -1 : Module.page.demo.length; });
EM_JS(void, PageDemoInto, (char* buffer), { HEAPU8.set(Module.page.demo, buffer); });
EM_JS(void, PageRefused, (const char* why), { Module.page.refused(UTF8ToString(why)); });
EM_JS(void, PageRecorded, (const char* line, int length),
      { Module.page.recorded(UTF8ToString(line, length)); });

}  // namespace

std::optional<std::string> DemoFromPage() {
    const int length = PageDemoLength();
    if (length < 0) return std::nullopt;
    std::string text(static_cast<std::size_t>(length), '\0');
    if (length > 0) PageDemoInto(text.data());
    return text;
}

void TellPageRefused(const std::string& why) {
    PageRefused(why.c_str());
}

void TellPageRecorded(std::string_view line) {
    PageRecorded(line.data(), static_cast<int>(line.size()));
}

}  // namespace pelvorin
