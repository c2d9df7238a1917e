// How the window shows the game's screen: where the 4:3 picture stands, how it is scaled, and
// the indexed pixels through the palette as 32-bit XRGB.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "screen/display.hpp"

namespace pelvorin {

struct PictureRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

// How the frame is stretched to the picture. Sharp: nearest-neighbour up to the smallest whole
// multiple at least as large as the picture, so every game pixel is a block of equal size, and
// linearly down from there: less than a block's worth is taken off, so an edge between two
// game pixels is softened over one screen pixel at most, at 1.46x as at 3.3x, and at a whole
// multiple nothing is mixed at all. Nearest: nearest-neighbour
// all the way, every screen pixel one of the frame's, in rows and columns of uneven size where
// the picture is no whole multiple. Smooth: linear all the way, every edge blurred.
enum class PictureFilter { Nearest, Sharp, Smooth };

struct PictureStyle {
    PictureFilter filter = PictureFilter::Sharp;
    // The picture only at whole multiples of 640 x 480 (the scene's pixels squares of whole
    // screen pixels), black around it; a window too small for 640 x 480 shows it as without.
    bool wholeSizes = false;
    friend bool operator==(const PictureStyle&, const PictureStyle&) = default;
};

// Both modes fill the same 4:3 picture, as on the monitor: 320 x 200 pixels are 1.2 times as
// tall as wide, 640 x 480 square.
struct PictureLayout {
    // The largest 4:3 rectangle in the window (or whole multiple of 640 x 480), centred; black
    // around it.
    PictureRect picture;
    // The frame blown up by nearest-neighbour to this size first: by whole multiples per axis,
    // the smallest that hold the picture, never below the frame's own size (sharp); to the
    // picture itself (nearest); not at all, the frame's own size (smooth).
    int prescaleWidth = 0, prescaleHeight = 0;
    // The prescaled frame is not the picture's size, and is stretched or shrunk to it linearly.
    bool smooth = false;
};

PictureLayout LayoutPicture(int outputWidth, int outputHeight, int frameWidth, int frameHeight,
                            PictureStyle style = {});

// One screen pixel along an axis of the picture: the frame pixel it shows, and the next one
// blended in by `weight` 256ths where it straddles an edge between two frame pixels.
struct ScaleStep {
    int first = 0, second = 0, weight = 0;
    friend bool operator==(const ScaleStep&, const ScaleStep&) = default;
};

// The steps along one axis: nearest up to `prescaled`, then linear to `pictureLength`, as a
// graphics card would sample it: each pixel at its centre.
std::vector<ScaleStep> ScaleSteps(int frameLength, int prescaled, int pictureLength);

// The same scaling done by the processor, for windows without a graphics card behind them:
// XRGB frame pixels into the picture's rectangle, rows `pitch` pixels apart.
void ScalePicture(const std::uint32_t* frame, int frameWidth, int frameHeight, const PictureLayout& layout,
                  std::uint32_t* out, int pitch);

struct WindowSize {
    int width = 0, height = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// The window's smallest size: half the scene's.
inline constexpr WindowSize smallestWindow{320, 240};

// The size the window opens at in an area of the desktop (its usable part less the window's
// frame): the largest whole multiple of 640 x 480 the area holds; in an area smaller than
// that, the largest 4:3 size it holds, but not below the smallest window.
WindowSize OpeningSize(int areaWidth, int areaHeight);
// A size the window is asked to open at, where the area holds it; else the opening size.
WindowSize FittedSize(WindowSize wanted, int areaWidth, int areaHeight);

using XrgbTable = std::array<std::uint32_t, 256>;

// Each 6-bit level as Level8 shows it, so a 1x window and a snapshot agree to the last pixel.
XrgbTable XrgbOf(const Palette& palette);
// The frame through the table into rows `pitch` pixels apart, the fastest way the processor has.
void ConvertFrame(const Frame& frame, const XrgbTable& table, std::uint32_t* out, int pitch);

// The ways of converting: the table per pixel, which every machine has, or byte shuffles of 16
// pixels at a time with SSSE3 or AVX instructions. Each gives the same pixels; the tests hold
// every one the processor has to the plain lookup.
enum class ConversionPath { Lookup, Ssse3, Avx };
bool CanConvertBy(ConversionPath path);
void ConvertFrame(const Frame& frame, const XrgbTable& table, std::uint32_t* out, int pitch,
                  ConversionPath path);

}  // namespace pelvorin
