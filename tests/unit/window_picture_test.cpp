// The window's picture: where it stands, how it is scaled, and its colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <vector>

#include "platform/window/picture.hpp"

namespace pelvorin {
namespace {

struct LayoutCase {
    int outputWidth, outputHeight, frameWidth, frameHeight;
    PictureRect picture;
    int prescaleWidth, prescaleHeight;
    bool smooth;
};

// Sharp, the default: the whole multiple per axis at or above the picture, shrunk to it.
TEST(PictureLayout, FillsTheLargest43RectangleAndPrescalesByTheWholeMultipleAboveIt) {
    const LayoutCase rows[] = {
        {640, 480, 640, 480, {0, 0, 640, 480}, 640, 480, false},
        {640, 480, 320, 200, {0, 0, 640, 480}, 640, 600, true},  // title pixels 1.2 times as tall
        {1600, 1200, 320, 200, {0, 0, 1600, 1200}, 1600, 1200, false},
        {1280, 960, 320, 200, {0, 0, 1280, 960}, 1280, 1000, true},
        {1280, 1000, 640, 480, {0, 20, 1280, 960}, 1280, 960, false},    // bands above and below
        {1920, 1080, 640, 480, {240, 0, 1440, 1080}, 1920, 1440, true},  // bands left and right
        {1000, 700, 640, 480, {33, 0, 933, 700}, 1280, 960, true},       // 1.46: 2x, shrunk
        {1366, 768, 320, 200, {171, 0, 1024, 768}, 1280, 800, true},
        {320, 240, 640, 480, {0, 0, 320, 240}, 640, 480, true},  // smaller than the frame
    };
    for (const LayoutCase& row : rows) {
        const PictureLayout layout =
            LayoutPicture(row.outputWidth, row.outputHeight, row.frameWidth, row.frameHeight);
        SCOPED_TRACE(testing::Message() << row.outputWidth << "x" << row.outputHeight << " showing "
                                        << row.frameWidth << "x" << row.frameHeight);
        EXPECT_EQ(layout.picture, row.picture);
        EXPECT_EQ(layout.prescaleWidth, row.prescaleWidth);
        EXPECT_EQ(layout.prescaleHeight, row.prescaleHeight);
        EXPECT_EQ(layout.smooth, row.smooth);
    }
}

// Each filter and whole sizes, on the scene and on the title mode's 1.2.
TEST(PictureLayout, EachStyleChoosesThePictureAndItsPrescale) {
    struct Row {
        PictureStyle style;
        LayoutCase layout;
    };
    constexpr PictureFilter nearest = PictureFilter::Nearest, sharp = PictureFilter::Sharp,
                            smooth = PictureFilter::Smooth;
    const Row rows[] = {
        // Nearest-neighbour to the picture itself: nothing left to stretch.
        {{nearest, false}, {1000, 750, 640, 480, {0, 0, 1000, 750}, 1000, 750, false}},
        {{nearest, false}, {1280, 960, 320, 200, {0, 0, 1280, 960}, 1280, 960, false}},
        {{nearest, false}, {320, 240, 640, 480, {0, 0, 320, 240}, 320, 240, false}},
        // Linear from the frame itself, at a whole multiple too.
        {{smooth, false}, {1000, 750, 640, 480, {0, 0, 1000, 750}, 640, 480, true}},
        {{smooth, false}, {1280, 960, 640, 480, {0, 0, 1280, 960}, 640, 480, true}},
        {{smooth, false}, {640, 480, 640, 480, {0, 0, 640, 480}, 640, 480, false}},
        // Whole multiples of 640 x 480 in both modes, centred in black.
        {{sharp, true}, {1000, 750, 640, 480, {180, 135, 640, 480}, 640, 480, false}},
        {{sharp, true}, {1000, 750, 320, 200, {180, 135, 640, 480}, 640, 600, true}},
        {{sharp, true}, {1920, 1080, 640, 480, {320, 60, 1280, 960}, 1280, 960, false}},
        {{sharp, true}, {1280, 960, 640, 480, {0, 0, 1280, 960}, 1280, 960, false}},
        {{nearest, true}, {1000, 750, 320, 200, {180, 135, 640, 480}, 640, 480, false}},
        {{smooth, true}, {1366, 768, 320, 200, {363, 144, 640, 480}, 320, 200, true}},
        // No whole multiple fits: as without.
        {{sharp, true}, {639, 480, 640, 480, {0, 0, 639, 479}, 640, 480, true}},
        {{nearest, true}, {500, 400, 640, 480, {0, 12, 500, 375}, 500, 375, false}},
    };
    for (const Row& row : rows) {
        const LayoutCase& expected = row.layout;
        const PictureLayout layout = LayoutPicture(expected.outputWidth, expected.outputHeight,
                                                   expected.frameWidth, expected.frameHeight, row.style);
        SCOPED_TRACE(testing::Message()
                     << expected.outputWidth << "x" << expected.outputHeight << " showing "
                     << expected.frameWidth << "x" << expected.frameHeight << ", filter "
                     << static_cast<int>(row.style.filter) << (row.style.wholeSizes ? ", whole sizes" : ""));
        EXPECT_EQ(layout.picture, expected.picture);
        EXPECT_EQ(layout.prescaleWidth, expected.prescaleWidth);
        EXPECT_EQ(layout.prescaleHeight, expected.prescaleHeight);
        EXPECT_EQ(layout.smooth, expected.smooth);
    }
    // The style as today's window has it, sharp at any size.
    EXPECT_EQ(LayoutPicture(1366, 768, 320, 200).picture, LayoutPicture(1366, 768, 320, 200, {}).picture);
}

TEST(PictureLayout, NothingToShowInAnEmptyWindow) {
    EXPECT_EQ(LayoutPicture(0, 0, 640, 480).picture, PictureRect{});
    EXPECT_EQ(LayoutPicture(-5, 480, 640, 480).picture, PictureRect{});
}

TEST(OpeningSize, WholeMultiplesWhereOneFitsElseTheLargestFourByThree) {
    struct Row {
        int width, height;
        WindowSize size;
    };
    const Row rows[] = {
        {800, 600, {640, 480}},
        {1280, 1024, {1280, 960}},
        {1278, 1003, {640, 480}},
        {1920, 1050, {1280, 960}},
        {2560, 1413, {1280, 960}},
        {2560, 1440, {1920, 1440}},
        {3840, 2130, {2560, 1920}},
        {1919, 1440, {1280, 960}},
        {640, 480, {640, 480}},
        // A 640 x 480 desktop under a frame with a title bar; an 800 x 480 netbook's.
        {638, 459, {612, 459}},
        {798, 455, {604, 453}},
        {600, 400, {532, 399}},
        {639, 480, {636, 477}},
        {400, 200, {320, 240}},
        {0, 0, {320, 240}},
    };
    for (const Row& row : rows) {
        const WindowSize size = OpeningSize(row.width, row.height);
        EXPECT_EQ(size, row.size) << row.width << "x" << row.height;
        EXPECT_EQ(size.width * 3, size.height * 4) << row.width << "x" << row.height;
    }
}

TEST(OpeningSize, AWantedSizeWhereTheAreaHoldsIt) {
    struct Row {
        WindowSize wanted;
        int width, height;
        WindowSize size;
    };
    const Row rows[] = {
        {{1000, 700}, 1920, 1050, {1000, 700}}, {{1920, 1050}, 1920, 1050, {1920, 1050}},
        {{1921, 700}, 1920, 1050, {1280, 960}}, {{1000, 1051}, 1920, 1050, {1280, 960}},
        {{319, 240}, 1920, 1050, {1280, 960}},  {{0, 0}, 800, 600, {640, 480}},
        {{700, 500}, 638, 459, {612, 459}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(FittedSize(row.wanted, row.width, row.height), row.size)
            << row.wanted.width << "x" << row.wanted.height << " in " << row.width << "x" << row.height;
}

TEST(Colours, SixBitLevelsShowAsTheSnapshotsShowThem) {
    Palette palette{};
    palette[1] = {0, 0, 42};
    palette[6] = {42, 21, 0};
    palette[15] = {63, 63, 63};
    XrgbTable table = XrgbOf(palette);
    EXPECT_EQ(table[0], 0x000000u);
    EXPECT_EQ(table[1], 0x0000AAu);  // the standard colours come out as 0x55, 0xAA and 0xFF
    EXPECT_EQ(table[6], 0xAA5500u);
    EXPECT_EQ(table[15], 0xFFFFFFu);
    // Every level in every channel, rounded to nearest (the intro's greys are not multiples of 21).
    for (std::uint8_t level = 0; level < 64; ++level) {
        palette[level] = {level, 0, 0};
        palette[64 + level] = {0, level, 0};
        palette[128 + level] = {0, 0, level};
    }
    table = XrgbOf(palette);
    for (std::uint32_t level = 0; level < 64; ++level) {
        const std::uint32_t shown = (level * 255 + 31) / 63;
        EXPECT_EQ(table[level], shown << 16) << level;
        EXPECT_EQ(table[64 + level], shown << 8) << level;
        EXPECT_EQ(table[128 + level], shown) << level;
    }
    EXPECT_EQ(table[62], 251u << 16);
}

TEST(Colours, ConvertFrameGoesThroughThePaletteRowByRow) {
    const std::uint8_t pixels[] = {0, 1, 2, 2, 1, 0};
    Palette palette{};
    palette[1] = {63, 0, 0};
    palette[2] = {0, 0, 63};
    const Frame frame{pixels, 3, 2, &palette, 1, ScreenMode::Scene};
    std::vector<std::uint32_t> out(10, 0xDEADBEEF);
    ConvertFrame(frame, XrgbOf(palette), out.data(), 5);
    const std::vector<std::uint32_t> expected = {0x000000, 0xFF0000, 0x0000FF, 0xDEADBEEF, 0xDEADBEEF,
                                                 0x0000FF, 0xFF0000, 0x000000, 0xDEADBEEF, 0xDEADBEEF};
    EXPECT_EQ(out, expected);
}

// Every way of converting, each against the palette itself: the window's own choice, and each
// path this processor can take.
struct Conversion {
    const char* name;
    std::optional<ConversionPath> path;  // none: the one ConvertFrame picks
};

class Converting : public ::testing::TestWithParam<Conversion> {
protected:
    void SetUp() override {
        if (GetParam().path && !CanConvertBy(*GetParam().path)) GTEST_SKIP() << "not on this processor";
    }

    // The frame converted into rows `pitch` pixels apart, in a buffer that starts out all `unwritten`.
    std::vector<std::uint32_t> Convert(const Frame& frame, int pitch) const {
        std::vector<std::uint32_t> out(static_cast<std::size_t>(pitch) * frame.height, unwritten);
        if (GetParam().path)
            ConvertFrame(frame, XrgbOf(*frame.palette), out.data(), pitch, *GetParam().path);
        else
            ConvertFrame(frame, XrgbOf(*frame.palette), out.data(), pitch);
        return out;
    }

    // What every pixel should be: its palette entry's levels as Level8 shows them.
    static std::vector<std::uint32_t> Expected(const Frame& frame, int pitch) {
        std::vector<std::uint32_t> out(static_cast<std::size_t>(pitch) * frame.height, unwritten);
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const Rgb6& entry = (*frame.palette)[frame.pixels[y * frame.width + x]];
                out[static_cast<std::size_t>(y) * pitch + x] = std::uint32_t{Level8(entry.red)} << 16 |
                                                               std::uint32_t{Level8(entry.green)} << 8 |
                                                               Level8(entry.blue);
            }
        return out;
    }

    static constexpr std::uint32_t unwritten = 0xDEADBEEF;
};

Palette RandomPalette(std::mt19937& random) {
    std::uniform_int_distribution<int> level(0, 63);
    Palette palette;
    for (Rgb6& entry : palette)
        entry = {static_cast<std::uint8_t>(level(random)), static_cast<std::uint8_t>(level(random)),
                 static_cast<std::uint8_t>(level(random))};
    return palette;
}

Palette GreyPalette() {
    Palette palette;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const auto level = static_cast<std::uint8_t>(i * 37 % 64);
        palette[i] = {level, level, level};
    }
    return palette;
}

// Pixels below `limit`; with no limit, each 16 pixels of a row below a limit of their own, so
// that one row mixes spans of one, two and four groups and ones only the table can take.
std::vector<std::uint8_t> RandomPixels(std::mt19937& random, int width, int height, int limit) {
    const int limits[] = {16, 32, 64, 256};
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; x += 16) {
            const int below = limit ? limit : limits[std::uniform_int_distribution<int>(0, 3)(random)];
            std::uniform_int_distribution<int> index(0, below - 1);
            for (int i = x; i < std::min(width, x + 16); ++i)
                pixels[static_cast<std::size_t>(y) * width + i] = static_cast<std::uint8_t>(index(random));
        }
    return pixels;
}

// Both modes' frames, and widths on either side of the 16 and 64 pixels taken at once.
TEST_P(Converting, EveryPixelIsItsPaletteEntryWhateverItsIndex) {
    struct Row {
        int width, height, pitch, limit;  // limit 0: mixed
    };
    const Row rows[] = {
        {640, 480, 640, 16}, {320, 200, 320, 32}, {320, 200, 320, 64}, {320, 200, 320, 256}, {640, 8, 640, 0},
        {1, 3, 2, 256},      {15, 4, 15, 16},     {16, 4, 19, 32},     {17, 5, 17, 0},       {63, 3, 64, 64},
        {64, 3, 64, 0},      {65, 3, 70, 0},      {127, 6, 127, 0},    {200, 7, 203, 0},
    };
    std::mt19937 random(20261223);
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message()
                     << row.width << "x" << row.height << " pitch " << row.pitch << " below " << row.limit);
        const Palette palette = RandomPalette(random);
        // One byte in, so that no row starts on a 16-byte boundary.
        std::vector<std::uint8_t> pixels = RandomPixels(random, row.width, row.height, row.limit);
        pixels.insert(pixels.begin(), 0);
        const Frame frame{pixels.data() + 1, row.width, row.height, &palette, 1, ScreenMode::Title};
        ASSERT_EQ(Convert(frame, row.pitch), Expected(frame, row.pitch));
    }
}

