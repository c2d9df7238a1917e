// A window's keys as the PC keyboard would have sent them: key events by USB HID usage (the
// numbering SDL's scancodes and the web's key codes follow) and typed text in UTF-8 become
// KeyPress values.
#pragma once

#include <cstdint>
#include <deque>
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
};

// Pairs each key-down with the text it typed. A key-down waits in `held` until the next event
// or the end of the batch (Flush), because the window system reports the text just after it.
class KeyTranslator {
public:
    // `letter` is the letter ('a' to 'z') the keyboard's layout puts on the key, 0 for none: Ctrl
    // and Alt with a letter go by it, so that Ctrl+C is the key that types C.
    void KeyDown(int usage, KeyModifiers modifiers, bool repeat, char letter = 0);
    void KeyUp(int usage);
    void Text(std::string_view utf8);
    // No more events in this batch: a held key-down typed nothing.
    void Flush();

    // The presses for the keyboard watch, in the order they were made.
    std::deque<KeyPress> presses;
    // Alt+Enter was pressed since the window last looked: full screen on or off.
    int fullscreenToggles = 0;
    // Ctrl+Alt+S, the window's screenshot key, was pressed since the window last looked.
    int screenshots = 0;

private:
    struct Held {
        int usage = 0;
        KeyPress press;
        bool rightAltOnly = false;
        bool repeat = false;
    };
    void Emit(const KeyPress& press);
    bool holding_ = false;
    Held held_;
};

}  // namespace pelvorin
