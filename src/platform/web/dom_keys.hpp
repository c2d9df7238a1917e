// The web page's keys: a KeyboardEvent's physical key code ("KeyA", "Numpad1", "Pause") and the
// character it typed, handed to the key translator every window shares.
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

// One key event of the page through the translator: a key-down with the character it typed, or
// a key-up. Ctrl+Alt+T, Ctrl+Alt+W and Ctrl+Alt+N give the game Ctrl+T, Ctrl+W and Ctrl+N, which
// the browser keeps for its tabs and windows; the PC gives Ctrl+Alt with a letter no code, so
// the game loses nothing.
void TranslateDomKey(KeyTranslator& keys, const DomKeyEvent& event);

}  // namespace pelvorin
