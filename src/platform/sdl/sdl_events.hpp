// SDL's events: each key event made whole for the translator every window shares, the window's
// own events to the window.
#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

#include "platform/sdl/sdl_window.hpp"
#include "platform/window/keys.hpp"

namespace pelvorin {

// SDL's key events as whole key events. SDL reports the text a key typed as an event of its own
// just after the key-down, so a key-down waits for it: until the next key or text event, or the
// end of the batch.
class SdlKeys {
public:
    // Takes a key-down, key-up or text event; any other event is no concern of the keys.
    void Take(const SDL_Event& event);
    // No more events in this batch: a key-down still waiting typed nothing.
    void EndBatch();

    // The key events made whole, in order.
    std::vector<KeyEvent> made;

private:
    std::optional<KeyEvent> waiting_;
};

// Takes one event; true when it says the player has left (the window closed, or a quit).
bool HandleEvent(const SDL_Event& event, SdlWindow& window, SdlKeys& keys);

}  // namespace pelvorin
