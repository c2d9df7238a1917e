// The PC keyboard: its scan codes, where the US layout puts the characters, and the keypad's
// digits. The keyboard watch, the window's keys and the replay scripts all read this one table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pelvorin {

// PC keyboard scan codes (set 1) of the keys the game and its console care about.
namespace scan {
inline constexpr std::uint8_t Esc = 0x01, Backspace = 0x0E, Tab = 0x0F, Enter = 0x1C, Ctrl = 0x1D,
                              LeftShift = 0x2A, RightShift = 0x36, KeypadStar = 0x37, Alt = 0x38,
                              Space = 0x39, CapsLock = 0x3A, F1 = 0x3B, F10 = 0x44, NumLock = 0x45,
                              ScrollLock = 0x46, Home = 0x47, Up = 0x48, PgUp = 0x49, Left = 0x4B,
                              Keypad5 = 0x4C, Right = 0x4D, End = 0x4F, Down = 0x50, PgDn = 0x51, Ins = 0x52,
                              Del = 0x53, PrintScreen = 0x54, F11 = 0x57, F12 = 0x58;
}  // namespace scan

// The codes of the keys without a character, as the PC's keyboard queue holds them: 0 in the
// character's place and this code. The cursor block's codes are its scan codes, Alt with a
// letter gives the letter's scan code, Alt with the main row's keys 1 to = count up from
// AltOne, and each set of function keys counts up from its F1 (F11 and F12 come later).
// CtrlTwo is Ctrl+2, the NUL character, which only this form can carry.
namespace extended {
inline constexpr std::uint8_t CtrlTwo = 3, ShiftTab = 15, F1 = 59, Home = scan::Home, Up = scan::Up,
                              PgUp = scan::PgUp, Left = scan::Left, Right = scan::Right, End = scan::End,
                              Down = scan::Down, PgDn = scan::PgDn, Ins = scan::Ins, Del = scan::Del,
                              ShiftF1 = 84, CtrlF1 = 94, AltF1 = 104, CtrlPrintScreen = 114, CtrlLeft = 115,
                              CtrlRight = 116, CtrlEnd = 117, CtrlPgDn = 118, CtrlHome = 119, AltOne = 120,
                              CtrlPgUp = 132, F11 = 133, F12 = 134, ShiftF11 = 135, CtrlF11 = 137,
                              AltF11 = 139;
}  // namespace extended

// The control characters of the keys that type one.
namespace character {
inline constexpr std::uint8_t Backspace = 8, Tab = 9, LineFeed = 10, Enter = 13, Esc = 27, Space = 32,
                              Delete = 127;
}  // namespace character

// Ctrl's character of a letter or of '@' to '_': Ctrl+B is 2, Ctrl+[ is Esc.
constexpr std::uint8_t ControlOf(char c) {
    return static_cast<std::uint8_t>((c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c) & 0x1F);
}

// The US layout's rows of character keys: the scan code of the row's first key, then what the
// keys type, plain and with Shift.
struct KeyRow {
    std::uint8_t firstScan;
    std::string_view plain;
    std::string_view shifted;
};

inline constexpr KeyRow usRows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

// Where a character sits on a US keyboard: the key's scan code and whether Shift is held.
struct KeyOfCharacter {
    std::uint8_t scan = 0;
    bool shift = false;
};

// The key that types `c` on a US keyboard, the space bar for ' '; none for any other character.
constexpr std::optional<KeyOfCharacter> KeyOf(char c) {
    for (const KeyRow& row : usRows) {
        if (const std::size_t at = row.plain.find(c); at != std::string_view::npos)
            return KeyOfCharacter{static_cast<std::uint8_t>(row.firstScan + at), false};
        if (const std::size_t at = row.shifted.find(c); at != std::string_view::npos)
            return KeyOfCharacter{static_cast<std::uint8_t>(row.firstScan + at), true};
    }
    if (c == ' ') return KeyOfCharacter{scan::Space, false};
    return std::nullopt;
}

// The letter ('a' to 'z') on the key with this scan code, 0 for a key without one. Ctrl and Alt
// with a letter go by the key, not by what the player's layout types on it.
constexpr char LetterOf(std::uint8_t scanCode) {
    for (const KeyRow& row : usRows) {
        if (scanCode < row.firstScan) continue;
        const std::size_t at = scanCode - row.firstScan;
        if (at >= row.plain.size()) continue;
        const char c = row.plain[at];
        return c >= 'a' && c <= 'z' ? c : 0;
    }
    return 0;
}

// The scan code of the key of a letter ('a' to 'z'), 0 for any other character.
constexpr std::uint8_t ScanOfLetter(char letter) {
    return letter >= 'a' && letter <= 'z' ? KeyOf(letter)->scan : 0;
}

// The keypad's keys of the digits 0 to 9, as Alt+keypad entry reads them.
inline constexpr std::uint8_t keypadDigits[10] = {scan::Ins,  scan::End,     scan::Down,  scan::PgDn,
                                                  scan::Left, scan::Keypad5, scan::Right, scan::Home,
                                                  scan::Up,   scan::PgUp};

// The digit of a keypad key for Alt+keypad entry, -1 for the other keys.
constexpr int KeypadDigitOf(std::uint8_t scanCode) {
    for (int digit = 0; digit < 10; ++digit)
        if (keypadDigits[digit] == scanCode) return digit;
    return -1;
}

}  // namespace pelvorin
