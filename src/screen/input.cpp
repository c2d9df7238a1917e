#include "screen/input.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "runtime/number.hpp"
#include "screen/console.hpp"

namespace pelvorin {
namespace {

enum class Action {
    Type,
    Accept,
    Backspace,
    Delete,
    Left,
    Right,
    Home,
    End,
    WordLeft,
    WordRight,
    EraseToEnd,
    EraseLine,
    ToggleInsert,
    Tab,
    Ignore,
    Break,
    ToggleLabels,
    Nothing,
    Beep
};

struct Binding {
    std::uint8_t code;
    Action action;
};

// The control bytes with a meaning; the others (0, 7, 12, 30, 31) beep.
constexpr Binding controlBytes[] = {
    {1, Action::Type},       {4, Action::Type},       {15, Action::Type},         {16, Action::Type},
    {17, Action::Type},      {19, Action::Type},      {22, Action::Type},         {23, Action::Type},
    {24, Action::Type},      {25, Action::Type},      {26, Action::Type},         {13, Action::Accept},
    {8, Action::Backspace},  {29, Action::Left},      {28, Action::Right},        {11, Action::Home},
    {14, Action::End},       {2, Action::WordLeft},   {6, Action::WordRight},     {5, Action::EraseToEnd},
    {27, Action::EraseLine}, {21, Action::EraseLine}, {18, Action::ToggleInsert}, {9, Action::Tab},
    {10, Action::Ignore},    {3, Action::Break},      {20, Action::ToggleLabels},
};

// The scan codes of the two-byte keys with a meaning; F1 to F12 do nothing, the others beep.
constexpr Binding scanCodes[] = {
    {83, Action::Delete},       {75, Action::Left},      {77, Action::Right},      {71, Action::Home},
    {79, Action::End},          {115, Action::WordLeft}, {116, Action::WordRight}, {117, Action::EraseToEnd},
    {82, Action::ToggleInsert}, {133, Action::Nothing},  {134, Action::Nothing},
};

template <std::size_t n>
Action Lookup(const Binding (&bindings)[n], std::uint8_t code, Action otherwise) {
    for (const Binding& binding : bindings)
        if (binding.code == code) return binding.action;
    return otherwise;
}

Action ActionOfByte(std::uint8_t byte) {
    return byte >= 32 ? Action::Type : Lookup(controlBytes, byte, Action::Beep);
}

Action ActionOfScan(std::uint8_t scanCode) {
    return Lookup(scanCodes, scanCode, scanCode >= 59 && scanCode <= 68 ? Action::Nothing : Action::Beep);
}

Action ActionOf(std::string_view key) {
    if (key.size() == 1) return ActionOfByte(static_cast<std::uint8_t>(key[0]));
    if (key.size() == 2 && key[0] == '\0') return ActionOfScan(static_cast<std::uint8_t>(key[1]));
    return key.empty() ? Action::Nothing : Action::Beep;
}

// The cursor keys and the erasing keys end an insertion; the keys that edit in place keep it.
bool ResetsMode(Action action) {
    switch (action) {
        case Action::Accept:
        case Action::Break:
        case Action::Ignore:
        case Action::Left:
        case Action::Right:
        case Action::Home:
        case Action::End:
        case Action::WordLeft:
        case Action::WordRight:
        case Action::EraseToEnd:
        case Action::EraseLine:
            return true;
        default:
            return false;
    }
}

bool IsWordByte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

void MarkChanged(EditResult& result, std::size_t from) {
    result.firstChanged = std::min(result.firstChanged, from);
}

// One byte as the player types it; false (and a beep) when the line would grow past its limit.
bool Type(LineEditor& editor, char byte, EditResult& result) {
    std::string& line = editor.line;
    if (!editor.insertMode && editor.position < line.size()) {
        line[editor.position] = byte;
    } else {
        if (line.size() >= LineEditor::maxLength) {
            result.beep = true;
            return false;
        }
        line.insert(line.begin() + static_cast<std::ptrdiff_t>(editor.position), byte);
    }
    MarkChanged(result, editor.position);
    ++editor.position;
    return true;
}

}  // namespace

bool IsTypedKey(std::string_view key) {
    return ActionOf(key) == Action::Type;
}

EditResult ApplyKey(LineEditor& editor, std::string_view key) {
    EditResult result;
    result.oldLength = editor.line.size();
    std::string& line = editor.line;
    std::size_t& position = editor.position;
    const Action action = ActionOf(key);

    switch (action) {
        case Action::Type:
            Type(editor, key[0], result);
            break;
        case Action::Accept:
            result.event = EditEvent::Accept;
            break;
        case Action::Backspace:
            // At the start of the line there is nothing to the left: the byte under the cursor goes.
            if (position > 0) --position;
            if (position < line.size()) {
                line.erase(position, 1);
                MarkChanged(result, position);
            }
            break;
        case Action::Delete:
            if (position < line.size()) {
                line.erase(position, 1);
                MarkChanged(result, position);
            }
            break;
        case Action::Left:
            if (position > 0) --position;
            break;
        case Action::Right:
            if (position < line.size())
                ++position;
            else
                Type(editor, ' ', result);
            break;
        case Action::Home:
            position = 0;
            break;
        case Action::End:
            position = line.size();
            break;
        case Action::WordLeft:
            while (position > 0 && !IsWordByte(line[position - 1])) --position;
            while (position > 0 && IsWordByte(line[position - 1])) --position;
            break;
        case Action::WordRight:
            while (position < line.size() && IsWordByte(line[position])) ++position;
            while (position < line.size() && !IsWordByte(line[position])) ++position;
            break;
        case Action::EraseToEnd:
            if (position < line.size()) {
                line.resize(position);
                MarkChanged(result, position);
            }
            break;
        case Action::EraseLine:
            if (!line.empty()) MarkChanged(result, 0);
            line.clear();
            position = 0;
            break;
        case Action::ToggleInsert:
            editor.insertMode = !editor.insertMode;
            break;
        case Action::Tab:
            do {
                if (!Type(editor, ' ', result)) break;
            } while (position % 8 != 0);
            break;
        case Action::Break:
            result.event = EditEvent::Break;
            break;
        case Action::ToggleLabels:
            result.event = EditEvent::ToggleLabels;
            break;
        case Action::Ignore:
        case Action::Nothing:
            break;
        case Action::Beep:
            result.beep = true;
            break;
    }
    if (ResetsMode(action)) editor.insertMode = false;
    return result;
}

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

std::string WaitForKey(Console& console, LineView& view, const LineEditor& editor) {
    view.ShowBlock(editor);
    std::string key;
    while (key.empty()) {
        CheckBreak(console);
        key = PollKey(console);
    }
    view.HideBlock();
    return key;
}

void Beep(Console& console, const EditResult& result) {
    if (result.beep) console.device.Beep();
}

// Runs the editor at the cursor until Enter; leaves the cursor where the edit position was.
std::string EditLine(Console& console) {
    LineEditor editor;
    LineView view(console);
    std::string held;  // a key taken while looking for more typing, handled after the drawing
    for (;;) {
        const std::string key = held.empty() ? WaitForKey(console, view, editor) : std::exchange(held, {});
        const std::size_t shownLength = editor.line.size();
        const EditResult result = ApplyKey(editor, key);
        Beep(console, result);
        std::size_t from = result.firstChanged;
        if (IsTypedKey(key)) {
            for (int typed = 1;
                 typed < typedBatch && !console.keyboard.Empty() && !console.keyboard.Pending();) {
                std::string next = PollKey(console);
                if (!IsTypedKey(next)) {
                    held = std::move(next);
                    break;
                }
                ++typed;
                const EditResult more = ApplyKey(editor, next);
                Beep(console, more);
                from = std::min(from, more.firstChanged);
            }
        }
        if (from != EditResult::unchanged)
            view.Redraw(editor.line, from, std::max(shownLength, editor.line.size()));

        switch (result.event) {
            case EditEvent::Accept:
                view.PlaceCursor(editor);
                return editor.line;
            case EditEvent::Break:
                BreakStop(console);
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
    for (;;) {
        WriteText(console, prompt);
        // The line starts where the next byte would go: on the next row after a full one.
        if (console.text.cursorColumn > console.text.columns) {
            EchoOff echoOff(console.text);
            LineEnd(console);
        }
        const std::string line = EditLine(console);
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
}

}  // namespace pelvorin
