// What Xlib says when the X display refuses the game something, or goes away, in the game's
// words on standard error.
#pragma once

#include <SDL.h>

namespace pelvorin {

// The exit status of a game whose X display went away under it: the X server ended, or
// closed the game's connection (xkill).
inline constexpr int displayLostStatus = 1;

// Xlib's own handlers print a report of several lines for any request the display refuses,
// and end the process with status 1, also for a window that another program has destroyed
// (xdotool windowclose). On SDL's x11 driver these take over, for good (call after each
// SDL_Init of it, which puts SDL's own in their place): a refusal about the game's window
// once it has been destroyed is no news, the game sees the window as closed; any other
// refusal is one line, said once, and the game plays on; a display that went away is one
// line and the end, at once, with displayLostStatus. Elsewhere it does nothing.
void TakeOverXlibErrors();

// The game's window, once made: Xlib's errors about it, and its destruction by another
// program, are told apart from the rest.
void WatchWindowInX(SDL_Window* window);

// The event says that another program destroyed the game's window.
bool DestroyedFromOutside(const SDL_Event& event);
// An error of Xlib's has said so already, before the event came.
bool WindowDestroyedFromOutside();

}  // namespace pelvorin
