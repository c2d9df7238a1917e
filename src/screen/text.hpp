// Text output: the text cursor over the graphics screen, the character writer, the line end
// with its scrolling window, the number print format and the console teletype of the stops.
#pragma once

#include <cstdint>
#include <string_view>

namespace pelvorin {

struct Console;

struct TextState {
    std::uint8_t cursorRow = 1;
    std::uint8_t cursorColumn = 1;  // may stand at columns + 1: past the right edge
    int columns = 80;
    int rows = 25;
    int cellHeight = 16;
    int windowTop = 1;
    int windowBottom = 24;  // the bottom row (rows) lies outside the window and never scrolls
    bool keyLabelsOn = false;
    bool printerEcho = false;
};

// Moves the cursor. Rows windowTop..windowBottom, or the bottom row while the key labels are
// off; columns 1..columns. Anything else is "Illegal function call".
void Locate(Console& console, int row, int column);
// Writes text after the fit rule, then a line end if endLine.
void PrintText(Console& console, std::string_view text, bool endLine);
// Writes the number as FormatNumber gives it, after the fit rule, then a line end.
void PrintNumber(Console& console, float value);
// The character writer: byte 13 is a line end; any other byte draws its glyph in the current
// colour over a cell of colour 0, wrapping first when the cursor is past the right edge.
void WriteChar(Console& console, std::uint8_t byte);
void LineEnd(Console& console);
// Shows or removes the function-key label line on the bottom row.
void ToggleKeyLabels(Console& console);
// Called by a mode switch and by ClearScreen: the grid of the mode, the cursor home, the
// bottom row drawn as labels or cleared.
void ResetTextGrid(Console& console);

// The console teletype of the stops: plain console output at the text cursor, wrapping at the
// right edge; its line end scrolls the whole screen, bottom row included, on the bottom row.
void TeletypeWrite(Console& console, std::string_view text);
void TeletypeLineEnd(Console& console);

}  // namespace pelvorin
