#include "screen/input.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "runtime/number.hpp"
#include "screen/console.hpp"
#include "screen/editor.hpp"
#include "screen/stops.hpp"

namespace pelvorin {
namespace {

// Keys that come faster than the screen follows are drawn together, at most this many bytes.
constexpr int typedBatch = 16;

// The editor's own drawing never reaches the printer: the accepted line goes there once, whole.
// A Ctrl+Print Screen taken meanwhile (the writer checks for it) still counts.
class EchoOff {
public:
    explicit EchoOff(TextState& text) : text_(text), saved_(text.printerEcho) { text.printerEcho = false; }
    ~EchoOff() { text_.printerEcho = saved_ != text_.printerEcho; }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    TextState& text_;
    bool saved_;
};

// The line on the screen: where its bytes stand, and the cursor block over the edit position.
// The line runs on from its first cell through the following rows; when the window scrolls
// under it, its start moves up with the picture.
class LineView {
public:
    explicit LineView(Console& console)
        : console_(console), startRow_(console.text.cursorRow), startColumn_(console.text.cursorColumn) {}
    // A break while waiting must not leave the block behind in the picture.
    ~LineView() { HideBlock(); }
    LineView(const LineView&) = delete;
    LineView& operator=(const LineView&) = delete;

    // Writes the bytes from..to-1 of the line, blanks where the line is shorter now.
    void Redraw(const std::string& line, std::size_t from, std::size_t to) {
        EchoOff echoOff(console_.text);
        MoveTo(from);
        for (std::size_t i = from; i < to; ++i) {
            WriteChar(console_, i < line.size() ? static_cast<std::uint8_t>(line[i]) : std::uint8_t{' '});
            FollowCursor(i);
        }
    }

    // On Enter the text cursor goes where the edit position was: past the right edge of a full
    // row when the position is the end of the line, so the line end goes just one row down.
    void PlaceCursor(const LineEditor& editor) { SetCursor(CellOfPosition(editor)); }

    // The block marks the position without moving the text cursor, which stays where the last
    // drawing left it. At the end of a full row it stands over the row's last column, where the
    // stop texts would write: showing it never makes a row or scrolls the window.
    void ShowBlock(const LineEditor& editor) {
        HideBlock();
        const TextState& text = console_.text;
        const Cell cell = CellOfPosition(editor);
        if (cell.row < 1 || cell.row > text.rows || !console_.display.IsGraphics()) return;
        block_ = {true, cell.row, std::min(cell.column, text.columns),
                  editor.insertMode ? text.cellHeight / 2 : 0, console_.display.currentColour};
        XorBlock();
    }

    void HideBlock() {
        if (!block_.shown) return;
        XorBlock();
        block_.shown = false;
    }

private:
    struct Block {
        bool shown = false;
        int row = 0, column = 0;
        int firstLine = 0;  // the lower half only, in insert mode
        std::uint8_t colour = 0;
    };

    std::size_t CellIndex(std::size_t index) const {
        return static_cast<std::size_t>(startColumn_ - 1) + index;
    }

    struct Cell {
        int row, column;
    };

    // Where byte `index` of the line stands. A row's first cell that holds no byte yet is still
    // past the right edge of the row above, as the writer leaves the cursor after a full row.
    Cell CellOf(std::size_t index, bool written) const {
        const TextState& text = console_.text;
        const std::size_t columns = static_cast<std::size_t>(text.columns), cell = CellIndex(index);
        Cell at{startRow_ + static_cast<int>(cell / columns), static_cast<int>(cell % columns) + 1};
        if (!written && cell > 0 && at.column == 1) {
            --at.row;
            at.column = text.columns + 1;
        }
        return at;
    }

    // The edit position is a byte of the line, or the cell just after its end.
    Cell CellOfPosition(const LineEditor& editor) const {
        return CellOf(editor.position, editor.position < editor.line.size());
    }

    void SetCursor(Cell cell) {
        TextState& text = console_.text;
        text.cursorRow = static_cast<std::uint8_t>(std::clamp(cell.row, 1, text.rows));
        text.cursorColumn = static_cast<std::uint8_t>(cell.column);
    }

    // Writing from `index` on: past the end of a full row the writer makes the next row itself.
    void MoveTo(std::size_t index) { SetCursor(CellOf(index, false)); }

