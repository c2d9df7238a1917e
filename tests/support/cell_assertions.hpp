// The cell checker for GoogleTest: EXPECT_TRUE(CellShows(...)) names the first wrong pixel.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/cell_checker.hpp"

namespace pelvorin {

// The cell holds exactly the glyph of `byte`: its pixels in `ink` (or any colour for anyInk),
// every other pixel black.
inline ::testing::AssertionResult CellShows(const TextCells& cells, int row, int column, std::uint8_t byte,
                                            int ink) {
    const std::optional<CellPixel> wrong = FirstDifference(cells, row, column, byte, ink);
    if (!wrong) return ::testing::AssertionSuccess();
    const std::string expected = !wrong->lit ? "0" : ink == anyInk ? "lit" : std::to_string(ink);
    return ::testing::AssertionFailure()
           << "byte " << int(byte) << " at row " << row << ", column " << column << ": pixel (" << wrong->bit
           << ", " << wrong->line << ") is " << int(wrong->shown) << ", not " << expected;
}

// Each byte of `text` in the cells from (row, column) on to the right.
inline ::testing::AssertionResult TextShows(const TextCells& cells, int row, int column,
                                            std::string_view text, int ink) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        ::testing::AssertionResult shown =
            CellShows(cells, row, column + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), ink);
        if (!shown) return shown;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace pelvorin
