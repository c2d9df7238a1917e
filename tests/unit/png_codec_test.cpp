// The PNG codec over zlib alone (the web build's snapshots): the very bytes libpng writes, and
// its files read back.
#include "snapshot/png_codec.hpp"

#include <gtest/gtest.h>
#if __has_include(<png.h>)
#include <png.h>
#endif
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/headless/headless_host.hpp"
#include "scene/scene.hpp"
#include "screen/console.hpp"
#include "screen/display.hpp"
#include "snapshot/snapshot.hpp"

namespace pelvorin {
namespace {

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

struct PngCodecTest : ::testing::Test {
    HeadlessHost host;
    Console console{host};
    // By the test's name as well: on node every process has the same id, and the tests run at once.
    std::filesystem::path file = std::filesystem::temp_directory_path() /
                                 ("pelvorin-png-" + std::to_string(::getpid()) + "-" +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
    ~PngCodecTest() override { std::filesystem::remove(file); }

    // The snapshot writer's file (libpng's, where the build has it) beside the codec's bytes.
    void ExpectSameFile(const Frame& frame) {
        ASSERT_TRUE(WritePng(frame, file.string()));
        const std::vector<std::uint8_t> written = ReadFile(file);
        EXPECT_EQ(EncodePng(frame.width, frame.height, FrameToRgb(frame), snapshotMaker), written);
        EXPECT_TRUE(MadeBy(written, snapshotMaker));
        const std::optional<DecodedPng> read = DecodePng(written);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->width, frame.width);
        EXPECT_EQ(read->height, frame.height);
        EXPECT_EQ(read->rgb, FrameToRgb(frame));
    }
};

#if __has_include(<png.h>)
// The page's icons: pixels with alpha, clear and opaque, read back by libpng as they were given.
TEST_F(PngCodecTest, PixelsWithAlphaAreReadBackByLibpngAsGiven) {
    constexpr int width = 37, height = 5;
    std::vector<std::uint8_t> rgba;
    std::mt19937 random(7);
    for (int i = 0; i < width * height; ++i) {
        const bool clear = random() % 3 == 0;
        for (int channel = 0; channel < 3; ++channel)
            rgba.push_back(clear ? 0 : static_cast<std::uint8_t>(random()));
        rgba.push_back(clear ? 0 : 255);
    }
    const std::vector<std::uint8_t> encoded = EncodePngRgba(width, height, rgba);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, encoded.data(), encoded.size()));
    EXPECT_EQ(image.width, static_cast<png_uint_32>(width));
    EXPECT_EQ(image.height, static_cast<png_uint_32>(height));
    EXPECT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_RGBA));
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> read(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, read.data(), 0, nullptr));
    EXPECT_EQ(read, rgba);
}
#endif

TEST_F(PngCodecTest, TheSceneIsWrittenAsLibpngWritesIt) {
    SetScreenMode(console, ScreenMode::Scene);
    DrawLandscape(console);
    DrawAngler(console);
    ExpectSameFile(console.display.View());
}

TEST_F(PngCodecTest, TitleModeThroughItsWholePaletteIsWrittenAsLibpngWritesIt) {
    SetScreenMode(console, ScreenMode::Title);
    Display& display = console.display;
    for (int y = 0; y < display.height; ++y)
        for (int x = 0; x < display.width; ++x) display.Row(y)[x] = static_cast<std::uint8_t>(x ^ y * 7);
    display.Touch();
    ExpectSameFile(display.View());
}

// Noise compresses badly: zlib's output runs to many chunks, which libpng cuts at 8 KiB.
TEST_F(PngCodecTest, NoiseFillingManyChunksIsWrittenAsLibpngWritesIt) {
    SetScreenMode(console, ScreenMode::Scene);
    Display& display = console.display;
    std::mt19937 random(15);
    for (std::uint8_t& pixel : display.pixels) pixel = static_cast<std::uint8_t>(random() % 16);
    display.Touch();
    ExpectSameFile(display.View());
}

