// The game's console: the display, the text state and the keyboard, over a device.
#pragma once

#include "runtime/errors.hpp"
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

// Before every step of the game: acts on the break, pause and echo requests, and says whether
// the step is to be taken: false once the run has reached its stop (the break, or an error), and
// the step is then left undone. With nothing pending it is one test of the flags.
[[nodiscard]] inline bool CheckBreak(Console& console) {
    if (console.keyboard.Pending() || Stopping()) [[unlikely]]
        return ServiceKeyboardRequests(console);
    return true;
}

}  // namespace pelvorin
