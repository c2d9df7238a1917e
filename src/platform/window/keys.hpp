// A window's keys as the PC keyboard would have sent them: key events by USB HID usage (the
// numbering SDL's scancodes and the web's key codes follow) and typed text in UTF-8 become
// KeyPress values.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "screen/codepage.hpp"
#include "screen/keyboard.hpp"

namespace pelvorin {

// The PC scan code (set 1) of the key with this HID usage; 0 for keys a PC/AT keyboard lacks.
// The cursor block gives the keypad's codes, keypad Enter and keypad / those of Enter and /.
std::uint8_t PcScanOfUsage(int usage);
// Whether the key with this HID usage is on the numeric keypad (Num Lock itself is not).
bool IsKeypadUsage(int usage);

struct KeyModifiers {
    bool ctrl = false;
    bool leftAlt = false;
    // Right Alt is also AltGr on many layouts: with text after it, it typed a character.
    bool rightAlt = false;
    bool shift = false;

    friend bool operator==(const KeyModifiers&, const KeyModifiers&) = default;
};

// One key event of a window, whole: each backend makes one of every key-down and key-up, and
// one of text that came without a key.
struct KeyEvent {
    bool down = true;
    int usage = 0;  // the key's HID usage; 0 for text without a key
    KeyModifiers modifiers{};
    // The letter ('a' to 'z') the keyboard's layout puts on the key, 0 for none: Ctrl and Alt with
    // a letter go by it, so that Ctrl+C is the key that types C.
    char letter = 0;
    std::string text{};  // what the key typed, in UTF-8; empty for nothing
    bool repeat = false;

    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// The HID usage of a letter's key ('a' to 'z'), 0 for any other character. HID numbers the
// letters alphabetically.
constexpr int UsageOfLetter(char letter) {
    return letter >= 'a' && letter <= 'z' ? 0x04 + (letter - 'a') : 0;
}

// The key of the event as Ctrl and Alt chords go by it: the layout's letter, wherever the layout
// has put it, or the key itself where the layout puts no letter on it.
int ChordUsage(const KeyEvent& event);

// The window's key events as the PC keyboard's presses. Each event is decided alone.
class KeyTranslator {
public:
    void Take(const KeyEvent& event);

    // The presses for the keyboard watch, in the order they were made.
    std::deque<KeyPress> presses;
    // Alt+Enter was pressed since the window last looked: full screen on or off.
    int fullscreenToggles = 0;
    // Ctrl+Alt+S, the window's screenshot key, was pressed since the window last looked.
    int screenshots = 0;

private:
    void KeyDown(const KeyEvent& event);
    void Type(std::string_view utf8);
};

}  // namespace pelvorin
