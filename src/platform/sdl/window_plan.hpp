// How the game's window opens, and how the player left it.
#pragma once

#include <optional>

#include "platform/window/picture.hpp"

namespace pelvorin {

// How the window opens: from the command line, or as the player left it last time.
struct WindowPlan {
    bool fullscreen = false;
    // Whole multiples of 640 x 480, whatever the desktop's size.
    std::optional<int> scale;
    // A size to open at where the desktop holds it.
    std::optional<WindowSize> size;
    // Where to open; without it the window manager places the window.
    std::optional<int> x, y;
    bool sound = true;
    // How the picture is scaled, and to which sizes.
    PictureStyle style;
};

// What the player made of the window by the time it closed.
struct WindowLeft {
    // Full screen was switched on or off; `fullscreen` is how it was left.
    bool fullscreenSwitched = false;
    bool fullscreen = false;
    // The window's size, where the player changed it.
    std::optional<WindowSize> resized;
};

}  // namespace pelvorin
