// Where a window may open: a place the player wrote in is taken only where the window lands
// on a screen there.
#pragma once

#include <span>

namespace pelvorin {

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// At least half of the window's area is on the screens, taken together: a window that
// straddles two screens lands, and a part that two screens both show (mirrored ones) counts
// once. A window with no area lands nowhere.
bool LandsOnScreen(ScreenRect window, std::span<const ScreenRect> screens);

}  // namespace pelvorin
