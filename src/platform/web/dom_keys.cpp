#include "platform/web/dom_keys.hpp"

#include <cctype>
#include <charconv>
#include <system_error>
#include <utility>

#include "screen/codepage.hpp"

namespace pelvorin {
namespace {

struct Named {
    std::string_view code;
    int usage;
};

// The keys without a pattern to their names, by HID usage.
constexpr Named namedKeys[] = {
    {"Enter", 0x28},         {"Escape", 0x29},         {"Backspace", 0x2A},
    {"Tab", 0x2B},           {"Space", 0x2C},          {"Minus", 0x2D},
    {"Equal", 0x2E},         {"BracketLeft", 0x2F},    {"BracketRight", 0x30},
    {"Backslash", 0x31},     {"Semicolon", 0x33},      {"Quote", 0x34},
    {"Backquote", 0x35},     {"Comma", 0x36},          {"Period", 0x37},
    {"Slash", 0x38},         {"CapsLock", 0x39},       {"F11", 0x44},
    {"F12", 0x45},           {"PrintScreen", 0x46},    {"ScrollLock", 0x47},
    {"Pause", 0x48},         {"Insert", 0x49},         {"Home", 0x4A},
    {"PageUp", 0x4B},        {"Delete", 0x4C},         {"End", 0x4D},
    {"PageDown", 0x4E},      {"ArrowRight", 0x4F},     {"ArrowLeft", 0x50},
    {"ArrowDown", 0x51},     {"ArrowUp", 0x52},        {"NumLock", 0x53},
    {"NumpadDivide", 0x54},  {"NumpadMultiply", 0x55}, {"NumpadSubtract", 0x56},
    {"NumpadAdd", 0x57},     {"NumpadEnter", 0x58},    {"Numpad0", 0x62},
    {"NumpadDecimal", 0x63}, {"IntlBackslash", 0x64},  {"ControlLeft", 0xE0},
    {"ShiftLeft", 0xE1},     {"AltLeft", 0xE2},        {"MetaLeft", 0xE3},
    {"ControlRight", 0xE4},  {"ShiftRight", 0xE5},     {"AltRight", 0xE6},
    {"MetaRight", 0xE7},
};

// "KeyA" to "KeyZ", "Digit1" to "Digit0", "F1" to "F10", "Numpad1" to "Numpad9": the usage of
// the first plus the place of the last character among `series`.
int InSeries(std::string_view code, std::string_view prefix, std::string_view series, int first) {
    if (code.size() != prefix.size() + 1 || !code.starts_with(prefix)) return 0;
    const std::size_t place = series.find(code.back());
    return place == std::string_view::npos ? 0 : first + static_cast<int>(place);
}

// "F1" to "F10" (F11 and F12 are named): the number as the browser writes it, without a sign or
// a leading zero, and read only as far as a number it could be. Anything else is a key of no PC
// keyboard, however many digits it has.
int FunctionKeyUpToTen(std::string_view code) {
    if (code.size() < 2 || code[0] != 'F' || code[1] < '1' || code[1] > '9') return 0;
    int number = 0;
    const char* const end = code.data() + code.size();
    const auto [last, failure] = std::from_chars(code.data() + 1, end, number);
    if (failure != std::errc{} || last != end || number > 10) return 0;
    return 0x3A + number - 1;
}

}  // namespace

int UsageOfDomCode(std::string_view code) {
    if (const int usage = InSeries(code, "Key", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0x04)) return usage;
    if (const int usage = InSeries(code, "Digit", "1234567890", 0x1E)) return usage;
    if (const int usage = InSeries(code, "Numpad", "123456789", 0x59)) return usage;
    if (const int usage = FunctionKeyUpToTen(code)) return usage;
    for (const Named& named : namedKeys)
        if (named.code == code) return named.usage;
    return 0;
}

// The letter ('a' to 'z') a key's name is, 0 for a name of anything else.
char LetterOfName(std::string_view key) {
    if (key.size() != 1) return 0;
    const char c = key[0];
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    return c >= 'a' && c <= 'z' ? c : 0;
}

KeyEvent KeyEventOfDom(const DomKeyEvent& event) {
    KeyEvent made;
    made.down = event.down;
    made.usage = UsageOfDomCode(event.code);
    made.letter = LetterOfName(event.key);
    made.repeat = event.repeat;
    // AltGr is right Alt to the translator: Windows reports it as Ctrl+Alt as well.
    made.modifiers.ctrl = event.ctrl;
    made.modifiers.leftAlt = event.alt && !event.altGraph;
    made.modifiers.rightAlt = event.altGraph;
    made.modifiers.shift = event.shift;
    if (event.ctrl && made.modifiers.leftAlt) {
        const int chord = ChordUsage(made);
        for (const char kept : {'t', 'w', 'n'})
            if (chord == UsageOfLetter(kept)) made.modifiers.leftAlt = false;
    }
    // The browser names the character even with Ctrl or Alt held; only AltGr's is typed.
    std::string_view rest = event.key;
    const bool oneCharacter = !rest.empty() && (TakeUtf8(rest), rest.empty());
    if (event.down && oneCharacter && (made.usage == 0 || !(event.ctrl || event.alt) || event.altGraph))
        made.text = event.key;
    return made;
}

}  // namespace pelvorin
