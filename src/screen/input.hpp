// Line input: the prompt, the line editor and the conversion of the typed line to a number.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pelvorin {

struct Console;

// Writes the prompt unchanged, lets the player type and edit one line, and returns it as a
// number; a line that is not one is reported ("Redo from start") and asked for again.
float InputNumber(Console& console, std::string_view prompt);

// The editor's state: at most 255 bytes, the edit position 0..line.size(), the mode.
struct LineEditor {
    static constexpr std::size_t maxLength = 255;
    std::string line;
    std::size_t position = 0;
    bool insertMode = false;
};

}  // namespace pelvorin
