// The animated GIF of a game, read back with giflib: its frames, their delays, the rectangles
// they change and their colour tables, and every composed picture equal to the screen's.
#include "snapshot/gif_writer.hpp"

#include <fcntl.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "support/share_screens.hpp"

namespace pelvorin {
namespace {

struct Image {
    int x = 0, y = 0, width = 0, height = 0;
    int delay = 0;
    bool ownColours = false;
    std::vector<std::uint32_t> colours;  // 0xRRGGBB, the table the image is drawn with
    std::vector<std::uint8_t> picture;   // the whole picture once it is drawn, RGB
};

struct DecodedGif {
    int width = 0, height = 0;
    std::vector<Image> images;
    bool loops = false;  // a NETSCAPE2.0 block asks for the animation again
};

std::vector<std::uint32_t> ColoursOf(const ColorMapObject* map) {
    std::vector<std::uint32_t> colours;
    for (int i = 0; i < map->ColorCount; ++i)
        colours.push_back(std::uint32_t{map->Colors[i].Red} << 16 | std::uint32_t{map->Colors[i].Green} << 8 |
                          map->Colors[i].Blue);
    return colours;
}

bool AsksToLoop(const ExtensionBlock* blocks, int count) {
    for (int i = 0; i < count; ++i)
        if (blocks[i].Function == APPLICATION_EXT_FUNC_CODE) return true;
    return false;
}

// The whole file through DGifSlurp, each frame drawn over the last as its disposal asks.
DecodedGif Decode(const std::filesystem::path& path) {
    DecodedGif decoded;
    int code = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &code);
    EXPECT_TRUE(gif) << GifErrorString(code);
    if (!gif) return decoded;
    EXPECT_EQ(GIF_OK, DGifSlurp(gif)) << GifErrorString(gif->Error);
    decoded.width = gif->SWidth;
    decoded.height = gif->SHeight;
    decoded.loops = AsksToLoop(gif->ExtensionBlocks, gif->ExtensionBlockCount);
    std::vector<std::uint8_t> canvas(static_cast<std::size_t>(gif->SWidth) * gif->SHeight * 3);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& saved = gif->SavedImages[i];
        const GifImageDesc& desc = saved.ImageDesc;
        decoded.loops |= AsksToLoop(saved.ExtensionBlocks, saved.ExtensionBlockCount);
        Image image;
        image.x = desc.Left, image.y = desc.Top, image.width = desc.Width, image.height = desc.Height;
        GraphicsControlBlock control{};
        EXPECT_EQ(GIF_OK, DGifSavedExtensionToGCB(gif, i, &control)) << "image " << i;
        EXPECT_EQ(DISPOSE_DO_NOT, control.DisposalMode) << "image " << i;
        EXPECT_EQ(NO_TRANSPARENT_COLOR, control.TransparentColor) << "image " << i;
        image.delay = control.DelayTime;
        image.ownColours = desc.ColorMap != nullptr;
        image.colours = ColoursOf(desc.ColorMap ? desc.ColorMap : gif->SColorMap);
        for (int y = 0; y < desc.Height; ++y)
            for (int x = 0; x < desc.Width; ++x) {
                const int index = saved.RasterBits[static_cast<std::size_t>(y) * desc.Width + x];
                EXPECT_LT(index, static_cast<int>(image.colours.size()));
                const std::uint32_t colour = image.colours.at(index);
                std::uint8_t* pixel =
                    &canvas[(static_cast<std::size_t>(desc.Top + y) * gif->SWidth + desc.Left + x) * 3];
                pixel[0] = static_cast<std::uint8_t>(colour >> 16);
                pixel[1] = static_cast<std::uint8_t>(colour >> 8);
                pixel[2] = static_cast<std::uint8_t>(colour);
            }
        image.picture = canvas;
        decoded.images.push_back(std::move(image));
    }
    DGifCloseFile(gif, &code);
    return decoded;
}

// The palette's first `count` entries as the snapshot shows them.
std::vector<std::uint32_t> Colours8(const Palette& palette, int count) {
    std::vector<std::uint32_t> colours;
    for (int i = 0; i < count; ++i)
        colours.push_back(std::uint32_t{Level8(palette[i].red)} << 16 |
                          std::uint32_t{Level8(palette[i].green)} << 8 | Level8(palette[i].blue));
    return colours;
}

struct GifWriterTest : RecordingTest {
    GifWriterTest() : RecordingTest(".gif") {}

