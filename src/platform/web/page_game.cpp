#include "platform/web/page_game.hpp"

#include <emscripten.h>

#include <cstddef>

namespace pelvorin {
namespace {

// The page's side, in page.js: Module.page. Its text `demo` (0) or `kept` (1).
// The length in bytes of the text as UTF-8; -1 where there is none.
EM_JS(int, PageTextLength, (int kept), {
    const text = kept ? Module.page.kept : Module.page.demo;
    return text == null ? -1 : lengthBytesUTF8(text);
});
EM_JS(void, PageTextInto, (int kept, char* buffer, int size),
      { stringToUTF8(kept ? Module.page.kept : Module.page.demo, buffer, size); });
EM_JS(void, PageRefused, (const char* why), { Module.page.refused(UTF8ToString(why)); });
EM_JS(void, PageRecorded, (const char* line, int length),
      { Module.page.recorded(UTF8ToString(line, length)); });
EM_JS(void, PageDropped, (const char* why), { Module.page.dropped(UTF8ToString(why)); });
EM_JS(void, PageContinued, (const char* text, int length),
      { Module.page.continued(UTF8ToString(text, length)); });
EM_JS(void, PageLimit, (const char* what), { Module.page.limit(UTF8ToString(what)); });

std::optional<std::string> TextFromPage(int kept) {
    const int length = PageTextLength(kept);
    if (length < 0) return std::nullopt;
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    PageTextInto(kept, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

}  // namespace

std::optional<std::string> DemoFromPage() {
    return TextFromPage(0);
}

void TellPageRefused(const std::string& why) {
    PageRefused(why.c_str());
}

void TellPageRecorded(std::string_view line) {
    PageRecorded(line.data(), static_cast<int>(line.size()));
}

std::optional<std::string> KeptGameFromPage() {
    return TextFromPage(1);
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