// A frame of colour 0 but for one pixel: wherever it stands, an index on either side of a
// group's edge decides how many groups its whole span is looked up in.
TEST_P(Converting, OneIndexDecidesHowItsSpanIsLookedUp) {
    const int width = 150;  // two spans of 64, one of 16 and a tail of 6
    std::mt19937 random(7);
    const Palette palette = RandomPalette(random);
    for (const int index : {15, 16, 31, 32, 63, 64, 127, 128, 255})
        for (const int x : {0, 15, 16, 63, 64, 127, 128, 143, 144, 149}) {
            std::vector<std::uint8_t> pixels(width, 0);
            pixels[x] = static_cast<std::uint8_t>(index);
            const Frame frame{pixels.data(), width, 1, &palette, 1, ScreenMode::Title};
            ASSERT_EQ(Convert(frame, width), Expected(frame, width)) << "index " << index << " at " << x;
        }
}

// The intro's colours are greys, which one lookup serves for all three channels; a colour that
// is not quite grey must still come out as itself.
TEST_P(Converting, GreysAndColoursAmongGreys) {
    struct Row {
        int index;
        Rgb6 colour;
    };
    const Row rows[] = {
        {-1, {}},            // all grey
        {0, {0, 0, 1}},      // blue off in the first group
        {15, {20, 21, 20}},  // green
        {31, {40, 39, 39}},  // red, in the second group
        {40, {5, 5, 6}},     // the third
        {63, {62, 63, 63}},  // the fourth
    };
    std::mt19937 random(11);
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "colour at " << row.index);
        Palette palette = GreyPalette();
        if (row.index >= 0) palette[row.index] = row.colour;
        const std::vector<std::uint8_t> pixels = RandomPixels(random, 320, 20, 0);
        const Frame frame{pixels.data(), 320, 20, &palette, 1, ScreenMode::Title};
        ASSERT_EQ(Convert(frame, 320), Expected(frame, 320));
    }
}

