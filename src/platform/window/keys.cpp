#include "platform/window/keys.hpp"

#include <array>

namespace pelvorin {
namespace {

namespace usage {
constexpr int B = 0x05, S = 0x16, Return = 0x28, PrintScreen = 0x46, Pause = 0x48, KeypadSlash = 0x54,
              KeypadEnter = 0x58, Keypad1 = 0x59, Keypad0 = 0x62, KeypadPeriod = 0x63, LeftAlt = 0xE2,
              RightAlt = 0xE6;
}

constexpr std::array<std::uint8_t, 0xE8> BuildScanTable() {
    std::array<std::uint8_t, 0xE8> table{};
    for (int i = 0; i < 26; ++i)
        table[UsageOfLetter(static_cast<char>('a' + i))] = ScanOfLetter(static_cast<char>('a' + i));
    for (int i = 0; i < 10; ++i) table[0x1E + i] = static_cast<std::uint8_t>(0x02 + i);  // 1..9, 0
    // Return, Esc, Backspace, Tab, Space, - = [ ] \ and the ISO key beside Enter, ; ' ` , . /
    constexpr std::uint8_t main[] = {0x1C, 0x01, 0x0E, 0x0F, 0x39, 0x0C, 0x0D, 0x1A, 0x1B,
                                     0x2B, 0x2B, 0x27, 0x28, 0x29, 0x33, 0x34, 0x35, 0x3A};
    for (int i = 0; i < static_cast<int>(sizeof main); ++i) table[0x28 + i] = main[i];
    for (int i = 0; i < 10; ++i) table[0x3A + i] = static_cast<std::uint8_t>(scan::F1 + i);
    table[0x44] = scan::F11;
    table[0x45] = scan::F12;
    table[usage::PrintScreen] = scan::PrintScreen;
    table[0x47] = scan::ScrollLock;
    // Insert, Home, PgUp, Delete, End, PgDn, Right, Left, Down, Up: the cursor block as the keypad
    constexpr std::uint8_t cursor[] = {scan::Ins,  scan::Home,  scan::PgUp, scan::Del,  scan::End,
                                       scan::PgDn, scan::Right, scan::Left, scan::Down, scan::Up};
    for (int i = 0; i < 10; ++i) table[0x49 + i] = cursor[i];
    // Num Lock, / * - + Enter, 1..9, 0, .
    constexpr std::uint8_t keypad[] = {scan::NumLock, 0x35,        scan::KeypadStar, 0x4A,       0x4E,
                                       scan::Enter,   scan::End,   scan::Down,       scan::PgDn, scan::Left,
                                       scan::Keypad5, scan::Right, scan::Home,       scan::Up,   scan::PgUp,
                                       scan::Ins,     scan::Del};
    for (int i = 0; i < static_cast<int>(sizeof keypad); ++i) table[0x53 + i] = keypad[i];
    table[0x64] = 0x56;  // the ISO key between left Shift and Z
    table[0xE0] = scan::Ctrl;
    table[0xE1] = scan::LeftShift;
    table[usage::LeftAlt] = scan::Alt;
    table[0xE4] = scan::Ctrl;
    table[0xE5] = scan::RightShift;
    table[usage::RightAlt] = scan::Alt;
    return table;
}

constexpr std::array<std::uint8_t, 0xE8> scanTable = BuildScanTable();

bool IsKeypadDigit(int key) {
    return key >= usage::Keypad1 && key <= usage::Keypad0;
}

}  // namespace

std::uint8_t PcScanOfUsage(int key) {
    return key >= 0 && key < static_cast<int>(scanTable.size()) ? scanTable[key] : 0;
}

bool IsKeypadUsage(int key) {
    return key >= usage::KeypadSlash && key <= usage::KeypadPeriod;
}

int ChordUsage(const KeyEvent& event) {
    const int letter = UsageOfLetter(event.letter);
    return letter ? letter : event.usage;
}

void KeyTranslator::Take(const KeyEvent& event) {
    if (event.down) return KeyDown(event);
    if (event.usage == usage::LeftAlt || event.usage == usage::RightAlt) {
        KeyPress release;
        release.scan = scan::Alt;
        release.released = true;
        presses.push_back(release);
    }
}

void KeyTranslator::KeyDown(const KeyEvent& event) {
    const KeyModifiers& modifiers = event.modifiers;
    const bool alt = modifiers.leftAlt || modifiers.rightAlt;
    std::string_view text = event.text;
    const int key = modifiers.ctrl || alt ? ChordUsage(event) : event.usage;
    if (key == 0) return Type(text);
    if ((key == usage::Return || key == usage::KeypadEnter) && alt && !modifiers.ctrl) {
        if (!event.repeat) ++fullscreenToggles;
        return Type(text);
    }
    if (key == usage::Pause) {
        // With Ctrl the PC's Pause key is Break; alone it is the pause key, Ctrl+Num Lock.
        presses.push_back(PauseKeyPress(modifiers.ctrl, alt, modifiers.shift));
        return Type(text);
    }
    KeyPress press;
    press.scan = PcScanOfUsage(key);
    press.ctrl = modifiers.ctrl;
    press.alt = alt;
    press.shift = modifiers.shift;
    press.keypad = IsKeypadUsage(key);

    if (text.empty()) {
        // Ctrl+Alt+B stands in for Ctrl+Break on keyboards without Pause and Scroll Lock: the PC
        // gives Ctrl+Alt with a letter no code, so the combination is free, and B is for Break.
        // (Ctrl+Shift+B would not do: to the game that is Ctrl+B, a word back in the line editor.)
        if (key == usage::B && press.ctrl && press.alt) {
            press = KeyPress{};
            press.scan = scan::ScrollLock;
            press.ctrl = true;
        }
        // Ctrl+Alt+S, on the same free ground, is the window's own: a screenshot, one however
        // long the key is held, and nothing the game sees.
        if (key == usage::S && press.ctrl && press.alt) {
            if (!event.repeat) ++screenshots;
            return;
        }
        if (press.scan != 0) presses.push_back(press);
        return;
    }
    // Ctrl and Alt chords go by the key; AltGr (right Alt, or Ctrl with Alt) types.
    const bool altKeypad = press.alt && !press.ctrl && IsKeypadDigit(key);
    const bool altGr = press.alt && (press.ctrl || (modifiers.rightAlt && !modifiers.leftAlt));
    if (altKeypad || (!altGr && (press.ctrl || press.alt))) {
        presses.push_back(press);
        return;
    }
    if (const std::uint8_t character = Cp437Of(TakeUtf8(text))) {
        // The game reads numbers with a point: the keypad's decimal key types one, whatever the
        // layout makes of it (a comma in Finland and Germany).
        press.character = key == usage::KeypadPeriod ? '.' : character;
        press.ctrl = press.alt = false;
        presses.push_back(press);
    }
    // The rest of the text as it came: a dead key that did not compose gives two characters.
    Type(text);
}

void KeyTranslator::Type(std::string_view utf8) {
    while (!utf8.empty()) {
        if (const std::uint8_t character = Cp437Of(TakeUtf8(utf8))) {
            KeyPress press;
            press.character = character;
            presses.push_back(press);
        }
    }
}

}  // namespace pelvorin
