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
// The kept game's recording, a string the page kept: its length in bytes as UTF-8, -1 for none.
EM_JS(int, PageKeptLength, (), { return Module.page.kept == null ? -1 : lengthBytesUTF8(Module.page.kept); });
EM_JS(void, PageKeptInto, (char* buffer, int size), { stringToUTF8(Module.page.kept, buffer, size); });
EM_JS(void, PageDropped, (const char* why), { Module.page.dropped(UTF8ToString(why)); });
EM_JS(void, PageContinued, (const char* text, int length),
      { Module.page.continued(UTF8ToString(text, length)); });
EM_JS(void, PageLimit, (const char* what), { Module.page.limit(UTF8ToString(what)); });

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

std::optional<std::string> KeptGameFromPage() {
    const int length = PageKeptLength();
    if (length < 0) return std::nullopt;
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    PageKeptInto(text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

void TellPageDropped(const std::string& why) {
    PageDropped(why.c_str());
}

void TellPageContinued(std::string_view recording) {
    PageContinued(recording.data(), static_cast<int>(recording.size()));
}

void TellPageLimit(const std::string& what) {
    PageLimit(what.c_str());
}

}  // namespace pelvorin
