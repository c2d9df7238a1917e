// The web page's keys: KeyboardEvent codes to HID usages, and key events as the window's key
// events through the translator every window shares, as the PC keyboard would have sent them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/web/dom_keys.hpp"
#include "screen/keyboard.hpp"

namespace pelvorin {
namespace {

// Checks the two steps from a browser key event to the game: UsageOfDomCode turns a code string
// into a HID usage, with 0 for a key it does not know, and KeyEventOfDom makes the event that
// KeyTranslator takes. Key builds the browser event, and Presses sends it through a fresh
// translator and reduces the outcome to Typed values that can be compared and printed. The last
// test keeps one translator over several events, because an Alt number builds up across them, and
// passes the presses on to a KeyboardState.
TEST(WebKeyCodes, EveryPatternAndNamedKeyGivesItsUsage) {
    // Letters run alphabetically, so KeyZ is 0x04 + 25 = 0x1D, while the digit 0 follows 9 at 0x1E
    // + 9 = 0x27. The long function-key numbers are 2^32 + 1, 2^33 + 1 and 2^64 + 1, which would
    // all become 1 in an integer that wraps; the signs, spaces and leading zeros are forms a
    // lenient number parser would let through.
    const struct {
        int usage;
        const char* code;
    } cases[] = {
        {0x04, "KeyA"},
        {0x1D, "KeyZ"},
        {0x1E, "Digit1"},
        {0x27, "Digit0"},
        {0x3A, "F1"},
        {0x43, "F10"},
        {0x44, "F11"},
        {0x45, "F12"},
        {0x59, "Numpad1"},
        {0x61, "Numpad9"},
        {0x62, "Numpad0"},
        {0x63, "NumpadDecimal"},
        {0x58, "NumpadEnter"},
        {0x48, "Pause"},
        {0x47, "ScrollLock"},
        {0x53, "NumLock"},
        {0x50, "ArrowLeft"},
        {0x28, "Enter"},
        {0x2C, "Space"},
        {0xE2, "AltLeft"},
        {0xE6, "AltRight"},
        {0x64, "IntlBackslash"},
        {0, "F13"},
        {0, "F0"},
        // Function-key numbers are read no further than a key's: no number wraps round to F1.
        {0, "F24"},
        {0, "F01"},
        {0, "F+1"},
        {0, "F-1"},
        {0, "F 1"},
        {0, "F1 "},
        {0, "F1a"},
        {0, "F"},
        {0, "F4294967297"},
        {0, "F8589934593"},
        {0, "F99999999999"},
        {0, "F18446744073709551617"},
        {0, "F00000000000000000001"},
        {0, "Key"},
        {0, "KeyAA"},
        {0, "Numpad"},
        {0, "Unidentified"},
        {0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(UsageOfDomCode(c.code), c.usage) << c.code;
}

// What a test compares of a press. Character 0 means the key typed nothing and goes by its scan
// code; scan 0 means text from a key the PC keyboard lacks.
struct Typed {
    std::uint8_t scan, character;
    bool ctrl, alt;
    friend bool operator==(const Typed&, const Typed&) = default;
};

// Lets a failed comparison print readable values. The bytes are widened to int because a stream
// would write them as characters.
std::ostream& operator<<(std::ostream& out, const Typed& t) {
    return out << "{scan " << int{t.scan} << ", character " << int{t.character} << ", ctrl " << t.ctrl
               << ", alt " << t.alt << "}";
}

// Each call starts with a new translator, so no held Alt or half-typed number carries over from
// another case. The full-screen count is handed back only when asked for.
std::vector<Typed> Presses(const DomKeyEvent& event, int* fullscreen = nullptr) {
    KeyTranslator keys;
    keys.Take(KeyEventOfDom(event));
    std::vector<Typed> typed;
    for (const KeyPress& press : keys.presses)
        typed.push_back({press.scan, press.character, press.ctrl, press.alt});
    if (fullscreen) *fullscreen = keys.fullscreenToggles;
    return typed;
}

// Leaves the event's down flag at its default, a key going down; a test that needs a release
// clears it afterwards.
DomKeyEvent Key(const char* code, const char* key, bool ctrl = false, bool alt = false,
                bool altGraph = false) {
    DomKeyEvent event;
    event.code = code;
    event.key = key;
    event.ctrl = ctrl;
    event.alt = alt;
    event.altGraph = altGraph;
    return event;
}

TEST(WebKeys, KeyEventsBecomeThePcKeyboardsPresses) {
    const struct {
        const char* what;
        DomKeyEvent event;
        std::vector<Typed> presses;
    } cases[] = {
        {"a letter", Key("KeyA", "a"), {{0x1E, 'a', false, false}}},
        {"a letter with Shift", Key("KeyA", "A"), {{0x1E, 'A', false, false}}},
        {"a Finnish letter, as code page 437", Key("Quote", "\xC3\xA4"), {{0x28, 132, false, false}}},
        {"Enter types by its scan code", Key("Enter", "Enter"), {{0x1C, 0, false, false}}},
        {"Ctrl with a letter", Key("KeyT", "t", true), {{0x14, 0, true, false}}},
        // Dvorak puts C where the PC has I: the browser names the layout's letter.
        {"Ctrl with a letter goes by the layout's letter", Key("KeyI", "c", true), {{0x2E, 0, true, false}}},
        {"Ctrl+Shift with a letter", Key("KeyI", "C", true), {{0x2E, 0, true, false}}},
        {"Ctrl on a key whose name is no letter goes by the key",
         Key("KeyI", "\xD1\x88", true),
         {{0x17, 0, true, false}}},
        {"AltGr (Ctrl+Alt on Windows) types its character",
         Key("KeyQ", "@", true, true, true),
         {{0x10, '@', false, false}}},
        {"Ctrl+Alt+T stands for Ctrl+T, which the browser keeps",
         Key("KeyT", "t", true, true),
         {{0x14, 0, true, false}}},
        {"Ctrl+Alt+W for Ctrl+W", Key("KeyW", "w", true, true), {{0x11, 0, true, false}}},
        {"Ctrl+Alt+N for Ctrl+N", Key("KeyN", "n", true, true), {{0x31, 0, true, false}}},
        {"Ctrl+Alt with another letter stays itself", Key("KeyX", "x", true, true), {{0x2D, 0, true, true}}},
        {"Ctrl+Alt+T by the layout's letter", Key("KeyK", "t", true, true), {{0x14, 0, true, false}}},
        {"Ctrl+Alt on the T key of another letter", Key("KeyT", "y", true, true), {{0x15, 0, true, true}}},
        {"Ctrl+Alt+B is Ctrl+Break", Key("KeyB", "b", true, true), {{scan::ScrollLock, 0, true, false}}},
        {"Pause is Ctrl+Num Lock", Key("Pause", "Pause"), {{scan::NumLock, 0, true, false}}},
        {"Ctrl+Pause is Ctrl+Break", Key("Pause", "Cancel", true), {{scan::ScrollLock, 0, true, false}}},
        {"the keypad with Num Lock types its digit", Key("Numpad1", "1"), {{scan::End, '1', false, false}}},
        {"the keypad without Num Lock is the cursor key",
         Key("Numpad1", "End"),
         {{scan::End, 0, false, false}}},
        {"a key of no PC keyboard that types still types", Key("", "5"), {{0, '5', false, false}}},
        {"a key of no PC keyboard that types nothing is nothing", Key("F13", "F13"), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Presses(c.event), c.presses) << c.what;
}

TEST(WebKeys, AltEnterIsFullScreenAndReachesNoGame) {
    int fullscreen = 0;
    // The empty list matters as much as the count: an Enter let through here would also reach the
    // game.
    EXPECT_EQ(Presses(Key("Enter", "Enter", false, true), &fullscreen), std::vector<Typed>{});
    EXPECT_EQ(fullscreen, 1);
}

TEST(WebKeys, ReleasingAltEndsAnAltKeypadNumber) {
    KeyTranslator keys;
    KeyboardState keyboard;
    // The digits carry the Alt flag and no text, and each is added to the number so far: 1, then
    // 13, then 132.
    for (const char* code : {"Numpad1", "Numpad3", "Numpad2"})
        keys.Take(KeyEventOfDom(Key(code, "Unidentified", false, true)));
    DomKeyEvent up = Key("AltLeft", "Alt");
    // The number is only delivered by the release of Alt, so without this event nothing would be
    // waiting.
    up.down = false;
    keys.Take(KeyEventOfDom(up));
    for (const KeyPress& press : keys.presses) keyboard.Press(press);
    // Exactly one key waits, so the three digits did not also enter the queue as keys of their
    // own.
    ASSERT_EQ(keyboard.count, 1);
    EXPECT_EQ(keyboard.queue[keyboard.head].character, 132);
}

}  // namespace
}  // namespace pelvorin
