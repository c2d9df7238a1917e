#include "screen/text.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>

#include "runtime/errors.hpp"
#include "runtime/number.hpp"
#include "screen/console.hpp"
#include "screen/font.hpp"

namespace pelvorin {
namespace {

constexpr int cellWidth = 8;

// For each glyph row, its eight pixels as bytes in screen order, 0xFF where the row is lit
// (bit 7 is the leftmost pixel).
constexpr std::array<std::uint64_t, 256> litBytes = [] {
    std::array<std::uint64_t, 256> table{};
    for (int bits = 0; bits < 256; ++bits)
        for (int pixel = 0; pixel < cellWidth; ++pixel)
            if (bits & (0x80 >> pixel)) {
                const int shift = std::endian::native == std::endian::little ? 8 * pixel : 56 - 8 * pixel;
                table[bits] |= std::uint64_t{0xFF} << shift;
            }
    return table;
}();

// Paints one text row (1-based) of the whole screen width in colour 0.
void ClearTextRow(Console& console, int row) {
    Display& display = console.display;
    const TextState& text = console.text;
    if (!display.IsGraphics() || row < 1 || row > text.rows) return;
    std::uint8_t* start = display.Row((row - 1) * text.cellHeight);
    std::fill(start, start + static_cast<std::size_t>(text.cellHeight) * display.width, std::uint8_t{0});
    display.Touch();
}

// Moves text rows first+1..last up by one text row and blanks row last.
void ScrollRows(Console& console, int first, int last) {
    Display& display = console.display;
    const TextState& text = console.text;
    if (!display.IsGraphics() || last <= first) {
        ClearTextRow(console, last);
        return;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(text.cellHeight) * display.width;
    std::memmove(display.Row((first - 1) * text.cellHeight), display.Row(first * text.cellHeight),
                 rowBytes * (last - first));
    ClearTextRow(console, last);
}

// The glyph in the current colour over colour 0, so a written cell hides whatever was under it.
void DrawGlyph(Console& console, int row, int column, std::uint8_t byte) {
    Display& display = console.display;
    const TextState& text = console.text;
    if (!display.IsGraphics() || row < 1 || row > text.rows || column < 1 || column > text.columns) return;
    const std::uint8_t* glyph = text.cellHeight == 8 ? Glyph8x8(byte) : Glyph8x16(byte);
    // A glyph row is one 8-byte store: its lit pixels in the colour, the rest 0.
    const std::uint64_t colour = display.currentColour * 0x0101010101010101u;
    std::uint8_t* pixel = display.Row((row - 1) * text.cellHeight) + (column - 1) * cellWidth;
    for (int line = 0; line < text.cellHeight; ++line, pixel += display.width) {
        const std::uint64_t lit = litBytes[glyph[line]] & colour;
        std::memcpy(pixel, &lit, sizeof lit);
    }
    display.Touch();
}

void EchoToPrinter(Console& console, std::string_view bytes) {
    if (console.text.printerEcho) console.device.Printer(bytes);
}

// The line end itself; `echo` is false for the wrap, which a printer of the same width makes on
// its own.
void EndLine(Console& console, bool echo) {
    TextState& text = console.text;
    text.cursorColumn = 1;
    if (text.cursorRow >= text.rows) {
        text.cursorRow = static_cast<std::uint8_t>(text.windowBottom);
        ScrollRows(console, text.windowTop, text.windowBottom);
    } else if (text.cursorRow == text.windowBottom) {
        ScrollRows(console, text.windowTop, text.windowBottom);
    } else {
        ++text.cursorRow;
    }
    if (echo) EchoToPrinter(console, "\r\n");
}

void PutChar(Console& console, std::uint8_t byte, bool echo) {
    TextState& text = console.text;
    if (byte == 13) {
        EndLine(console, echo);
        return;
    }
    if (text.cursorColumn > text.columns) EndLine(console, false);
    DrawGlyph(console, text.cursorRow, text.cursorColumn, byte);
    ++text.cursorColumn;
    if (echo) EchoToPrinter(console, std::string_view(reinterpret_cast<const char*>(&byte), 1));
}

// An item that does not fit in what is left of the row starts on the next one, unless it
// already starts a row.
void FitItem(Console& console, std::size_t length) {
    const TextState& text = console.text;
    if (text.cursorColumn == 1) return;
    const int left = std::max(0, text.columns - (text.cursorColumn - 1));
    if (length > static_cast<std::size_t>(left)) EndLine(console, true);
}

void WriteItem(Console& console, std::string_view item) {
    FitItem(console, item.size());
    for (char c : item) PutChar(console, static_cast<std::uint8_t>(c), true);
}

// The label line belongs to the screen only: nothing of it is echoed, and the cursor stays.
void DrawKeyLabels(Console& console) {
    TextState& text = console.text;
    const std::uint8_t row = text.cursorRow, column = text.cursorColumn;
    text.cursorRow = static_cast<std::uint8_t>(text.rows);
    text.cursorColumn = 1;
    for (int label = 1; label <= text.columns / cellWidth; ++label) {
        std::string field = std::to_string(label);
        field.resize(cellWidth, ' ');
        for (char c : field) PutChar(console, static_cast<std::uint8_t>(c), false);
    }
    text.cursorRow = row;
    text.cursorColumn = column;
}

// A plain console's line feed: on the bottom row the whole screen moves, bottom row and all.
void TeletypeLineFeed(Console& console) {
    TextState& text = console.text;
    if (text.cursorRow >= text.rows) {
        text.cursorRow = static_cast<std::uint8_t>(text.rows);
        ScrollRows(console, 1, text.rows);
    } else {
        ++text.cursorRow;
    }
}

}  // namespace

void Locate(Console& console, int row, int column) {
    if (!CheckBreak(console)) return;
    TextState& text = console.text;
    const bool rowInWindow = row >= text.windowTop && row <= text.windowBottom;
    const bool rowFree = row == text.rows && !text.keyLabelsOn;
    if (!(rowInWindow || rowFree) || column < 1 || column > text.columns)
        return Raise(ErrorKind::IllegalFunctionCall);
    text.cursorRow = static_cast<std::uint8_t>(row);
    text.cursorColumn = static_cast<std::uint8_t>(column);
}

void PrintText(Console& console, std::string_view text, bool endLine) {
    if (!CheckBreak(console)) return;
    WriteItem(console, text);
    if (endLine) EndLine(console, true);
}

void PrintNumber(Console& console, float value) {
    if (!CheckBreak(console)) return;
    WriteItem(console, FormatNumber(value));
    EndLine(console, true);
}

void WriteChar(Console& console, std::uint8_t byte) {
    if (!CheckBreak(console)) return;
    PutChar(console, byte, true);
}

void LineEnd(Console& console) {
    if (!CheckBreak(console)) return;
    EndLine(console, true);
}

void ToggleKeyLabels(Console& console) {
    if (!CheckBreak(console)) return;
    TextState& text = console.text;
    text.keyLabelsOn = !text.keyLabelsOn;
    if (text.keyLabelsOn)
        DrawKeyLabels(console);
    else
        ClearTextRow(console, text.rows);
}

void ResetTextGrid(Console& console) {
    TextState& text = console.text;
    switch (console.display.mode) {
        case ScreenMode::Title:
            text.columns = 40, text.rows = 25, text.cellHeight = 8;
            break;
        case ScreenMode::Scene:
            text.columns = 80, text.rows = 30, text.cellHeight = 16;
            break;
        case ScreenMode::Text:
            text.columns = 80, text.rows = 25, text.cellHeight = 16;
            break;
    }
    text.windowTop = 1;
    text.windowBottom = text.rows - 1;
    text.cursorRow = 1;
    text.cursorColumn = 1;
    if (text.keyLabelsOn)
        DrawKeyLabels(console);
    else
        ClearTextRow(console, text.rows);
}

void TeletypeWrite(Console& console, std::string_view bytes) {
    TextState& text = console.text;
    for (char c : bytes) {
        // The character writer may have left the cursor past the edge; a plain console never
        // goes there, so it writes into the last column instead.
        if (text.cursorColumn > text.columns) text.cursorColumn = static_cast<std::uint8_t>(text.columns);
        DrawGlyph(console, text.cursorRow, text.cursorColumn, static_cast<std::uint8_t>(c));
        if (text.cursorColumn == text.columns) {
            text.cursorColumn = 1;
            TeletypeLineFeed(console);
        } else {
            ++text.cursorColumn;
        }
    }
    console.device.ConsoleOutput(bytes);
}

void TeletypeLineEnd(Console& console) {
    console.text.cursorColumn = 1;
    TeletypeLineFeed(console);
    console.device.ConsoleOutput("\n");
}

}  // namespace pelvorin
