// SDL's events: the keys through the translator every window shares, the window's own events
// to the window.
#pragma once

#include <SDL.h>

#include "platform/sdl/sdl_window.hpp"
#include "platform/window/keys.hpp"

namespace pelvorin {

// Takes one event; true when it says the player has left (the window closed, or a quit).
bool HandleEvent(const SDL_Event& event, SdlWindow& window, KeyTranslator& keys);

}  // namespace pelvorin
