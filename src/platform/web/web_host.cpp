#include "platform/web/web_host.hpp"

#include <emscripten.h>

#include <algorithm>
#include <chrono>

#include "platform/web/dom_keys.hpp"
#include "platform/web/screen_text.hpp"
#include "platform/window/beep.hpp"
#include "platform/window/picture.hpp"

namespace pelvorin {
namespace {

// The page's side, in page.js: Module.page.

EM_JS(void, PageShow, (const std::uint32_t* pixels, int width, int height),
      { Module.page.show(HEAPU8.subarray(pixels, pixels + width * height * 4), width, height); });
EM_JS(void, PageText, (const char* lines), { Module.page.text(UTF8ToString(lines)); });
// The next key event, its code and key written as text; -1 when none is waiting.
EM_JS(int, PageNextKey, (char* code, char* key, int size), {
    const event = Module.page.nextKey();
    if (!event) return -1;
    stringToUTF8(event.code, code, size);
    stringToUTF8(event.key, key, size);
    return event.flags;
});
EM_JS(double, PageMilliseconds, (), { return performance.now(); });
EM_JS(int, PageHidden, (), { return document.hidden ? 1 : 0; });
EM_JS(int, PageLeft, (), { return Module.page.left ? 1 : 0; });
EM_JS(int, PageHundredthsOfTheDay, (), {
    const now = new Date();
    return ((now.getHours() * 60 + now.getMinutes()) * 60 + now.getSeconds()) * 100 +
           Math.floor(now.getMilliseconds() / 10);
});
EM_JS(void, PageBeep, (int frequency, int milliseconds), { Module.page.beep(frequency, milliseconds); });
EM_JS(void, PageFullscreen, (), { Module.page.toggleFullscreen(); });
EM_JS(void, PageEnded, (), { Module.page.ended(); });
EM_JS(void, PagePaused, (int paused), { Module.page.paused(!!paused); });
EM_JS(void, PageDemoOver, (), { Module.page.demoOver(); });
// Until the time has passed (-1: until the page has news for the game) or sooner when news comes.
EM_ASYNC_JS(void, PageWait, (double milliseconds), { await Module.page.wait(milliseconds); });

// The flags of a key event, as page.js packs them.
enum KeyFlags { Down = 1, Ctrl = 2, Alt = 4, Shift = 8, AltGraph = 16, Repeat = 32 };

// The canvas takes bytes red, green, blue, alpha: the window's table with red and blue swapped.
XrgbTable RgbaOf(const Palette& palette) {
    XrgbTable table = XrgbOf(palette);
    for (std::uint32_t& entry : table)
        entry = 0xFF000000u | (entry & 0xFFu) << 16 | (entry & 0xFF00u) | (entry >> 16 & 0xFFu);
    return table;
}

// How often the screen's text is read while pictures come quickly: a screen reader has no use
// for 35 readings a second of the same credits.
constexpr auto textEvery = std::chrono::milliseconds(100);

std::string Lines(const std::vector<ScreenLine>& lines) {
    std::string text;
    for (const ScreenLine& line : lines)
        text += std::to_string(line.row) + "\t" + line.finnish + "\t" + line.english + "\n";
    return text;
}

}  // namespace

WebHost::Time WebHost::Clock() {
    return std::chrono::duration_cast<Time>(std::chrono::duration<double, std::milli>(PageMilliseconds()));
}

void WebHost::WaitForEvent(std::optional<Time> until) {
    if (!until) return PageWait(-1);
    // A browser's timers count whole milliseconds, and one that ended short would be asked again.
    const auto rest = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock());
    PageWait(static_cast<double>(std::max<std::chrono::milliseconds::rep>(0, rest.count())));
}

void WebHost::DrainEvents(KeyTranslator& keys) {
    char code[64], key[64];
    for (int flags; (flags = PageNextKey(code, key, sizeof code)) >= 0;) {
        DomKeyEvent event;
        event.down = flags & Down;
        event.code = code;
        event.key = key;
        event.ctrl = flags & Ctrl;
        event.alt = flags & Alt;
        event.shift = flags & Shift;
        event.altGraph = flags & AltGraph;
        event.repeat = flags & Repeat;
        keys.Take(KeyEventOfDom(event));
    }
}

void WebHost::ShowFrame(const Frame& frame) {
    if (!frame.pixels || frame.width <= 0 || frame.height <= 0) return;
    rgba_.resize(static_cast<std::size_t>(frame.width) * frame.height);
    ConvertFrame(frame, RgbaOf(*frame.palette), rgba_.data(), frame.width);
    PageShow(rgba_.data(), frame.width, frame.height);
    textOwed_ = true;
    if (!textReadAt_ || Clock() - *textReadAt_ >= textEvery) TellText(frame);
}

void WebHost::Settled(const Frame& frame) {
    if (textOwed_) TellText(frame);
}

void WebHost::TellText(const Frame& frame) {
    textOwed_ = false;
    textReadAt_ = Clock();
    std::string text = Lines(ReadScreenText(frame));
    if (text != text_) {
        text_ = std::move(text);
        PageText(text_.c_str());
    }
}

bool WebHost::Visible() {
    return !PageHidden();
}

bool WebHost::PlayerLeft() const {
    return PageLeft();
}

void WebHost::ToggleFullscreen() {
    PageFullscreen();
}

void WebHost::SoundBeep() {
    PageBeep(beepFrequency, static_cast<int>(beepLength.count()));
}

void WebHost::PauseChanged(bool paused) {
    PagePaused(paused);
}

void WebHost::DemoOver() {
    PageDemoOver();
}

void WebHost::RestoreStartMode() {
    PageEnded();
}

TimeOfDay WebHost::Now() {
    const int hundredths = PageHundredthsOfTheDay();
    return {hundredths / 360000, hundredths / 6000 % 60, hundredths / 100 % 60, hundredths % 100};
}

}  // namespace pelvorin