    GifWriter Open() {
        std::string error;
        std::optional<GifWriter> writer = GifWriter::Open(file.string(), &error);
        EXPECT_TRUE(writer) << error;
        return std::move(*writer);
    }
    static void Finish(GifWriter& writer, double seconds) {
        std::string error;
        EXPECT_TRUE(writer.Finish(seconds, &error)) << error;
    }
};

TEST_F(GifWriterTest, AGamesScreensComeBackAsShownInTheirExactColours) {
    const Screen title = TitleScreen();
    Screen touched = title;  // ten pixels of the title square changed: rows 20 to 29, columns 10 to 19
    for (int y = 20; y < 30; ++y)
        for (int x = 10; x < 20; ++x) touched.At(x, y) = static_cast<std::uint8_t>(255 - touched.At(x, y));
    const Screen scene = SceneScreen();
    Screen faded = scene;  // the scene again with one of its colours changed: the angler's hat
    constexpr int changed = 4;
    faded.palette[changed] = {10, 20, 30};
    const Screen text;  // the text mode: nothing to show

    GifWriter writer = Open();
    const double beat = 1.0 / 35;
    ASSERT_TRUE(writer.AddFrame(title.View(), 0));
    ASSERT_TRUE(writer.AddFrame(touched.View(), beat));
    ASSERT_TRUE(writer.AddFrame(scene.View(), 2 * beat));
    ASSERT_TRUE(writer.AddFrame(scene.View(), 3 * beat));  // the same again: the scene stays longer
    ASSERT_TRUE(writer.AddFrame(text.View(), 4 * beat));
    ASSERT_TRUE(writer.AddFrame(faded.View(), 5 * beat));
    Finish(writer, 10 * beat);

    const DecodedGif gif = Decode(file);
    EXPECT_EQ(640, gif.width);
    EXPECT_EQ(480, gif.height);
    EXPECT_FALSE(gif.loops) << "played once: no loop block";
    ASSERT_EQ(4u, gif.images.size());
    // Shown from 0, 2.857, 5.714 and 14.29 hundredths until 28.57: each start rounded.
    const int delays[] = {3, 3, 8, 15};
    const Screen* screens[] = {&title, &touched, &scene, &faded};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("image " + std::to_string(i));
        const Image& image = gif.images[i];
        EXPECT_EQ(delays[i], image.delay);
        EXPECT_EQ(ShownRgb(screens[i]->View()), image.picture);
    }
    // The title in the 256 colours of the file's table, and the square that changed in it in
    // those again. The scene's 16 colours are the first 16 of the title's start-up palette, so
    // it too is drawn in them; once one of its colours changes, in 16 of its own, only where
    // that colour shows.
    const Image &first = gif.images[0], &second = gif.images[1], &third = gif.images[2],
                &fourth = gif.images[3];
    EXPECT_EQ((std::vector<int>{0, 0, 640, 480}),
              (std::vector<int>{first.x, first.y, first.width, first.height}));
    EXPECT_FALSE(first.ownColours);
    EXPECT_EQ(Colours8(title.palette, 256), first.colours);
    EXPECT_EQ((std::vector<int>{20, 48, 20, 24}),
              (std::vector<int>{second.x, second.y, second.width, second.height}));
    EXPECT_FALSE(second.ownColours);
    EXPECT_FALSE(third.ownColours);
    EXPECT_EQ(Colours8(scene.palette, 16),
              std::vector<std::uint32_t>(third.colours.begin(), third.colours.begin() + 16));
    EXPECT_TRUE(fourth.ownColours);
    EXPECT_EQ(Colours8(faded.palette, 16), fourth.colours);
    int top = 480, bottom = -1, left = 640, right = -1;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (scene.pixels[static_cast<std::size_t>(y) * 640 + x] == changed) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
    ASSERT_GE(bottom, 0) << "the scene shows colour " << changed;
    EXPECT_EQ((std::vector<int>{left, top, right - left + 1, bottom - top + 1}),
              (std::vector<int>{fourth.x, fourth.y, fourth.width, fourth.height}));
}

