// A scene-mode screen at the angle prompt, cell by cell: the texts written since the picture of
// a fresh turn, the cursor block, and the rest of the fresh turn as the window moved it.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "support/screen_reader.hpp"

namespace pelvorin {

inline const std::string anglePrompt = " Heittokulma : ";
inline const std::string speedPrompt = " Kelaus nopeus (1 - 10) : ";
inline const std::string redo = "Redo from start";
inline constexpr int ink = 11;  // the colour the scene leaves current for the prompts

// What a screen should show: the texts written since the picture of a fresh turn, placed by
// row and column as if the window went on below row 29, and wrapping at column 80; every other
// cell is the fresh turn's, moved up by `scrolled` rows, or black where nothing moved in.
struct Expected {
    struct Block {
        char under;
        int firstLine;  // 0 in overwrite mode, half the cell in insert mode
    };
    std::map<std::pair<int, int>, char> cells;
    std::map<std::pair<int, int>, Block> blocks;
    int scrolled = 0;

    void Write(int row, int column, std::string_view text) {
        for (char c : text) {
            cells[{row, column}] = c;
            if (++column > 80) {
                column = 1;
                ++row;
            }
        }
    }
    // The cursor block over a cell that shows `under` (a blank for an empty cell).
    void CursorBlock(int row, int column, char under, bool insertMode = false) {
        blocks[{row, column}] = {under, insertMode ? 8 : 0};
    }
};

inline void ExpectScreen(const ScreenReader& screen, const ScreenReader& turn, const Expected& expected) {
    for (int row = 1; row <= 30; ++row)
        for (int column = 1; column <= 80; ++column) {
            const std::string where = "row " + std::to_string(row) + ", column " + std::to_string(column);
            if (row == 30) {
                ASSERT_TRUE(screen.SameCell(row, column, turn, row)) << where << ": the bottom row changed";
                continue;
            }
            const int was = row + expected.scrolled;  // the row it showed before the window moved
            if (const auto block = expected.blocks.find({was, column}); block != expected.blocks.end()) {
                ASSERT_TRUE(screen.BlockOver(row, column, block->second.under, ink, block->second.firstLine))
                    << where << ": no cursor block over '" << block->second.under << "'";
            } else if (const auto text = expected.cells.find({was, column}); text != expected.cells.end()) {
                ASSERT_EQ(screen.Character(row, column), text->second) << where;
                if (text->second != ' ') {
                    ASSERT_EQ(screen.CellColour(row, column), ink) << where;
                }
            } else if (was <= 29) {
                ASSERT_TRUE(screen.SameCell(row, column, turn, was))
                    << where << " is not row " << was << " moved up";
            } else {
                ASSERT_EQ(screen.CellColour(row, column), 0) << where;
            }
        }
}

// Where byte `index` of an answer to the angle prompt at row 20, column 3 stands.
inline std::pair<int, int> CellOfByte(int index) {
    const int offset = 2 + static_cast<int>(anglePrompt.size()) + index;
    return {20 + offset / 80, offset % 80 + 1};
}

}  // namespace pelvorin
