// The display: mode entry, the default palettes, the current colour, clearing and the colour
// registers.
#include "screen/display.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/errors.hpp"
#include "screen/console.hpp"
#include "screen/draw.hpp"
#include "support/fake_device.hpp"
#include "support/stops.hpp"

namespace pelvorin {
namespace {

// A console on a fake device, already in the asked mode. `host` must stay declared before
// `console`, because members are built in declaration order and the console is built from the
// host; the mode is entered only after both exist. `display()` hands out a reference, so a test
// that compares before and after has to copy what it wants to keep.
struct Screen {
    explicit Screen(ScreenMode mode) { SetScreenMode(console, mode); }
    Display& display() { return console.display; }
    FakeDevice host;
    Console console{host};
};

// Looks at colour numbers, not at the palette, so a picture of zeros passes whatever entry 0
// holds. An empty picture passes too, which is why the mode entry test checks the size separately.
bool AllBlack(const Display& display) {
    return std::all_of(display.pixels.begin(), display.pixels.end(), [](std::uint8_t p) { return p == 0; });
}

// `ErrorOf` takes the stop away again, so the caller can go on using the console. The ASSERT
// guards the dereference below it and leaves only this helper when it fails: the calling test
// still runs its remaining checks.
void ExpectIllegal(const std::function<void()>& call) {
    const std::optional<ErrorKind> error = ErrorOf(call);
    ASSERT_EQ(error, ErrorKind::IllegalFunctionCall);
    EXPECT_STREQ(ErrorMessage(*error), "Illegal function call");
}

// Levels run from 0 to 63. In the number, 1 adds blue, 2 green and 4 red at level 42, and 8 adds
// 21 to all three: 9 is 8 + 1, so {21, 21, 63}. Entry 6 breaks the pattern, with green at 21
// instead of 42.
const Rgb6 standard16[16] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

// After the greys come three brightness groups of 72 entries, starting at 32, 104 and 176, each
// with three saturations of 24 hues. Entry 129 is thus 104 + 24 + 1: dim, half saturated, second
// hue. The table samples these groups; the first 32 entries and the last eight are checked in
// full.
TEST(Palette, TitleModeLoadsTheStandardDefault) {
    struct Entry {
        int index;
        Rgb6 colour;
    };
    // clang-format off
    const std::vector<Entry> entries = {
        // the grey scale
        {16, {0, 0, 0}}, {17, {5, 5, 5}}, {20, {14, 14, 14}}, {23, {24, 24, 24}}, {24, {28, 28, 28}},
        {27, {40, 40, 40}}, {30, {56, 56, 56}}, {31, {63, 63, 63}},
        // bright, saturated: once round the 24 hues from blue
        {32, {0, 0, 63}}, {33, {16, 0, 63}}, {34, {31, 0, 63}}, {35, {47, 0, 63}}, {36, {63, 0, 63}},
        {37, {63, 0, 47}}, {38, {63, 0, 31}}, {39, {63, 0, 16}}, {40, {63, 0, 0}}, {41, {63, 16, 0}},
        {42, {63, 31, 0}}, {43, {63, 47, 0}}, {44, {63, 63, 0}}, {45, {47, 63, 0}}, {46, {31, 63, 0}},
        {47, {16, 63, 0}}, {48, {0, 63, 0}}, {49, {0, 63, 16}}, {50, {0, 63, 31}}, {51, {0, 63, 47}},
        {52, {0, 63, 63}}, {53, {0, 47, 63}}, {54, {0, 31, 63}}, {55, {0, 16, 63}},
        // bright, half and quarter saturated
        {56, {31, 31, 63}}, {57, {39, 31, 63}}, {60, {63, 31, 63}}, {64, {63, 31, 31}}, {68, {63, 63, 31}},
        {72, {31, 63, 31}}, {76, {31, 63, 63}}, {79, {31, 39, 63}},
        {80, {45, 45, 63}}, {81, {49, 45, 63}}, {82, {54, 45, 63}}, {83, {58, 45, 63}}, {88, {63, 45, 45}},
        {97, {45, 63, 49}}, {103, {45, 49, 63}},
        // dim
        {104, {0, 0, 28}}, {105, {7, 0, 28}}, {106, {14, 0, 28}}, {107, {21, 0, 28}}, {112, {28, 0, 0}},
        {120, {0, 28, 0}}, {127, {0, 7, 28}},
        {128, {14, 14, 28}}, {129, {17, 14, 28}}, {136, {28, 14, 14}}, {144, {14, 28, 14}},
        {152, {20, 20, 28}}, {153, {22, 20, 28}}, {155, {26, 20, 28}}, {164, {28, 28, 20}}, {175, {20, 22, 28}},
        // dark
        {176, {0, 0, 16}}, {177, {4, 0, 16}}, {178, {8, 0, 16}}, {180, {16, 0, 16}}, {188, {16, 16, 0}},
        {199, {0, 4, 16}},
        {200, {8, 8, 16}}, {201, {10, 8, 16}}, {208, {16, 8, 8}}, {223, {8, 10, 16}},
        {224, {11, 11, 16}}, {225, {12, 11, 16}}, {226, {13, 11, 16}}, {227, {15, 11, 16}}, {228, {16, 11, 16}},
        {232, {16, 11, 11}}, {236, {16, 16, 11}}, {240, {11, 16, 11}}, {244, {11, 16, 16}}, {247, {11, 12, 16}},
    };
    // clang-format on
    Screen screen(ScreenMode::Title);
    const Palette& palette = screen.display().palette;
    // This alone would also pass if the function and the loaded palette shared a mistake, so the
    // literal values below are needed as well.
    EXPECT_EQ(palette, DefaultTitlePalette());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(palette[i], standard16[i]) << "entry " << i;
    // The steps between the greys are uneven, from 3 up to 7, so all sixteen are written out
    // instead of computed.
    const int greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(palette[16 + i],
                  (Rgb6{std::uint8_t(greys[i]), std::uint8_t(greys[i]), std::uint8_t(greys[i])}))
            << "entry " << 16 + i;
    // The levels are cast to int for the message because a stream would print 8-bit values as
    // characters.
    for (const Entry& e : entries) {
        const Rgb6& got = palette[e.index];
        EXPECT_EQ(got, e.colour) << "entry " << e.index << ": " << int(got.red) << "," << int(got.green)
                                 << "," << int(got.blue);
    }
    // The three groups of 72 end at 32 + 216 = 248, which leaves these eight entries unused by any
    // hue.
    for (int i = 248; i < 256; ++i) EXPECT_EQ(palette[i], Rgb6{}) << "entry " << i;
}

// The order matters as much as the values: the snapshot reader takes an entry's index as the
// pixel's colour number.
TEST(Palette, StandardColoursAreTheSixteen) {
    for (int i = 0; i < 16; ++i) EXPECT_EQ(StandardColours()[i], standard16[i]) << "colour " << i;
}

// No level falls halfway between two values, since 255/63 is 85/21 and 21 is odd, so the rounding
// is never ambiguous. Level 32 gives 129.52 and becomes 130.
TEST(Palette, LevelsWidenToTheNearestEightBitValue) {
    for (int level = 0; level <= 63; ++level)
        EXPECT_EQ(Level8(static_cast<std::uint8_t>(level)), std::lround(level * 255.0 / 63.0)) << level;
    // The levels the sixteen colours are made of widen exactly, without rounding: 21 * 255 / 63 =
    // 85.
    EXPECT_EQ(Level8(21), 85);
    EXPECT_EQ(Level8(42), 170);
    EXPECT_EQ(Level8(63), 255);
}

TEST(SetScreenMode, EntersTheModeWithItsParameters) {
    struct Case {
        ScreenMode mode;
        int width, height, maxColour, aspect;
    };
    for (const Case& c :
         {Case{ScreenMode::Title, 320, 200, 255, 213}, Case{ScreenMode::Scene, 640, 480, 15, 256}}) {
        Screen screen(c.mode);
        const Display& display = screen.display();
        EXPECT_EQ(display.mode, c.mode);
        EXPECT_EQ(display.width, c.width);
        EXPECT_EQ(display.height, c.height);
        // One byte per pixel in both modes: 64,000 for the title and 307,200 for the scene.
        EXPECT_EQ(display.pixels.size(), static_cast<std::size_t>(c.width) * c.height);
        EXPECT_EQ(display.maxColour, c.maxColour);
        EXPECT_EQ(display.aspectNumerator, c.aspect);
        EXPECT_EQ(display.currentColour, 15);
        EXPECT_EQ(display.background, 0);
        EXPECT_TRUE(AllBlack(display));
        // The fake device stores a frame when it is told of a mode change or polled, so this shows
        // that the new mode reached the device and not just the display.
        const Frame& shown = screen.host.LastFrame();
        EXPECT_EQ(shown.mode, c.mode);
        EXPECT_EQ(shown.width, c.width);
        EXPECT_EQ(shown.height, c.height);
    }
}

TEST(SetScreenMode, SceneAfterTheIntroStartsAfresh) {
    Screen screen(ScreenMode::Title);
    // The greys stay at or below 60, so no bits are cut off, and every entry but 0 now differs
    // from its standard colour.
    for (int i = 0; i < 16; ++i) WriteColourRegister(screen.console, i, 4 * i, 4 * i, 4 * i);
    // Valid in title mode only: carried over into the scene, it would lie above that mode's
    // highest colour, 15.
    SetColour(screen.console, 200);
    DrawLine(screen.console, {0, 0}, {319, 199});
    screen.console.text.cursorRow = 9;
    screen.console.text.cursorColumn = 12;

    SetScreenMode(screen.console, ScreenMode::Scene);
    const Display& display = screen.display();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(display.palette[i], standard16[i]) << "entry " << i;
    EXPECT_EQ(display.palette[16], Rgb6{});  // the border
    EXPECT_TRUE(AllBlack(display));
    EXPECT_EQ(display.currentColour, 15);
    EXPECT_EQ(screen.console.text.cursorRow, 1);
    EXPECT_EQ(screen.console.text.cursorColumn, 1);
}

// Everything set here differs from what a mode entry would leave, so a needless second entry would
// show. Colour 11 is valid in both modes.
TEST(SetScreenMode, TheCurrentModeAgainChangesNothing) {
    for (ScreenMode mode : {ScreenMode::Scene, ScreenMode::Title}) {
        Screen screen(mode);
        SetColour(screen.console, 11);
        DrawCircle(screen.console, Point{100, 100}, 40);
        WriteColourRegister(screen.console, 3, 1, 2, 3);
        screen.console.text.cursorRow = 5;
        screen.console.text.cursorColumn = 7;
        // This must be a copy: a reference would follow the second call and the comparisons below
        // could not fail.
        const Display before = screen.display();

        SetScreenMode(screen.console, mode);
        const Display& after = screen.display();
        EXPECT_EQ(after.pixels, before.pixels);
        EXPECT_EQ(after.palette, before.palette);
        EXPECT_EQ(after.currentColour, 11);
        EXPECT_EQ(after.version, before.version);
        EXPECT_EQ(screen.console.text.cursorRow, 5);
        EXPECT_EQ(screen.console.text.cursorColumn, 7);
    }
}

// The refused call must also leave the display in the mode it had.
TEST(SetScreenMode, TextModeCannotBeEntered) {
    Screen screen(ScreenMode::Scene);
    ExpectIllegal([&] { SetScreenMode(screen.console, ScreenMode::Text); });
    EXPECT_EQ(screen.display().mode, ScreenMode::Scene);
}

TEST(SetColour, AcceptsOnlyTheModesColourNumbers) {
    struct Case {
        ScreenMode mode;
        int colour;
        bool accepted;
    };
    // The upper bound follows the mode, so 16 is refused in the scene but taken in title mode.
    const std::vector<Case> cases = {
        {ScreenMode::Scene, 0, true},   {ScreenMode::Scene, 15, true},   {ScreenMode::Scene, 16, false},
        {ScreenMode::Scene, -1, false}, {ScreenMode::Scene, 255, false}, {ScreenMode::Title, 255, true},
        {ScreenMode::Title, 16, true},  {ScreenMode::Title, 256, false}, {ScreenMode::Title, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "colour " << c.colour);
        Screen screen(c.mode);
        // Neither the 15 that a mode entry sets nor any colour in the table, so a call that did
        // nothing and a refused call that still stored its number would both be noticed.
        SetColour(screen.console, 7);
        if (c.accepted) {
            SetColour(screen.console, c.colour);
            EXPECT_EQ(screen.display().currentColour, c.colour);
        } else {
            ExpectIllegal([&] { SetColour(screen.console, c.colour); });
            EXPECT_EQ(screen.display().currentColour, 7);
        }
    }
}

// Background 0 is refused although it is the current one: giving a background at all is the error,
// not its value. The foregrounds 4 and 15 would be accepted alone.
TEST(SetColour, RefusesABackgroundAndTextMode) {
    for (ScreenMode mode : {ScreenMode::Scene, ScreenMode::Title}) {
        Screen screen(mode);
        SetColour(screen.console, 9);
        ExpectIllegal([&] { SetColour(screen.console, 4, 0); });
        ExpectIllegal([&] { SetColour(screen.console, 15, 1); });
        EXPECT_EQ(screen.display().currentColour, 9);
        EXPECT_EQ(screen.display().background, 0);
    }
    // `Screen` can't be used here, as its constructor enters a mode and text mode can't be
    // entered. Colour 1 is valid in both other modes, so only the mode can cause the refusal.
    FakeDevice host;
    Console console(host);
    ExpectIllegal([&] { SetColour(console, 1); });
}

TEST(ClearScreen, BlanksThePictureAndKeepsColourAndPalette) {
    for (ScreenMode mode : {ScreenMode::Scene, ScreenMode::Title}) {
        Screen screen(mode);
        SetColour(screen.console, 13);
        WriteColourRegister(screen.console, 2, 10, 20, 30);
        DrawLine(screen.console, {0, 0}, {100, 100});
        screen.console.text.cursorRow = 4;
        screen.console.text.cursorColumn = 6;
        // Copied before the clear, along with the version, which must change so that the blank
        // picture counts as a new one.
        const Palette palette = screen.display().palette;
        const std::uint64_t version = screen.display().version;

        ClearScreen(screen.console);
        EXPECT_TRUE(AllBlack(screen.display()));
        EXPECT_EQ(screen.display().currentColour, 13);
        EXPECT_EQ(screen.display().palette, palette);
        EXPECT_NE(screen.display().version, version);
        EXPECT_EQ(screen.console.text.cursorRow, 1);
        EXPECT_EQ(screen.console.text.cursorColumn, 1);
    }
}

TEST(WriteColourRegister, KeepsTheLowSixBitsAndShowsAtOnce) {
    struct Case {
        int index, red, green, blue;
        Rgb6 kept;
    };
    // Only the low six bits count: 64 + 10 keeps 10, 255 keeps 63, and 64, 128 and 192 all keep 0.
    // The third case writes the black that entry 0 already holds, and the version must still
    // change.
    const std::vector<Case> cases = {
        {5, 10, 20, 30, {10, 20, 30}},
        {5, 64 + 10, 255, 63, {10, 63, 63}},
        {0, 64, 128, 192, {0, 0, 0}},
        {255, 61, 61, 61, {61, 61, 61}},
    };
    // Entry 255 is written in scene mode too: the registers number 256 there as well, though
    // drawing colours stop at 15.
    for (ScreenMode mode : {ScreenMode::Title, ScreenMode::Scene}) {
        for (const Case& c : cases) {
            Screen screen(mode);
            DrawLine(screen.console, {0, 0}, {20, 0}, c.index);
            const std::vector<std::uint8_t> pixels = screen.display().pixels;
            const Palette before = screen.display().palette;
            const std::uint64_t version = screen.display().version;

            WriteColourRegister(screen.console, c.index, c.red, c.green, c.blue);
            const Frame frame = screen.display().View();
            EXPECT_EQ((*frame.palette)[c.index], c.kept) << "entry " << c.index;
            EXPECT_NE(frame.version, version);
            // A register write recolours the picture through the palette alone; the stored colour
            // numbers stay as they were.
            EXPECT_EQ(screen.display().pixels, pixels);
            for (int i = 0; i < 256; ++i) {
                if (i == c.index) continue;
                EXPECT_EQ(screen.display().palette[i], before[i]) << "entry " << i;
            }
        }
    }
}

// Clearing keeps a written register, while entering another mode drops it, even for entry 40,
// which lies beyond the scene's sixteen colours.
TEST(WriteColourRegister, LastsUntilTheNextModeEntry) {
    Screen screen(ScreenMode::Title);
    WriteColourRegister(screen.console, 40, 1, 2, 3);
    ClearScreen(screen.console);
    EXPECT_EQ(screen.display().palette[40], (Rgb6{1, 2, 3}));
    SetScreenMode(screen.console, ScreenMode::Scene);
    EXPECT_NE(screen.display().palette[40], (Rgb6{1, 2, 3}));
}

}  // namespace
}  // namespace pelvorin
