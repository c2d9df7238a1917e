// The game's console: the display, the text state and the keyboard, over a device.
#pragma once

#include "screen/device.hpp"
#include "screen/display.hpp"
#include "screen/keyboard.hpp"
#include "screen/text.hpp"

namespace pelvorin {

struct Console {
    explicit Console(Device& host) : device(host) {}
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    Device& device;
    Display display;
    TextState text;
    KeyboardState keyboard;
};

// Before every step of the game: acts on the break, pause and echo requests. With none
// pending it is one test of the flags.
inline void CheckBreak(Console& console) {
    if (console.keyboard.Pending()) [[unlikely]]
        ServiceKeyboardRequests(console);
}

}  // namespace pelvorin
