#include "platform/window/keys.hpp"

#include <array>

namespace pelvorin {
namespace {

namespace usage {
constexpr int A = 0x04, B = 0x05, S = 0x16, Return = 0x28, PrintScreen = 0x46, Pause = 0x48,
              KeypadSlash = 0x54, KeypadEnter = 0x58, Keypad1 = 0x59, Keypad0 = 0x62, KeypadPeriod = 0x63,
              LeftAlt = 0xE2, RightAlt = 0xE6;
}

constexpr std::array<std::uint8_t, 0xE8> BuildScanTable() {
    std::array<std::uint8_t, 0xE8> table{};
    for (int i = 0; i < 26; ++i) table[usage::A + i] = ScanOfLetter(static_cast<char>('a' + i));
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

void KeyTranslator::Emit(const KeyPress& press) {
    presses.push_back(press);
}

void KeyTranslator::KeyDown(int key, KeyModifiers modifiers, bool repeat, char letter) {
    Flush();
    const bool alt = modifiers.leftAlt || modifiers.rightAlt;
    // With Ctrl or Alt a letter is the letter's key, wherever the layout has put it.
    if ((modifiers.ctrl || alt) && letter >= 'a' && letter <= 'z') key = usage::A + (letter - 'a');
    if ((key == usage::Return || key == usage::KeypadEnter) && alt && !modifiers.ctrl) {
        if (!repeat) ++fullscreenToggles;
        return;
    }
    KeyPress press;
    press.ctrl = modifiers.ctrl;
    press.alt = alt;
    press.shift = modifiers.shift;
    if (key == usage::Pause) {
        // With Ctrl the PC's Pause key is Break; alone it is the pause key, Ctrl+Num Lock.
        Emit(PauseKeyPress(modifiers.ctrl, alt, modifiers.shift));
        return;
    }
    press.scan = PcScanOfUsage(key);
    press.keypad = IsKeypadUsage(key);
    holding_ = true;
    held_ = {key, press, modifiers.rightAlt && !modifiers.leftAlt, repeat};
}

void KeyTranslator::KeyUp(int key) {
    Flush();
    if (key == usage::LeftAlt || key == usage::RightAlt) {
        KeyPress release;
        release.scan = scan::Alt;
        release.released = true;
        Emit(release);
    }
}

void KeyTranslator::Text(std::string_view utf8) {
    if (holding_) {
        holding_ = false;
        KeyPress press = held_.press;
        // Ctrl and Alt chords go by the key; AltGr (right Alt, or Ctrl with Alt) types.
        const bool altKeypad = press.alt && !press.ctrl && IsKeypadDigit(held_.usage);
        const bool altGr = press.alt && (press.ctrl || held_.rightAltOnly);
        if (altKeypad || (!altGr && (press.ctrl || press.alt))) {
            Emit(press);
            return;
        }
        if (const std::uint8_t character = Cp437Of(TakeUtf8(utf8))) {
            // The game reads numbers with a point: the keypad's decimal key types one, whatever
            // the layout makes of it (a comma in Finland and Germany).
            press.character = held_.usage == usage::KeypadPeriod ? '.' : character;
            press.ctrl = press.alt = false;
            Emit(press);
        }
    }
    while (!utf8.empty()) {
        if (const std::uint8_t character = Cp437Of(TakeUtf8(utf8))) {
            KeyPress press;
            press.character = character;
            Emit(press);
        }
    }
}

void KeyTranslator::Flush() {
    if (!holding_) return;
    holding_ = false;
    KeyPress press = held_.press;
    // Ctrl+Alt+B stands in for Ctrl+Break on keyboards without Pause and Scroll Lock: the PC
    // gives Ctrl+Alt with a letter no code, so the combination is free, and B is for Break.
    // (Ctrl+Shift+B would not do: to the game that is Ctrl+B, a word back in the line editor.)
    if (held_.usage == usage::B && press.ctrl && press.alt) {
        press = KeyPress{};
        press.scan = scan::ScrollLock;
        press.ctrl = true;
    }
    // Ctrl+Alt+S, on the same free ground, is the window's own: a screenshot, one however long
    // the key is held, and nothing the game sees.
    if (held_.usage == usage::S && press.ctrl && press.alt) {
        if (!held_.repeat) ++screenshots;
        return;
    }
    if (press.scan != 0) Emit(press);
}

}  // namespace pelvorin
