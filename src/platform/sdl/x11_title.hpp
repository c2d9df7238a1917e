// The window's title on X, whatever the locale.
#pragma once

#include <SDL.h>

#include <string>

namespace pelvorin {

// SDL 2.26 gives X the title desktops show (_NET_WM_NAME, in UTF-8) only where the locale's
// characters can hold it, and the game keeps the C locale: a title beyond ASCII, such as a
// note with a dash or a path of the player's, never reached the title bar. This gives it
// there, after SDL_SetWindowTitle; elsewhere than on X it does nothing.
void GiveXTheTitle(SDL_Window* window, const std::string& title);

}  // namespace pelvorin
