// The web page's key events from arbitrary bytes, each made the window's key event and taken
// by one translator as the page keeps it.
// Each line of the input is one event: a byte of flags (1 down, 2 Ctrl, 4 Alt, 8 Shift, 16
// AltGraph, 32 repeat), then KeyboardEvent.code up to a tab, then KeyboardEvent.key.
//
// A code gives a key only when it is one of the web's names for a key of a PC keyboard, and
// then that key's HID usage (the oracle below lists them in the usage table's order). An event
// makes at most the presses a PC key makes (two for a Pause that also named a character, else
// one; a key-up only the release of Alt), none of them empty; a character comes only from the
// key's text (the keypad's decimal key always types a point); Ctrl or Alt with a key that names
// a letter go by that letter's key, wherever the layout put it; Ctrl+Alt with T, W or N reaches the
// game as Ctrl alone; Alt+Enter toggles full screen, once per press, and nothing else does.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

#include "platform/web/dom_keys.hpp"
#include "screen/codepage.hpp"
#include "screen/keyboard.hpp"

namespace {

using namespace pelvorin;

constexpr std::size_t maxEvents = 256;
constexpr int enter = 0x28, keypadEnter = 0x58, keypadDecimal = 0x63, leftAlt = 0xE2, rightAlt = 0xE6;

[[noreturn]] void Fail(const char* what, const DomKeyEvent& event) {
    std::fprintf(
        stderr,
        "dom keys: %s\n  code \"%s\", key \"%s\", down %d ctrl %d alt %d shift %d altGraph %d repeat %d\n",
        what, Printable(event.code, event.code.size()).c_str(),
        Printable(event.key, event.key.size()).c_str(), event.down, event.ctrl, event.alt, event.shift,
        event.altGraph, event.repeat);
    std::abort();
}

// The web's code names by HID usage, in runs of consecutive usages ("" for a usage without one).
const std::map<std::string, int, std::less<>>& UsageOracle() {
    static const std::map<std::string, int, std::less<>> usages = [] {
        std::map<std::string, int, std::less<>> names;
        int usage = 0x04;
        for (char letter = 'A'; letter <= 'Z'; ++letter) names["Key" + std::string(1, letter)] = usage++;
        for (const char digit : std::string_view("1234567890"))
            names["Digit" + std::string(1, digit)] = usage++;
        const auto run = [&](std::initializer_list<std::string> run) {
            for (const std::string& name : run) {
                if (!name.empty()) names[name] = usage;
                ++usage;
            }
        };
        run({"Enter", "Escape", "Backspace", "Tab", "Space", "Minus", "Equal", "BracketLeft", "BracketRight",
             "Backslash", "", "Semicolon", "Quote", "Backquote", "Comma", "Period", "Slash", "CapsLock"});
        for (int f = 1; f <= 12; ++f) names["F" + std::to_string(f)] = usage++;
        run({"PrintScreen", "ScrollLock", "Pause", "Insert", "Home", "PageUp", "Delete", "End", "PageDown",
             "ArrowRight", "ArrowLeft", "ArrowDown", "ArrowUp", "NumLock", "NumpadDivide", "NumpadMultiply",
             "NumpadSubtract", "NumpadAdd", "NumpadEnter"});
        for (const char digit : std::string_view("1234567890"))
            names["Numpad" + std::string(1, digit)] = usage++;
        run({"NumpadDecimal", "IntlBackslash"});
        usage = 0xE0;
        run({"ControlLeft", "ShiftLeft", "AltLeft", "MetaLeft", "ControlRight", "ShiftRight", "AltRight",
             "MetaRight"});
        return names;
    }();
    return usages;
}

int ExpectedUsage(std::string_view code) {
    const auto& oracle = UsageOracle();
    const auto found = oracle.find(code);
    return found == oracle.end() ? 0 : found->second;
}

void CheckEvent(KeyTranslator& keys, KeyboardState& keyboard, const DomKeyEvent& event) {
    const int usage = UsageOfDomCode(event.code);
    if (usage != ExpectedUsage(event.code)) Fail("a code gives another key", event);

    const std::size_t before = keys.presses.size();
    const int togglesBefore = keys.fullscreenToggles;
    keys.Take(KeyEventOfDom(event));
    const std::size_t made = keys.presses.size() - before;

    // With Ctrl or Alt a key that names a letter goes by the letter.
    const char named = event.key.size() == 1 ? static_cast<char>(event.key[0] | 0x20) : 0;
    const char letter = named >= 'a' && named <= 'z' ? named : 0;
    const bool anyAlt = event.alt || event.altGraph;
    const bool toggles = event.down && (usage == enter || usage == keypadEnter) && anyAlt && !event.ctrl &&
                         !event.repeat && !letter;
    if (keys.fullscreenToggles - togglesBefore != (toggles ? 1 : 0))
        Fail("full screen toggled wrongly", event);

    if (made > (event.down ? 2u : 1u)) Fail("more presses than a key makes", event);
    std::string_view text = event.key;
    const std::uint8_t typed = text.empty() ? 0 : Cp437Of(TakeUtf8(text));
    for (std::size_t i = before; i < keys.presses.size(); ++i) {
        const KeyPress& press = keys.presses[i];
        if (press.scan == 0 && press.character == 0) Fail("an empty press", event);
        if (press.released) {
            if (event.down || press.scan != scan::Alt || (usage != leftAlt && usage != rightAlt))
                Fail("a release other than Alt's", event);
        } else if (!event.down) {
            Fail("a key-up pressed a key", event);
        }
        if (press.character && press.character != typed &&
            !(usage == keypadDecimal && press.character == '.'))
            Fail("a character the key did not type", event);
        if (event.down && event.ctrl && !event.alt && !event.altGraph && letter &&
            press.scan != ScanOfLetter(letter))
            Fail("Ctrl with a letter is another key", event);
        if (press.ctrl && press.alt && !event.altGraph &&
            (press.scan == 0x14 || press.scan == 0x11 || press.scan == 0x31))
            Fail("Ctrl+Alt with T, W or N reaches the game", event);
        keyboard.Press(press);
        if (keyboard.count < 0 || keyboard.count > KeyboardState::queueSize)
            Fail("the key queue overflows", event);
    }
    // The game takes its keys now and then.
    if (keyboard.Full()) keyboard.Discard();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    KeyTranslator keys;
    KeyboardState keyboard;
    for (std::size_t events = 0; !input.empty() && events < maxEvents; ++events) {
        const std::size_t end = std::min(input.find('\n'), input.size());
        std::string_view line = input.substr(0, end);
        input.remove_prefix(std::min(end + 1, input.size()));
        if (line.empty()) continue;
        const auto flags = static_cast<std::uint8_t>(line.front());
        line.remove_prefix(1);
        const std::size_t tab = std::min(line.find('\t'), line.size());
        DomKeyEvent event;
        event.down = flags & 1;
        event.ctrl = flags & 2;
        event.alt = flags & 4;
        event.shift = flags & 8;
        event.altGraph = flags & 16;
        event.repeat = flags & 32;
        event.code = line.substr(0, tab);
        event.key = line.substr(std::min(tab + 1, line.size()));
        CheckEvent(keys, keyboard, event);
    }
    return 0;
}