INSTANTIATE_TEST_SUITE_P(Picture, Converting,
                         ::testing::Values(Conversion{"Fastest", std::nullopt},
                                           Conversion{"Lookup", ConversionPath::Lookup},
                                           Conversion{"Ssse3", ConversionPath::Ssse3},
                                           Conversion{"Avx", ConversionPath::Avx}),
                         [](const testing::TestParamInfo<Conversion>& tested) { return tested.param.name; });

TEST(ScaleSteps, AWholeMultipleIsNearestNeighbourWithNothingBlended) {
    for (const auto& [frame, multiple] : {std::pair{320, 2}, {200, 3}, {640, 1}, {480, 4}}) {
        const std::vector<ScaleStep> steps = ScaleSteps(frame, frame * multiple, frame * multiple);
        for (int i = 0; i < frame * multiple; ++i)
            ASSERT_EQ(steps[i], (ScaleStep{i / multiple, i / multiple, 0}))
                << frame << " x" << multiple << " at " << i;
    }
}

// The title mode's 1.2 and odd window sizes: each screen pixel shows one frame pixel, or the
// blend of two neighbours where it straddles their edge, never more.
TEST(ScaleSteps, BlendOnlyAcrossAnEdgeAndSymmetricEndToEnd) {
    struct Row {
        int frame, prescaled, picture;
    };
    const Row rows[] = {{200, 400, 480}, {200, 800, 960},   {640, 1280, 1440}, {320, 960, 1024},
                        {640, 640, 700}, {200, 1000, 1080}, {640, 640, 320}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.frame << " -> " << row.prescaled << " -> " << row.picture);
        const std::vector<ScaleStep> steps = ScaleSteps(row.frame, row.prescaled, row.picture);
        ASSERT_EQ(static_cast<int>(steps.size()), row.picture);
        EXPECT_EQ(steps.front().first, 0);
        EXPECT_EQ(steps.back().second, row.frame - 1);
        int blended = 0;
        for (int i = 0; i < row.picture; ++i) {
            const ScaleStep& step = steps[i];
            ASSERT_TRUE(step.second == step.first || step.second == step.first + 1) << i;
            ASSERT_EQ(step.weight == 0, step.second == step.first) << i;
            ASSERT_LT(step.weight, 256) << i;
            if (i > 0) {
                ASSERT_GE(step.first, steps[i - 1].first) << i;
            }
            // A mirror image of the frame scales to the mirror image of the picture.
            const ScaleStep& mirror = steps[row.picture - 1 - i];
            const int mirroredFirst = row.frame - 1 - step.second;
            ASSERT_EQ(mirror.first, step.weight == 0 ? row.frame - 1 - step.first : mirroredFirst) << i;
            if (step.weight) {
                ASSERT_NEAR(mirror.weight, 256 - step.weight, 1) << i;
            }
            blended += step.weight != 0;
        }
        // A soft edge is one prescaled pixel wide: where prescaling by whole multiples already
        // did most of the work, most screen pixels show one frame pixel alone.
        if (row.prescaled >= 2 * row.frame) {
            EXPECT_LE(blended, row.picture - row.prescaled + row.frame) << blended;
        }
    }
}

