// The lakeside picture: where its strokes meet, what covers what, and what stays black.
#include "scene/scene.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/errors.hpp"
#include "screen/console.hpp"
#include "screen/draw.hpp"
#include "screen/text.hpp"
#include "support/cell_assertions.hpp"
#include "support/fake_device.hpp"
#include "support/stops.hpp"

namespace pelvorin {
namespace {

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetScreenMode(console, ScreenMode::Scene);
        DrawLandscape(console);
        DrawAngler(console);
    }
    // Pixels are stored row by row, 640 to a row. Nothing checks the range, so callers must keep x
    // below 640 and y below 480.
    int At(int x, int y) const { return console.display.pixels[static_cast<std::size_t>(y) * 640 + x]; }

    FakeDevice host;
    Console console{host};
};

// Both ends belong to the run.
struct PixelRun {
    int from, to, colour;
};

// The seven runs join without a gap from x 0 to 639, so a stray pixel anywhere in the row fails.
TEST_F(SceneTest, HorizonRowIsLandThenLakeCrossedByBodyAndRod) {
    const PixelRun runs[] = {
        {0, 0, 0}, {1, 199, 6}, {200, 219, 3}, {220, 220, 14}, {221, 255, 3}, {256, 256, 6}, {257, 639, 3},
    };
    for (const PixelRun& run : runs)
        for (int x = run.from; x <= run.to; ++x) EXPECT_EQ(At(x, 200), run.colour) << "x " << x;
}

TEST_F(SceneTest, CapRowIsBandThenPeakThenTip) {
    const PixelRun runs[] = {{200, 219, 14}, {220, 244, 12}, {245, 250, 4}};
    for (const PixelRun& run : runs)
        for (int x = run.from; x <= run.to; ++x) EXPECT_EQ(At(x, 165), run.colour) << "x " << x;
}

TEST_F(SceneTest, ShoreShowsAsTheLineEndingOnTheLastRow) {
    // Below the angler and the tree only the shore is drawn; it must be exactly the line that
    // ends at (422, 479), which differs from the unclipped one on some rows (282: x 265, not 266).
    FakeDevice otherHost;
    Console shoreOnly(otherHost);
    SetScreenMode(shoreOnly, ScreenMode::Scene);
    DrawLine(shoreOnly, {200, 200}, {422, 479}, 3);
    for (int y = 301; y < 480; ++y)
        for (int x = 0; x < 540; ++x)
            ASSERT_EQ(At(x, y), shoreOnly.display.pixels[static_cast<std::size_t>(y) * 640 + x])
                << x << "," << y;
    EXPECT_EQ(At(422, 479), 3);
    EXPECT_EQ(At(265, 282), 3);
    EXPECT_EQ(At(266, 282), 0);
}

TEST_F(SceneTest, EyesKeepTheirBlackCentresAndDiagonals) {
    for (const Point eye : {Point{230, 171}, Point{221, 171}}) {
        for (int dx : {-1, 0, 1})
            for (int dy : {-1, 0, 1}) {
                // True when exactly one offset is zero: (1, 0) expects 11, while (0, 0) and (1, 1)
                // expect black.
                const int expected =
                    (dx == 0) != (dy == 0) ? 11 : 0;  // radius 1 sets only the four neighbours
                EXPECT_EQ(At(eye.x + dx, eye.y + dy), expected) << eye.x + dx << "," << eye.y + dy;
            }
        // A second ring, of radius 3, surrounds the small one. The centres are 9 apart, so the
        // rings of the two eyes do not meet.
        EXPECT_EQ(At(eye.x + 3, eye.y), 11);
        EXPECT_EQ(At(eye.x, eye.y - 3), 11);
    }
}

TEST_F(SceneTest, ReelCentreIsCoveredByTheCrank) {
    EXPECT_EQ(At(245, 230), 11);
    EXPECT_EQ(At(245, 245), 6);  // the handle starts where the crank ends
    EXPECT_EQ(At(250, 230), 4);  // outer outline of the reel
    // Between its outlines the reel shows what lay beneath: here nothing.
    EXPECT_EQ(At(246, 231), 0);
}

// Outlines around (10, 10) reach from radius 1, at x 11, to radius 20, at x 30. The diagonal
// neighbour (11, 11) is 1.41 away and missed by the smallest outline.
TEST_F(SceneTest, SunIsRunOfOutlinesWithBlackCentre) {
    EXPECT_EQ(At(10, 10), 0);
    EXPECT_EQ(At(11, 11), 0);
    EXPECT_EQ(At(11, 10), 14);
    EXPECT_EQ(At(30, 10), 14);
    EXPECT_EQ(At(10, 30), 14);
    EXPECT_EQ(At(31, 10), 0);
}

TEST_F(SceneTest, VersionLabelStaysOnTheBottomRowInLightRed) {
    ASSERT_TRUE(TextShows(console.display, 30, 70, "v. 0.01a", 12));
}

// DrawLine without a colour takes the current one, so whatever is drawn last decides the colour of
// later strokes: 11 after the angler, 14 after the landscape alone.
TEST_F(SceneTest, LeavesColourAndCursorForTheTurn) {
    EXPECT_EQ(console.display.currentColour, 11);
    DrawLine(console, {600, 300}, {610, 300});
    EXPECT_EQ(At(605, 300), 11);

    ClearScreen(console);
    DrawLandscape(console);
    EXPECT_EQ(console.display.currentColour, 14);
    EXPECT_EQ(console.text.cursorRow, 29);
    EXPECT_EQ(console.text.cursorColumn, 1);
}

TEST_F(SceneTest, SameEveryTime) {
    const std::vector<std::uint8_t> first = console.display.pixels;
    ClearScreen(console);
    DrawLandscape(console);
    DrawAngler(console);
    EXPECT_EQ(console.display.pixels, first);
}

TEST_F(SceneTest, KeyLabelLineStopsTheLandscapeAtTheLabel) {
    ToggleKeyLabels(console);
    ClearScreen(console);
    EXPECT_EQ(ErrorOf([&] { DrawLandscape(console); }), ErrorKind::IllegalFunctionCall)
        << "the version label was placed on the label line";
}

}  // namespace
}  // namespace pelvorin
