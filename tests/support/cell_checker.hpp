// Whether a text cell of the game's indexed picture shows a glyph in a colour: the tests' one
// cell checker (the fuzz targets' too, so no test framework here; cell_assertions.hpp words its
// failures for GoogleTest).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "screen/display.hpp"
#include "screen/font.hpp"

namespace pelvorin {

// The text cells of an indexed picture, rows and columns counted from 1: 8 x 16 pixels in
// scene mode, 8 x 8 in title mode.
struct TextCells {
    static constexpr int cellWidth = 8;

    TextCells(const std::uint8_t* picture, int pictureWidth, int height)
        : pixels(picture), width(pictureWidth), cellHeight(height) {}
    // A display read in the cells of its mode.
    TextCells(const Display& display)
        : TextCells(display.pixels.data(), display.width, display.mode == ScreenMode::Title ? 8 : 16) {}

    std::uint8_t At(int row, int column, int bit, int line) const {
        const std::size_t y = static_cast<std::size_t>((row - 1) * cellHeight + line);
        return pixels[y * width + static_cast<std::size_t>((column - 1) * cellWidth + bit)];
    }
    const std::uint8_t* Glyph(std::uint8_t byte) const {
        return cellHeight == 8 ? Glyph8x8(byte) : Glyph8x16(byte);
    }

    const std::uint8_t* pixels;
    int width;
    int cellHeight;
};

// The ink of a cell whose lit pixels may be any colour but black: only the glyph's shape counts.
inline constexpr int anyInk = -1;

// One pixel of a cell: its place in the cell, what it holds, and whether the glyph lights it.
struct CellPixel {
    int bit = 0, line = 0;
    std::uint8_t shown = 0;
    bool lit = false;
};

// The first pixel that keeps the cell from showing exactly the glyph of `byte`: its pixels in
// `ink`, every other pixel black. None when the cell shows just that.
inline std::optional<CellPixel> FirstDifference(const TextCells& cells, int row, int column,
                                                std::uint8_t byte, int ink) {
    const std::uint8_t* glyph = cells.Glyph(byte);
    for (int line = 0; line < cells.cellHeight; ++line)
        for (int bit = 0; bit < TextCells::cellWidth; ++bit) {
            const bool lit = (glyph[line] & (0x80 >> bit)) != 0;
            const std::uint8_t shown = cells.At(row, column, bit, line);
            const bool right = !lit ? shown == 0 : ink == anyInk ? shown != 0 : shown == ink;
            if (!right) return CellPixel{bit, line, shown, lit};
        }
    return std::nullopt;
}

// The cell shows exactly the glyph of `byte` in `ink` over black.
inline bool CellIs(const TextCells& cells, int row, int column, std::uint8_t byte, int ink) {
    return !FirstDifference(cells, row, column, byte, ink);
}

// Whether the cell shows one of the 256 glyphs, whichever, in `ink` over black.
inline bool ShowsAGlyph(const TextCells& cells, int row, int column, int ink) {
    static const auto bitmaps = [](int cellHeight) {
        const TextCells shapes(nullptr, 0, cellHeight);
        std::set<std::string> all;
        for (int byte = 0; byte < 256; ++byte)
            all.emplace(reinterpret_cast<const char*>(shapes.Glyph(static_cast<std::uint8_t>(byte))),
                        cellHeight);
        return all;
    };
    static const std::set<std::string> tall = bitmaps(16), small = bitmaps(8);
    std::string bits(cells.cellHeight, '\0');
    for (int line = 0; line < cells.cellHeight; ++line)
        for (int bit = 0; bit < TextCells::cellWidth; ++bit) {
            const std::uint8_t shown = cells.At(row, column, bit, line);
            if (shown == 0) continue;
            if (ink != anyInk && shown != ink) return false;
            bits[line] = static_cast<char>(bits[line] | (0x80 >> bit));
        }
    return (cells.cellHeight == 8 ? small : tall).count(bits) != 0;
}

}  // namespace pelvorin
