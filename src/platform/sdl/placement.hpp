// Where the window opens, as the window system is told it.
#pragma once

#include <SDL.h>

#include <optional>

namespace pelvorin {

// SDL tells an X window manager that the player chose where the window stands, even when
// nobody did, and the window manager then opens every game in the same place, one on top of
// the other. This takes the claim back, for a window not yet shown: the window manager places
// it. Elsewhere it does nothing.
void LeavePlacingToWindowManager(SDL_Window* window);

// Whether a window `width` x `height` at `x`, `y` lands at least half on the displays SDL
// knows (their usable parts); a place off them all is the window manager's to choose instead.
bool LandsOnDisplays(int x, int y, int width, int height);

struct FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// The frame an X window manager will draw round the window, asked for before the window is
// shown, so that it can be shown at a size that fits; none where no window manager answers.
std::optional<FrameExtents> FrameBeforeShowing(SDL_Window* window);

// A window manager is there to take the window to full screen (_NET_WM_STATE_FULLSCREEN): on
// a bare X server (a kiosk's, Xvfb) nobody answers the request SDL sends, and SDL draws as if
// the window were the screen's size all the same. Always where the window is not on X.
bool WindowManagerDoesFullscreen(SDL_Window* window);

}  // namespace pelvorin