TEST(ScalePicture, WholeMultiplesRepeatEachPixel) {
    const std::uint32_t frame[] = {1, 2, 3, 4, 5, 6};  // 3 x 2
    PictureLayout layout;
    layout.picture = {1, 1, 6, 4};  // where it stands is the caller's business: rows start at `out`
    layout.prescaleWidth = 6;
    layout.prescaleHeight = 4;
    std::vector<std::uint32_t> out(7 * 4, 0);
    ScalePicture(frame, 3, 2, layout, out.data(), 7);
    const std::vector<std::uint32_t> expected = {1, 1, 2, 2, 3, 3, 0,  //
                                                 1, 1, 2, 2, 3, 3, 0,  //
                                                 4, 4, 5, 5, 6, 6, 0,  //
                                                 4, 4, 5, 5, 6, 6, 0};
    EXPECT_EQ(out, expected);
}

// A frame of as many colours as pixels, each one's own.
std::vector<std::uint32_t> NumberedFrame(int width, int height) {
    std::vector<std::uint32_t> frame(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
    return frame;
}

// Nearest all the way: at any size every screen pixel is the frame pixel under its centre, so
// one of the frame's colours, and a picture at least as large as the frame shows all of them.
TEST(ScalePicture, NearestShowsOnlyTheFramesColoursAtAnySize) {
    struct Row {
        int frameWidth, frameHeight, outputWidth, outputHeight;
    };
    const Row rows[] = {{320, 200, 1000, 750}, {640, 480, 900, 675}, {320, 200, 700, 525},
                        {640, 480, 1366, 768}, {320, 200, 320, 240}, {640, 480, 500, 375}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.frameWidth << "x" << row.frameHeight << " in "
                                        << row.outputWidth << "x" << row.outputHeight);
        const std::vector<std::uint32_t> frame = NumberedFrame(row.frameWidth, row.frameHeight);
        const PictureLayout layout = LayoutPicture(row.outputWidth, row.outputHeight, row.frameWidth,
                                                   row.frameHeight, {PictureFilter::Nearest, false});
        const PictureRect& picture = layout.picture;
        std::vector<std::uint32_t> out(static_cast<std::size_t>(picture.width) * picture.height);
        ScalePicture(frame.data(), row.frameWidth, row.frameHeight, layout, out.data(), picture.width);
        std::vector<bool> seen(frame.size());
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                // The centre of (x, y) in frame pixels.
                const int frameX =
                    static_cast<int>((2 * x + 1) * std::int64_t{row.frameWidth} / (2 * picture.width));
                const int frameY =
                    static_cast<int>((2 * y + 1) * std::int64_t{row.frameHeight} / (2 * picture.height));
                const std::size_t under = static_cast<std::size_t>(frameY) * row.frameWidth + frameX;
                ASSERT_EQ(out[static_cast<std::size_t>(y) * picture.width + x], frame[under])
                    << x << "," << y;
                seen[under] = true;
            }
        if (picture.width >= row.frameWidth && picture.height >= row.frameHeight) {
            EXPECT_EQ(std::count(seen.begin(), seen.end(), false), 0);
        }
    }
}

