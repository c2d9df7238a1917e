// Line input: the prompt, the line on the screen as the editor changes it, and the typed line
// converted to a number.
#pragma once

#include <string_view>

namespace pelvorin {

struct Console;

// Writes the prompt unchanged, lets the player type and edit one line, and returns it as a
// number; a line that is not one is reported ("Redo from start") and asked for again.
// Ctrl+C stops the program (the break), Ctrl+T toggles the function-key label line. Once the
// run has stopped it gives 0.
float InputNumber(Console& console, std::string_view prompt);

}  // namespace pelvorin
