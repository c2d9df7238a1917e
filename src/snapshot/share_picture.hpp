// What a shared recording (an animated GIF, a video) shows of each screen: the 4:3 picture of
// the window at the scene's own 640 x 480, in the palette's exact colours.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "screen/display.hpp"

namespace pelvorin {

inline constexpr int sharedWidth = 640;
inline constexpr int sharedHeight = 480;

// The frame line (row or column) each of `pictureLength` picture lines shows: the one under the
// line's centre, as a graphics card samples the nearest. Every frame line is repeated a whole
// number of times: 320 columns twice each; 200 rows into 480 as 2, 3, 2, 3, 2 for each five,
// so the repeats are spread evenly and the picture is symmetric top to bottom.
std::vector<int> NearestLines(int frameLength, int pictureLength);

// One screen as the recording shows it: sharedWidth x sharedHeight palette indices, row by
// row, and the palette's 8-bit levels (Level8, as the PNG snapshot and the window give them).
struct SharedPicture {
    std::vector<std::uint8_t> pixels;
    std::array<std::uint32_t, 256> colours{};  // 0xRRGGBB for each index
    int highestIndex = 0;                      // the highest index any pixel has

    std::uint8_t Red(int index) const { return static_cast<std::uint8_t>(colours[index] >> 16); }
    std::uint8_t Green(int index) const { return static_cast<std::uint8_t>(colours[index] >> 8); }
    std::uint8_t Blue(int index) const { return static_cast<std::uint8_t>(colours[index]); }
};

// The frame stretched into the picture by NearestLines on each axis; false for a frame without
// pixels (the text mode has none to show).
bool StretchFrame(const Frame& frame, SharedPicture& picture);

// True where the two show every pixel in the same colour, whatever their indices.
bool SameColours(const SharedPicture& a, const SharedPicture& b);

}  // namespace pelvorin