// A write that fails (a full disk) is said once, in our words: the PNG library prints nothing.
TEST_F(PngCodecTest, AFailedWriteIsSaidInOurWordsAndNothingElseIsPrinted) {
    SetScreenMode(console, ScreenMode::Scene);
    DrawLandscape(console);
    const auto full = [](std::string& why) {
        std::FILE* device = std::fopen("/dev/full", "wb");
        if (!device) why = "no /dev/full here";
        return device;
    };
    ::testing::internal::CaptureStderr();
    const std::optional<std::string> failure = WritePng(console.display.View(), full, "\"x.png\"");
    const std::string printed = ::testing::internal::GetCapturedStderr();
    if (failure == "no /dev/full here") GTEST_SKIP() << *failure;
    EXPECT_EQ(failure, "cannot write \"x.png\" (No space left on device)");
    EXPECT_EQ(printed, "");
}

TEST_F(PngCodecTest, AnythingButAnIntactEightBitRgbFileIsRefused) {
    SetScreenMode(console, ScreenMode::Scene);
    DrawLandscape(console);
    const Frame frame = console.display.View();
    const std::vector<std::uint8_t> good =
        EncodePng(frame.width, frame.height, FrameToRgb(frame), snapshotMaker);
    ASSERT_TRUE(DecodePng(good));
    constexpr std::size_t ihdrData = 16, colourType = ihdrData + 9;
    struct Case {
        const char* what;
        std::size_t at;
        std::uint8_t value;
    } cases[] = {
        {"signature", 1, 'X'},
        {"a byte of the header, so its check sum fails", ihdrData + 1, 0x7F},
        {"a byte of the mark, so its check sum fails", 60, 0x20},
        {"a byte of the compressed pixels", 100, 0x55},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bad = good;
        bad[c.at] ^= c.value;
        EXPECT_FALSE(DecodePng(bad)) << c.what;
    }
    std::vector<std::uint8_t> truncated(good.begin(), good.end() - 12);
    EXPECT_FALSE(DecodePng(truncated)) << "no IEND";
    EXPECT_FALSE(DecodePng({})) << "empty";
    // A palette image with a correct check sum is still not ours to read.
    std::vector<std::uint8_t> palette = good;
    palette[colourType] = 3;
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, &palette[12], 17));
    for (int i = 0; i < 4; ++i) palette[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    EXPECT_FALSE(DecodePng(palette)) << "colour type 3";
}

// The mark a snapshot is known by before it is replaced: the maker's chunk right after the
// header, whole. Only the head of a file is read, so the head alone must tell.
TEST(PngMark, OnlyTheMakersChunkRightAfterTheHeaderMarksAFile) {
    const std::vector<std::uint8_t> rgb(4 * 3 * 3, 0x40);
    const std::vector<std::uint8_t> file = EncodePng(4, 3, rgb, snapshotMaker);
    const std::vector<std::uint8_t> head(file.begin(), file.begin() + MarkedHeadSize(snapshotMaker));
    const std::vector<std::uint8_t> mark = SoftwareChunk(snapshotMaker);
    ASSERT_EQ(std::string(mark.begin() + 4, mark.begin() + 8 + 17),
              std::string("tEXtSoftware\0Pelvorin", 21));
    EXPECT_TRUE(MadeBy(head, snapshotMaker));
    EXPECT_FALSE(MadeBy(EncodePng(4, 3, rgb, "pelvorin-replay"), snapshotMaker)) << "another maker";
    EXPECT_FALSE(MadeBy({head.begin(), head.end() - 1}, snapshotMaker)) << "cut short";
    EXPECT_FALSE(MadeBy({}, snapshotMaker)) << "empty";
    EXPECT_FALSE(MadeBy(EncodePngRgba(4, 3, std::vector<std::uint8_t>(4 * 3 * 4)), snapshotMaker))
        << "no mark";
    // The words without the chunk around them, as a text file could hold them.
    std::vector<std::uint8_t> text(head.size(), ' ');
    std::copy(mark.begin() + 8, mark.end() - 4, text.begin() + 41);
    EXPECT_FALSE(MadeBy(text, snapshotMaker)) << "the words alone";
    for (const std::size_t at : {std::size_t{0}, std::size_t{12}, std::size_t{40}, head.size() - 1}) {
        std::vector<std::uint8_t> changed = head;
        changed[at] ^= 1;
        EXPECT_FALSE(MadeBy(changed, snapshotMaker)) << "byte " << at;
    }
}

}  // namespace
}  // namespace pelvorin
