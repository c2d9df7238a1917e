// The web page's keys: a KeyboardEvent's physical key code ("KeyA", "Numpad1", "Pause"), its
// layout's letter and the character it typed, as the key event every window's translator takes.
#pragma once

#include <string_view>

#include "platform/window/keys.hpp"

namespace pelvorin {

// The USB HID usage of a KeyboardEvent code (what SDL's scancodes also number); 0 for a code
// that names no key of a PC keyboard.
int UsageOfDomCode(std::string_view code);

struct DomKeyEvent {
    bool down = true;
    std::string_view code;  // KeyboardEvent.code
    std::string_view key;   // KeyboardEvent.key: one character, or the name of a key that types none
    bool ctrl = false, alt = false, shift = false;
    bool altGraph = false;  // getModifierState("AltGraph"): the key typed with AltGr
    bool repeat = false;
};

// One key event of the page as the window's key event: the key, the letter its layout puts on
// it (KeyboardEvent.key names it even with Ctrl held), and the character it typed, which with
// Ctrl or Alt (but not AltGr) it did not. Ctrl+Alt+T, Ctrl+Alt+W and Ctrl+Alt+N give the game
// Ctrl+T, Ctrl+W and Ctrl+N, which the browser keeps for its tabs and windows; the PC gives
// Ctrl+Alt with a letter no code, so the game loses nothing.
KeyEvent KeyEventOfDom(const DomKeyEvent& event);

}  // namespace pelvorin