// The intro's 35 pictures a second are no whole number of hundredths: each delay is 2 or 3 so
// that every picture starts within half a hundredth of its time, and the whole lasts as long.
TEST_F(GifWriterTest, ThirtyFivePicturesASecondKeepTheirTimeInHundredths) {
    Screen title = TitleScreen();
    GifWriter writer = Open();
    for (int i = 0; i < 70; ++i) {
        title.At(i, 0) ^= 1;
        ASSERT_TRUE(writer.AddFrame(title.View(), i / 35.0));
    }
    Finish(writer, 2.0);
    const DecodedGif gif = Decode(file);
    ASSERT_EQ(70u, gif.images.size());
    int start = 0;
    for (int i = 0; i < 70; ++i) {
        EXPECT_NEAR(i * 100.0 / 35, start, 0.5) << "picture " << i;
        EXPECT_TRUE(gif.images[i].delay == 2 || gif.images[i].delay == 3) << "picture " << i;
        start += gif.images[i].delay;
    }
    EXPECT_EQ(200, start);
}

TEST_F(GifWriterTest, PicturesTooCloseForABrowserGiveWayToTheLatest) {
    const Screen title = TitleScreen(), scene = SceneScreen();
    GifWriter writer = Open();
    // A hundredth apart: the scene shows from the title's time.
    ASSERT_TRUE(writer.AddFrame(title.View(), 0.5));
    ASSERT_TRUE(writer.AddFrame(scene.View(), 0.51));
    // The title for a moment and the scene again: no change to show, the scene stays on.
    ASSERT_TRUE(writer.AddFrame(title.View(), 1.5));
    ASSERT_TRUE(writer.AddFrame(scene.View(), 1.505));
    Finish(writer, 2.5);
    const DecodedGif gif = Decode(file);
    ASSERT_EQ(2u, gif.images.size());
    EXPECT_EQ(100, gif.images[0].delay);
    EXPECT_EQ(100, gif.images[1].delay);
    EXPECT_EQ(ShownRgb(scene.View()), gif.images[0].picture);
    EXPECT_EQ(ShownRgb(scene.View()), gif.images[1].picture);
    EXPECT_EQ((std::vector<int>{0, 0, 1, 1}), (std::vector<int>{gif.images[1].x, gif.images[1].y,
                                                                gif.images[1].width, gif.images[1].height}));
}

// One frame asks for at most 655.35 seconds: a pause longer than that is held by more frames.
TEST_F(GifWriterTest, AScreenHeldLongerThanOneDelayHoldsOnThroughFramesThatChangeNothing) {
    const Screen scene = SceneScreen();
    // Written through a descriptor the writer takes over.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    std::string error;
    std::optional<GifWriter> writer = GifWriter::Open(fd, &error);
    ASSERT_TRUE(writer) << error;
    ASSERT_TRUE(writer->AddFrame(scene.View(), 0));
    Finish(*writer, 1400);
    const DecodedGif gif = Decode(file);
    ASSERT_EQ(3u, gif.images.size());
    EXPECT_EQ((std::vector<int>{65535, 65535, 8930}),
              (std::vector<int>{gif.images[0].delay, gif.images[1].delay, gif.images[2].delay}));
    EXPECT_EQ(ShownRgb(scene.View()), gif.images[2].picture);
}

TEST_F(GifWriterTest, WhatCannotBeWrittenSaysWhy) {
    std::string error;
    EXPECT_FALSE(GifWriter::Open((file / "no-such-folder" / "x.gif").string(), &error));
    EXPECT_NE(std::string::npos, error.find("no-such-folder")) << error;

    GifWriter writer = Open();
    ASSERT_TRUE(writer.AddFrame(Frame{}, 0));
    EXPECT_FALSE(writer.Finish(1, &error));
    EXPECT_EQ("no picture to write", error);
    EXPECT_FALSE(writer.Finish(1, &error));
    EXPECT_EQ("the GIF is finished already", error);

    {
        // Given up before it is finished: its file is closed as it stands.
        std::optional<GifWriter> givenUp = GifWriter::Open(file.string(), &error);
        ASSERT_TRUE(givenUp) << error;
        ASSERT_TRUE(givenUp->AddFrame(SceneScreen().View(), 0));
    }

    // A full disc: the frames fail, and the reason is kept.
    if (std::filesystem::exists("/dev/full")) {
        std::optional<GifWriter> full = GifWriter::Open("/dev/full", &error);
        ASSERT_TRUE(full) << error;
        const Screen title = TitleScreen(), scene = SceneScreen();
        bool failed = false;
        for (int i = 0; i < 100 && !failed; ++i) failed = !full->AddFrame((i % 2 ? title : scene).View(), i);
        EXPECT_TRUE(failed);
        EXPECT_FALSE(full->Finish(100, &error));
        EXPECT_NE(std::string::npos, error.find("cannot write")) << error;
    }
}

}  // namespace
}  // namespace pelvorin