    // The byte at `index` is on the cursor's row now: a scroll may have moved the line up.
    void FollowCursor(std::size_t index) {
        const std::size_t columns = static_cast<std::size_t>(console_.text.columns);
        startRow_ = console_.text.cursorRow - static_cast<int>(CellIndex(index) / columns);
    }

    void XorBlock() {
        Display& display = console_.display;
        const int cellHeight = console_.text.cellHeight, x = (block_.column - 1) * 8;
        for (int line = block_.firstLine; line < cellHeight; ++line) {
            std::uint8_t* pixel = display.Row((block_.row - 1) * cellHeight + line) + x;
            for (int bit = 0; bit < 8; ++bit) pixel[bit] ^= block_.colour;
        }
        display.Touch();
    }

    Console& console_;
    int startRow_;
    int startColumn_;
    Block block_;
};

// The next key; none once the run has stopped.
std::optional<Key> WaitForKey(Console& console, LineView& view, const LineEditor& editor) {
    if (Stopping()) return std::nullopt;
    view.ShowBlock(editor);
    std::optional<Key> key;
    while (!key && CheckBreak(console)) key = PollKey(console);
    view.HideBlock();
    return key;
}

void Beep(Console& console, const EditResult& result) {
    if (result.beep) console.device.Beep();
}

// Runs the editor at the cursor until Enter; leaves the cursor where the edit position was.
// Nothing once the run has stopped (Ctrl+C among the keys, or the break).
std::optional<std::string> EditLine(Console& console) {
    LineEditor editor;
    LineView view(console);
    std::optional<Key> held;  // a key taken while looking for more typing, handled after the drawing
    for (;;) {
        const std::optional<Key> waited =
            held ? std::exchange(held, std::nullopt) : WaitForKey(console, view, editor);
        if (!waited) return std::nullopt;
        const Key key = *waited;
        const std::size_t shownLength = editor.line.size();
        const EditResult result = ApplyKey(editor, key);
        Beep(console, result);
        std::size_t from = result.firstChanged;
        if (IsTypedKey(key)) {
            for (int typed = 1;
                 typed < typedBatch && !console.keyboard.Empty() && !console.keyboard.Pending();) {
                const std::optional<Key> next = PollKey(console);
                if (!next || !IsTypedKey(*next)) {
                    held = next;
                    break;
                }
                ++typed;
                const EditResult more = ApplyKey(editor, *next);
                Beep(console, more);
                from = std::min(from, more.firstChanged);
            }
        }
        if (from != EditResult::unchanged)
            view.Redraw(editor.line, from, std::max(shownLength, editor.line.size()));
        // The break taken while drawing: the cursor stays where the drawing left it.
        if (Stopping()) return std::nullopt;

        switch (result.event) {
            case EditEvent::Accept:
                view.PlaceCursor(editor);
                return editor.line;
            case EditEvent::Break:
                BreakStop(console);
                return std::nullopt;
            case EditEvent::ToggleLabels:
                ToggleKeyLabels(console);
                break;
            case EditEvent::None:
                break;
        }
    }
}

void WriteText(Console& console, std::string_view text) {
    for (char c : text) WriteChar(console, static_cast<std::uint8_t>(c));
}

}  // namespace

float InputNumber(Console& console, std::string_view prompt) {
    while (CheckBreak(console)) {
        WriteText(console, prompt);
        // The line starts where the next byte would go: on the next row after a full one.
        if (console.text.cursorColumn > console.text.columns) {
            EchoOff echoOff(console.text);
            LineEnd(console);
        }
        const std::optional<std::string> edited = EditLine(console);
        if (!edited) return 0;
        const std::string& line = *edited;
        if (console.text.printerEcho) console.device.Printer(line);
        LineEnd(console);

        const ParsedNumber parsed = ParseNumber(line);
        switch (parsed.verdict) {
            case NumberVerdict::Accepted:
                return parsed.value;
            case NumberVerdict::Overflow:
                LineEnd(console);
                WriteText(console, "Overflow");
                break;
            case NumberVerdict::TypeMismatch:
                LineEnd(console);
                WriteText(console, "Type mismatch");
                break;
            case NumberVerdict::NotANumber:
                break;
        }
        LineEnd(console);
        WriteText(console, "Redo from start");
        LineEnd(console);
    }
    return 0;
}

}  // namespace pelvorin
