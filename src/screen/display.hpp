// The display: the graphics modes, the indexed screen, the palette and the current colour.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pelvorin {

struct Console;

enum class ScreenMode { Text, Title, Scene };

// One colour register: three 6-bit levels, 0 to 63.
struct Rgb6 {
    std::uint8_t red = 0, green = 0, blue = 0;
    friend bool operator==(const Rgb6&, const Rgb6&) = default;
};

using Palette = std::array<Rgb6, 256>;

// A 6-bit level as the 8-bit value a window or a snapshot shows.
constexpr std::uint8_t Level8(std::uint8_t level6) {
    return static_cast<std::uint8_t>((level6 * 255u + 31u) / 63u);
}

// The title mode's start-up palette (the standard VGA default), and the 16 standard colours.
const Palette& DefaultTitlePalette();
const std::array<Rgb6, 16>& StandardColours();

// What a host shows: indexed pixels, row by row, through the palette. `version` changes
// whenever a pixel or a palette entry may have changed, so a host can skip an unchanged frame.
struct Frame {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    const Palette* palette = nullptr;
    std::uint64_t version = 0;
    ScreenMode mode = ScreenMode::Text;
};

struct Display {
    ScreenMode mode = ScreenMode::Text;
    int width = 0;
    int height = 0;
    int maxColour = 0;
    std::uint8_t currentColour = 15;
    std::uint8_t background = 0;
    // Circle aspect of the mode, vertical : horizontal = aspectNumerator : 256.
    int aspectNumerator = 256;
    std::vector<std::uint8_t> pixels;
    Palette palette{};
    std::uint64_t version = 0;

    bool IsGraphics() const { return mode != ScreenMode::Text; }
    std::uint8_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }
    // Call after pixels or palette entries were written.
    void Touch() { ++version; }
    Frame View() const { return {pixels.data(), width, height, &palette, version, mode}; }
};

// Enters a graphics mode; the current mode again changes nothing at all.
void SetScreenMode(Console& console, ScreenMode mode);
// The whole screen to the background colour; the text cursor to row 1, column 1.
void ClearScreen(Console& console);
// The current colour; out of the mode's range, or with a background colour, "Illegal function call".
void SetColour(Console& console, int colour);
void SetColour(Console& console, int colour, int background);
// One palette entry at once; the display keeps the low 6 bits of each level.
void WriteColourRegister(Console& console, int index, int red, int green, int blue);

}  // namespace pelvorin
