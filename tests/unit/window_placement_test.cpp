// Where a window the player placed by hand may open: only where it lands on a screen.
#include <gtest/gtest.h>

#include <vector>

#include "platform/window/placement.hpp"

namespace pelvorin {
namespace {

// Checks LandsOnScreen against a table of window rectangles, given as x, y, width, height, each
// with its screens and expected answer. Exactly half the window's area on the screens is enough.
TEST(LandsOnScreen, AtLeastHalfTheWindowOnTheScreensTogether) {
    const std::vector<ScreenRect> one{{0, 0, 1024, 768}};
    // Two side by side, the second lower and taller; and two showing the same picture.
    const std::vector<ScreenRect> two{{0, 0, 1024, 768}, {1024, -200, 1280, 1024}};
    // The mirrored row has 320 x 480 = 153600 of 316800 pixels on screen, under half; counting
    // both screens would wrongly pass it.
    const std::vector<ScreenRect> mirrored{{0, 0, 1024, 768}, {0, 0, 1024, 768}};
    // The reference is safe for the {} row too: brace initialization keeps that temporary alive as
    // long as the array.
    struct Row {
        const char* what;
        ScreenRect window;
        const std::vector<ScreenRect>& screens;
        bool lands;
    };
    // At x 704, 320 of 640 columns remain, exactly half; at 705, 319. The two small pieces cover
    // 45000 and 70000 of 200000 pixels, so only their sum reaches half.
    const Row rows[] = {
        {"wholly on it", {40, 50, 640, 480}, one, true},
        {"filling it", {0, 0, 1024, 768}, one, true},
        {"far off", {5000, 5000, 640, 480}, one, false},
        {"far off the other way", {-5000, -5000, 640, 480}, one, false},
        {"half off the right edge", {704, 0, 640, 480}, one, true},
        {"a pixel column short of half", {705, 0, 640, 480}, one, false},
        {"half above the top", {0, -240, 640, 480}, one, true},
        {"a pixel row short of half", {0, -241, 640, 480}, one, false},
        {"a quarter on, in a corner", {704, 528, 640, 480}, one, false},
        {"larger than the screen, on it", {0, 0, 1920, 1440}, one, false},
        {"in the gap beside the taller screen", {900, 768, 100, 100}, two, false},
        {"astride two screens", {700, 100, 640, 480}, two, true},
        {"on the second screen above the first's top", {1100, -150, 640, 480}, two, true},
        {"two small pieces on two screens, more than half together", {724, -250, 500, 400}, two, true},
        {"on one of two mirrored screens, counted once", {704, 100, 660, 480}, mirrored, false},
        {"no screens", {0, 0, 640, 480}, {}, false},
        {"no area", {10, 10, 0, 480}, one, false},
        {"corner near the largest int", {2147483000, 0, 640, 480}, one, false},
    };
    // EXPECT_EQ lets later rows run after a failure.
    for (const Row& row : rows) EXPECT_EQ(LandsOnScreen(row.window, row.screens), row.lands) << row.what;
}

}  // namespace
}  // namespace pelvorin
