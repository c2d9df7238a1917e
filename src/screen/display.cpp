/*
 * Sets up the graphics modes and changes the screen as a whole: its pixels, palette and current
 * colour, all held in the console's Display. Each call that takes the Console asks CheckBreak
 * first and changes nothing here when the run is stopping. Calls that write pixels or palette
 * entries then call Touch, which gives the host a new frame version. A mode switch resets all of
 * this state, so colours set before it are lost.
 */
#include "screen/display.hpp"

#include <algorithm>

#include "runtime/errors.hpp"
#include "screen/console.hpp"

namespace pelvorin {
namespace {

// clang-format off
constexpr std::array<Rgb6, 16> standardColours = {{
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
}};
// clang-format on

constexpr std::array<std::uint8_t, 16> greyScale = {0,  5,  8,  11, 14, 17, 20, 24,
                                                    28, 32, 36, 40, 45, 50, 56, 63};

// The hue groups: three brightnesses, each at three saturations; each row holds the five levels
// a channel steps through, from its lowest to its highest.
// clang-format off
constexpr std::uint8_t hueLevels[9][5] = {
    {0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16},
};
// clang-format on

// Around the circle of 24 hues, starting at blue: red rises over the first four steps, holds
// for eight, falls over four and stays low for eight; green and blue follow 8 and 16 steps later.
constexpr int RedStep(int hue) {
    // Callers pass hues as low as -16 and % keeps the sign, so 24 is added before the second %.
    // For hue 0, green asks for -8, which becomes 16 and gives step 0; blue asks for -16, which
    // becomes 8 and gives step 4.
    hue = (hue % 24 + 24) % 24;
    if (hue <= 4) return hue;
    if (hue <= 12) return 4;
    if (hue <= 16) return 16 - hue;
    return 0;
}

Palette BuildTitlePalette() {
    Palette palette{};
    std::copy(standardColours.begin(), standardColours.end(), palette.begin());
    for (int i = 0; i < 16; ++i) palette[16 + i] = {greyScale[i], greyScale[i], greyScale[i]};
    for (int group = 0; group < 9; ++group) {
        const std::uint8_t* level = hueLevels[group];
        for (int hue = 0; hue < 24; ++hue)
            palette[32 + group * 24 + hue] = {level[RedStep(hue)], level[RedStep(hue - 8)],
                                              level[RedStep(hue - 16)]};
    }
    return palette;  // 248..255 stay black
}

struct ModeParameters {
    int width, height, maxColour, aspectNumerator;
};

// SetScreenMode refuses Text before calling this, so the second return serves Scene alone.
ModeParameters ParametersOf(ScreenMode mode) {
    if (mode == ScreenMode::Title) return {320, 200, 255, 213};
    return {640, 480, 15, 256};
}

}  // namespace

const Palette& DefaultTitlePalette() {
    static const Palette palette = BuildTitlePalette();
    return palette;
}

const std::array<Rgb6, 16>& StandardColours() {
    return standardColours;
}

void SetScreenMode(Console& console, ScreenMode mode) {
    if (!CheckBreak(console)) return;
    Display& display = console.display;
    if (mode == display.mode) return;
    // Tested after the same-mode return: asking for Text while still in Text is no error, but
    // going back to it from a graphics mode is.
    if (mode == ScreenMode::Text) return Raise(ErrorKind::IllegalFunctionCall);

    const ModeParameters parameters = ParametersOf(mode);
    display.mode = mode;
    display.width = parameters.width;
    display.height = parameters.height;
    display.maxColour = parameters.maxColour;
    display.aspectNumerator = parameters.aspectNumerator;
    // This can move the pixel buffer, so a Frame taken earlier must not be used afterwards.
    display.pixels.assign(static_cast<std::size_t>(parameters.width) * parameters.height, 0);
    display.palette = DefaultTitlePalette();
    if (mode == ScreenMode::Scene)
        std::copy(standardColours.begin(), standardColours.end(), display.palette.begin());
    display.currentColour = 15;
    display.background = 0;
    display.Touch();
    ResetTextGrid(console);
    // Comes last so that the frame handed over has the new size, buffer, palette and version.
    console.device.ModeChanged(display.View());
}

void ClearScreen(Console& console) {
    if (!CheckBreak(console)) return;
    Display& display = console.display;
    std::fill(display.pixels.begin(), display.pixels.end(), display.background);
    display.Touch();
    ResetTextGrid(console);
}

void SetColour(Console& console, int colour) {
    if (!CheckBreak(console)) return;
    Display& display = console.display;
    // The int is tested before it is narrowed, as 256 would otherwise turn into colour 0.
    if (!display.IsGraphics() || colour < 0 || colour > display.maxColour)
        return Raise(ErrorKind::IllegalFunctionCall);
    display.currentColour = static_cast<std::uint8_t>(colour);
}

void SetColour(Console& console, int, int) {
    // Neither graphics mode lets the background be chosen.
    if (!CheckBreak(console)) return;
    Raise(ErrorKind::IllegalFunctionCall);
}

void WriteColourRegister(Console& console, int index, int red, int green, int blue) {
    if (!CheckBreak(console)) return;
    Display& display = console.display;
    // The cast keeps the index inside the 256 entries: 256 writes entry 0 and -1 writes entry 255.
    display.palette[static_cast<std::uint8_t>(index)] = {static_cast<std::uint8_t>(red & 63),
                                                         static_cast<std::uint8_t>(green & 63),
                                                         static_cast<std::uint8_t>(blue & 63)};
    display.Touch();
}

}  // namespace pelvorin
