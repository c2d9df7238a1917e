// A scene-mode snapshot read back: its pixels as the 16 colours, its cells as characters.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "screen/display.hpp"
#include "screen/font.hpp"
#include "snapshot.hpp"

namespace pelvorin {

class ScreenReader {
public:
    static constexpr int columns = 80, rows = 30, cellWidth = 8, cellHeight = 16;

    // False when the file is not a 640 x 480 snapshot.
    bool Load(const std::string& path) {
        int width = 0, height = 0;
        return ReadPng(path, width, height, rgb_) && width == 640 && height == 480;
    }

    std::uint32_t Rgb(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * 640 + x) * 3;
        return std::uint32_t{rgb_[i]} << 16 | std::uint32_t{rgb_[i + 1]} << 8 | rgb_[i + 2];
    }
    // The colour number of a pixel; -1 when it is none of the 16.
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
        std::string bits(cellHeight, '\0');
        std::uint32_t ink = 0;
        for (int line = 0; line < cellHeight; ++line)
            for (int bit = 0; bit < cellWidth; ++bit) {
                const std::uint32_t rgb = Rgb(cellWidth * (column - 1) + bit, cellHeight * (row - 1) + line);
                if (rgb == 0) continue;
                if (ink != 0 && rgb != ink) return '?';
                ink = rgb;
                bits[line] = static_cast<char>(bits[line] | (0x80 >> bit));
            }
        const auto found = Glyphs().find(bits);
        return found == Glyphs().end() ? '?' : found->second;
    }
    std::string Text(int row, int column, int length) const {
        std::string text;
        for (int i = 0; i < length; ++i) text += Character(row, column + i);
        return text;
    }
    // The row's characters without the blanks at its end.
    std::string Row(int row) const {
        const std::string text = Text(row, 1, columns);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    // The one colour of the lit pixels of a cell; 0 for a black cell, -1 for several.
    int CellColour(int row, int column) const {
        int colour = 0;
        for (int y = cellHeight * (row - 1); y < cellHeight * row; ++y)
            for (int x = cellWidth * (column - 1); x < cellWidth * column; ++x) {
                const int c = Colour(x, y);
                if (c == 0) continue;
                if (colour != 0 && c != colour) return -1;
                colour = c;
            }
        return colour;
    }
    // Whether a cell holds exactly the pixels of a cell of another snapshot.
    bool SameCell(int row, int column, const ScreenReader& other, int otherRow) const {
        for (int line = 0; line < cellHeight; ++line) {
            const std::size_t mine = ((static_cast<std::size_t>(row - 1) * cellHeight + line) * 640 +
                                      static_cast<std::size_t>(column - 1) * cellWidth) *
                                     3;
            const std::size_t theirs = ((static_cast<std::size_t>(otherRow - 1) * cellHeight + line) * 640 +
                                        static_cast<std::size_t>(column - 1) * cellWidth) *
                                       3;
            if (std::memcmp(&rgb_[mine], &other.rgb_[theirs], cellWidth * 3) != 0) return false;
        }
        return true;
    }
    bool SamePicture(const ScreenReader& other) const { return rgb_ == other.rgb_; }

private:
    // Printable ASCII wins where two glyphs look alike.
    static const std::map<std::string, char>& Glyphs() {
        static const std::map<std::string, char> glyphs = [] {
            std::map<std::string, char> all;
            auto add = [&](int c) {
                const std::uint8_t* glyph = Glyph8x16(static_cast<std::uint8_t>(c));
                all.emplace(std::string(reinterpret_cast<const char*>(glyph), cellHeight),
                            static_cast<char>(c));
            };
            for (int c = 32; c < 127; ++c) add(c);
            for (int c = 128; c < 256; ++c) add(c);
            for (int c = 1; c < 32; ++c) add(c);
            return all;
        }();
        return glyphs;
    }

    std::vector<std::uint8_t> rgb_;
};

}  // namespace pelvorin