// Linear all the way blends at every edge, even at a whole multiple, where sharp mixes nothing.
TEST(ScalePicture, SmoothBlendsEvenAtAWholeMultiple) {
    const std::uint32_t frame[] = {0x000000, 0xFCFCFC};  // 2 x 1
    for (const PictureFilter filter : {PictureFilter::Smooth, PictureFilter::Sharp}) {
        PictureLayout layout = LayoutPicture(4, 3, 2, 1, {filter, false});
        ASSERT_EQ(layout.picture, (PictureRect{0, 0, 4, 3}));
        layout.picture.height = 1;  // the one row is enough
        layout.prescaleHeight = 1;
        std::uint32_t out[4] = {};
        ScalePicture(frame, 2, 1, layout, out, 4);
        const std::vector<std::uint32_t> seen(out, out + 4);
        if (filter == PictureFilter::Smooth)
            EXPECT_EQ(seen, (std::vector<std::uint32_t>{0x000000, 0x3F3F3F, 0xBDBDBD, 0xFCFCFC}));
        else
            EXPECT_EQ(seen, (std::vector<std::uint32_t>{0x000000, 0x000000, 0xFCFCFC, 0xFCFCFC}));
    }
}

// Sharp keeps every edge between two game pixels to one screen pixel of blend at any size,
// below 2x too; linear all the way spreads an edge over a game pixel's width of screen.
TEST(ScaleSteps, SharpBlendsEachEdgeOverOneScreenPixelAtMost) {
    struct Row {
        int frame, picture;
    };
    const Row rows[] = {{640, 933},  {640, 700}, {480, 700}, {640, 1270}, {480, 1080},
                        {640, 2112}, {200, 240}, {200, 768}, {320, 1024}, {640, 500}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.frame << " to " << row.picture);
        // The one axis, as LayoutPicture has it: a row as long as the picture's width.
        const PictureLayout layout = LayoutPicture(row.picture, 100000, row.frame, 1);
        ASSERT_EQ(layout.picture.width, row.picture);
        const auto blendsPerEdge = [&](int prescaled) {
            std::vector<int> blends(row.frame);
            for (const ScaleStep& step : ScaleSteps(row.frame, prescaled, row.picture))
                if (step.weight) {
                    EXPECT_EQ(step.second, step.first + 1) << "a blend of pixels that are no neighbours";
                    ++blends[step.first];
                }
            return *std::max_element(blends.begin(), blends.end());
        };
        EXPECT_LE(blendsPerEdge(layout.prescaleWidth), 1) << "prescaled to " << layout.prescaleWidth;
        if (row.picture > row.frame && row.picture < 2 * row.frame) {
            EXPECT_EQ(blendsPerEdge(row.frame), 2) << "linear all the way";
        }
    }
}

TEST(ScalePicture, AnEdgeBlendsEachChannelOnItsOwn) {
    // Red over blue, two rows stretched to five: only the row on their edge mixes.
    const std::uint32_t frame[] = {0xFF0000, 0x0000FF};
    PictureLayout layout;
    layout.picture = {0, 0, 1, 5};
    layout.prescaleWidth = 1;
    layout.prescaleHeight = 4;
    layout.smooth = true;
    std::uint32_t out[5] = {};
    ScalePicture(frame, 1, 2, layout, out, 1);
    EXPECT_EQ(out[0], 0xFF0000u);
    EXPECT_EQ(out[4], 0x0000FFu);
    for (int y = 1; y < 4; ++y) {
        const std::uint32_t red = out[y] >> 16, green = out[y] >> 8 & 0xFF, blue = out[y] & 0xFF;
        EXPECT_EQ(green, 0u) << y;
        EXPECT_GE(red + blue, 254u) << y;
        EXPECT_LE(red + blue, 255u) << y;
        EXPECT_LE(blue, out[y + 1] & 0xFF) << y;
    }
    EXPECT_EQ(out[2], 0x7F007Fu);  // the middle row sits exactly on the edge
}

}  // namespace
}  // namespace pelvorin
