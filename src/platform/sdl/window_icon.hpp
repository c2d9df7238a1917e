// The window's icons, drawn at build time by pelvorin-icon from the angler's strokes.
#pragma once

#include <array>
#include <cstdint>

struct SDL_Window;

namespace pelvorin {

// The sizes a window manager picks from, for its title bar, task bar and window switcher.
inline constexpr std::array<int, 5> kWindowIconSizes{16, 32, 48, 64, 128};
inline constexpr int kWindowIconWords = [] {
    int words = 0;
    for (const int size : kWindowIconSizes) words += size * size;
    return words;
}();
// Each size's ARGB words one after another, row by row, the background transparent.
extern const std::uint32_t windowIconPixels[kWindowIconWords];

// Gives the window its icons: every size on X (in _NET_WM_ICON), the 64-pixel one through SDL
// elsewhere. A window without them still plays.
void SetWindowIcons(SDL_Window* window);

}  // namespace pelvorin
