// The text on the game's screen, read back from its pixels the way a player reads it: for the
// page's screen-reader mirror. Text cells are glyphs of one colour over black; cells of the
// picture read as blanks.
#pragma once

#include <string>
#include <vector>

#include "screen/display.hpp"

namespace pelvorin {

// A text row in UTF-8, blanks run together, none at the ends: the game's Finnish, then the
// console's English from its first English text on ("Heittokulma : 45" and "*Break*" after a
// break while typing).
struct ScreenLine {
    int row = 0;  // text row, from 1
    std::string finnish;
    std::string english;
    friend bool operator==(const ScreenLine&, const ScreenLine&) = default;
};

// Every text row of the frame that holds a word (two letters or digits in a row), top down.
std::vector<ScreenLine> ReadScreenText(const Frame& frame);

}  // namespace pelvorin
