// Screens for the tests of the shared recordings (GIF, video): copies of what the game's display
// held, and the picture a recording is to show of each.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless/headless_host.hpp"
#include "scene/scene.hpp"
#include "screen/console.hpp"
#include "screen/display.hpp"
#include "snapshot/share_picture.hpp"
#include "snapshot/snapshot.hpp"

namespace pelvorin {

struct Screen {
    std::vector<std::uint8_t> pixels;
    Palette palette{};
    int width = 0, height = 0;
    ScreenMode mode = ScreenMode::Text;

    Frame View() const { return {pixels.data(), width, height, &palette, 0, mode}; }
    std::uint8_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

inline Screen Captured(const Display& display) {
    return {display.pixels, display.palette, display.width, display.height, display.mode};
}

// The landscape with the angler, as the game draws it: 640 x 480 in 16 colours.
inline Screen SceneScreen() {
    HeadlessHost host;
    Console console{host};
    SetScreenMode(console, ScreenMode::Scene);
    DrawLandscape(console);
    DrawAngler(console);
    return Captured(console.display);
}

// The title mode's 320 x 200 through its whole start-up palette.
inline Screen TitleScreen() {
    HeadlessHost host;
    Console console{host};
    SetScreenMode(console, ScreenMode::Title);
    Screen screen = Captured(console.display);
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) screen.At(x, y) = static_cast<std::uint8_t>(x ^ y * 7);
    return screen;
}

// What a recording shows of the frame: the PNG snapshot's colours, each pixel repeated as
// NearestLines repeats its row and column.
inline std::vector<std::uint8_t> ShownRgb(const Frame& frame) {
    const std::vector<std::uint8_t> rgb = FrameToRgb(frame);
    const std::vector<int> columns = NearestLines(frame.width, sharedWidth);
    const std::vector<int> rows = NearestLines(frame.height, sharedHeight);
    std::vector<std::uint8_t> shown;
    shown.reserve(static_cast<std::size_t>(sharedWidth) * sharedHeight * 3);
    for (int y = 0; y < sharedHeight; ++y)
        for (int x = 0; x < sharedWidth; ++x) {
            const std::uint8_t* pixel =
                &rgb[(static_cast<std::size_t>(rows[y]) * frame.width + columns[x]) * 3];
            shown.insert(shown.end(), pixel, pixel + 3);
        }
    return shown;
}

// A file in the temporary folder named by the process and the test, so tests running at once
// never share one; removed with the fixture.
struct RecordingTest : ::testing::Test {
    explicit RecordingTest(const std::string& extension)
        : file(std::filesystem::temp_directory_path() /
               ("pelvorin-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + extension)) {}
    ~RecordingTest() override { std::filesystem::remove(file); }

    std::filesystem::path file;
};

}  // namespace pelvorin
