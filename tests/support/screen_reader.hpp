// A snapshot read back: its pixels as the 16 colours of scene mode, its cells as characters.
// Scene mode is 640 x 480 in 80 x 30 cells of 8 x 16; title mode is 320 x 200 in 40 x 25
// cells of 8 x 8.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "screen/display.hpp"
#include "screen/font.hpp"
#include "screen/glyph_reader.hpp"
#include "snapshot/snapshot.hpp"

namespace pelvorin {

class ScreenReader {
public:
    static constexpr int cellWidth = 8;

    // Which snapshots Load takes.
    enum Modes { scene, sceneOrTitle };

    // False, and an empty reader, when the file is not a snapshot of the modes asked for.
    bool Load(const std::string& path, Modes modes = scene) {
        int width = 0, height = 0;
        const bool read = ReadPng(path, width, height, rgb_);
        const bool isScene = width == 640 && height == 480, isTitle = width == 320 && height == 200;
        const bool ok = read && (isScene || (modes == sceneOrTitle && isTitle));
        if (!ok) rgb_.clear();
        width_ = ok ? width : 0;
        cellHeight_ = ok && isTitle ? 8 : 16;
        return ok;
    }

    // 640 in scene mode, 320 in title mode, 0 when nothing was loaded.
    int Width() const { return width_; }
    int Columns() const { return width_ / cellWidth; }

    std::uint32_t Rgb(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
        return std::uint32_t{rgb_[i]} << 16 | std::uint32_t{rgb_[i + 1]} << 8 | rgb_[i + 2];
    }
    // The scene-mode colour number of a pixel; -1 when it is none of the 16.
    int Colour(int x, int y) const {
        const std::uint32_t rgb = Rgb(x, y);
        for (int colour = 0; colour < 16; ++colour) {
            const Rgb6 level = StandardColours()[colour];
            if (rgb == (std::uint32_t{Level8(level.red)} << 16 | std::uint32_t{Level8(level.green)} << 8 |
                        Level8(level.blue)))
                return colour;
        }
        return -1;
    }

    // The character of a cell in any one colour over black: ' ' for a black cell, '?' for a
    // cell that is no glyph (a piece of the picture, say).
    char Character(int row, int column) const {
        std::string bits(cellHeight_, '\0');
        std::uint32_t ink = 0;
        for (int line = 0; line < cellHeight_; ++line)
            for (int bit = 0; bit < cellWidth; ++bit) {
                const std::uint32_t rgb = Rgb(cellWidth * (column - 1) + bit, cellHeight_ * (row - 1) + line);
                if (rgb == 0) continue;
                if (ink != 0 && rgb != ink) return '?';
                ink = rgb;
                bits[line] = static_cast<char>(bits[line] | (0x80 >> bit));
            }
        if (ink == 0) return ' ';
        const std::uint8_t character = CharacterOfGlyph(bits);
        return character ? static_cast<char>(character) : '?';
    }
    std::string Text(int row, int column, int length) const {
        std::string text;
        for (int i = 0; i < length; ++i) text += Character(row, column + i);
        return text;
    }
    // The row's characters without the blanks at its end.
    std::string Row(int row) const {
        const std::string text = Text(row, 1, Columns());
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    // The one colour of the lit pixels of a stretch of cells; 0 when all are black, -1 for several.
    int TextColour(int row, int column, int length) const {
        int colour = 0;
        for (int y = cellHeight_ * (row - 1); y < cellHeight_ * row; ++y)
            for (int x = cellWidth * (column - 1); x < cellWidth * (column - 1 + length); ++x) {
                const int c = Colour(x, y);
                if (c == 0) continue;
                if (colour != 0 && c != colour) return -1;
                colour = c;
            }
        return colour;
    }
    int CellColour(int row, int column) const { return TextColour(row, column, 1); }
    // Whether a cell shows the cursor block in `colour` over the glyph of `byte` on black: the
    // glyph turned inside out from line `firstLine` down, as written above it.
    bool BlockOver(int row, int column, char byte, int colour, int firstLine = 0) const {
        const auto character = static_cast<std::uint8_t>(byte);
        const std::uint8_t* glyph = cellHeight_ == 16 ? Glyph8x16(character) : Glyph8x8(character);
        for (int line = 0; line < cellHeight_; ++line)
            for (int bit = 0; bit < cellWidth; ++bit) {
                const bool lit = (glyph[line] & (0x80 >> bit)) != 0;
                const bool shown = line >= firstLine ? !lit : lit;
                if (Colour(cellWidth * (column - 1) + bit, cellHeight_ * (row - 1) + line) !=
                    (shown ? colour : 0))
                    return false;
            }
        return true;
    }

    // Whether a cell holds exactly the pixels of a cell of another snapshot of the same mode.
    bool SameCell(int row, int column, const ScreenReader& other, int otherRow) const {
        if (other.width_ != width_) return false;
        for (int line = 0; line < cellHeight_; ++line)
            if (std::memcmp(&rgb_[CellLine(row, column, line)],
                            &other.rgb_[other.CellLine(otherRow, column, line)], cellWidth * 3) != 0)
                return false;
        return true;
    }
    bool SamePicture(const ScreenReader& other) const { return width_ == other.width_ && rgb_ == other.rgb_; }

private:
    // Where the pixels of one line of a cell start in rgb_.
    std::size_t CellLine(int row, int column, int line) const {
        const std::size_t y = static_cast<std::size_t>(row - 1) * cellHeight_ + line;
        return (y * width_ + static_cast<std::size_t>(column - 1) * cellWidth) * 3;
    }

    std::vector<std::uint8_t> rgb_;
    int width_ = 0, cellHeight_ = 16;
};

}  // namespace pelvorin
