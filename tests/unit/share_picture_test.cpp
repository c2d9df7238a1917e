// What a shared recording shows of each screen: the window's 4:3 picture at 640 x 480, each
// frame pixel repeated a whole number of times, in the snapshot's colours.
#include "snapshot/share_picture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "support/share_screens.hpp"

namespace pelvorin {
namespace {

// How many picture lines each frame line takes, in order.
std::vector<int> Repeats(const std::vector<int>& lines, int frameLength) {
    std::vector<int> repeats(frameLength);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            EXPECT_GE(lines[i], lines[i - 1]) << "line " << i;
        }
        ++repeats.at(lines[i]);
    }
    return repeats;
}

TEST(NearestLines, EveryFrameLineRepeatsAWholeNumberOfTimesSpreadEvenly) {
    // The title's 200 rows: 2, 3, 2, 3, 2 for every five, so 12 picture rows per five.
    const std::vector<int> rows = Repeats(NearestLines(200, 480), 200);
    for (int row = 0; row < 200; ++row) EXPECT_EQ(row % 5 % 2 ? 3 : 2, rows[row]) << "row " << row;
    // And symmetric: the picture turned upside down is the same mapping.
    for (int row = 0; row < 200; ++row) EXPECT_EQ(rows[row], rows[199 - row]) << "row " << row;
    EXPECT_EQ(std::vector<int>(320, 2), Repeats(NearestLines(320, 640), 320));
    EXPECT_EQ(std::vector<int>(640, 1), Repeats(NearestLines(640, 640), 640));
    EXPECT_EQ(std::vector<int>(480, 1), Repeats(NearestLines(480, 480), 480));
}

TEST(StretchFrame, TheSceneIsTheSnapshotsColoursPixelForPixel) {
    const Screen scene = SceneScreen();
    SharedPicture picture;
    ASSERT_TRUE(StretchFrame(scene.View(), picture));
    EXPECT_EQ(scene.pixels, picture.pixels);
    EXPECT_EQ(*std::max_element(scene.pixels.begin(), scene.pixels.end()), picture.highestIndex);
    const std::vector<std::uint8_t> rgb = FrameToRgb(scene.View());
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const int index = picture.pixels[i];
        ASSERT_EQ(rgb[3 * i], picture.Red(index)) << i;
        ASSERT_EQ(rgb[3 * i + 1], picture.Green(index)) << i;
        ASSERT_EQ(rgb[3 * i + 2], picture.Blue(index)) << i;
    }
}

TEST(StretchFrame, TheTitleFillsThePictureTwiceAcrossAndTwelveRowsForFive) {
    Screen title = TitleScreen();
    // A mark on a row and a column of its own, to see where each lands.
    title.At(3, 7) = 200;
    SharedPicture picture;
    ASSERT_TRUE(StretchFrame(title.View(), picture));
    EXPECT_EQ(255, picture.highestIndex);
    // Row 7 is the third of the second five, whose 12 picture rows start at 12: rows 17 and 18.
    std::map<std::pair<int, int>, int> marked;
    for (int y = 0; y < sharedHeight; ++y)
        for (int x = 0; x < sharedWidth; ++x)
            if (picture.pixels[static_cast<std::size_t>(y) * sharedWidth + x] == 200 && x < 10 && y < 30)
                marked[{x, y}] = 1;
    const std::map<std::pair<int, int>, int> expected = {
        {{6, 17}, 1}, {{7, 17}, 1}, {{6, 18}, 1}, {{7, 18}, 1}};
    EXPECT_EQ(expected, marked);
    std::vector<std::uint8_t> rgb;
    for (const std::uint8_t index : picture.pixels)
        rgb.insert(rgb.end(), {picture.Red(index), picture.Green(index), picture.Blue(index)});
    EXPECT_EQ(ShownRgb(title.View()), rgb);
}

TEST(StretchFrame, TheTextModeHasNoPictureToShow) {
    SharedPicture picture;
    EXPECT_FALSE(StretchFrame(Frame{}, picture));
}

TEST(SameColours, PixelsAreComparedByTheirColoursNotTheirIndices) {
    const Screen scene = SceneScreen();
    SharedPicture before, after;
    ASSERT_TRUE(StretchFrame(scene.View(), before));
    Screen changed = scene;
    struct Case {
        const char* what;
        bool same;
        void (*change)(Screen&);
    } cases[] = {
        {"nothing", true, [](Screen&) {}},
        {"an entry no pixel uses", true,
         [](Screen& s) {
             s.palette[200] = {63, 0, 0};
         }},
        {"every pixel to another index of the same colour", true,
         [](Screen& s) {
             for (std::uint8_t& pixel : s.pixels) pixel = static_cast<std::uint8_t>(pixel + 16);
             for (int i = 0; i < 16; ++i) s.palette[i + 16] = s.palette[i];
         }},
        {"a used entry", false, [](Screen& s) { s.palette[s.pixels[0]].red ^= 1; }},
        {"one pixel", false, [](Screen& s) { s.At(639, 479) ^= 1; }},
    };
    for (const Case& c : cases) {
        changed = scene;
        c.change(changed);
        ASSERT_TRUE(StretchFrame(changed.View(), after));
        EXPECT_EQ(c.same, SameColours(before, after)) << c.what;
    }
}

}  // namespace
}  // namespace pelvorin
