// Feeds arbitrary key streams to the line editor, first bare, then through InputNumber on a
// headless host over a filled scene. The line never outgrows 255 bytes, the position stays on
// it, a key changes nothing before the first byte it reports, and on the screen every cell is
// either still the scene (moved up by whole text rows, if the window scrolled) or one written
// glyph, with nothing written above the prompt.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless_host.hpp"
#include "runtime/errors.hpp"
#include "screen/console.hpp"
#include "screen/editor.hpp"
#include "screen/input.hpp"
#include "screen/text.hpp"
#include "support/cell_checker.hpp"

namespace {

using namespace pelvorin;

[[noreturn]] void Fail(const char* what, int row = 0, int column = 0) {
    std::fprintf(stderr, "line editor: %s (row %d, column %d)\n", what, row, column);
    std::abort();
}

// Bytes a line may hold: the character keys and the blanks of Tab and Right.
bool MayStandInLine(char byte) {
    return byte == ' ' || IsTypedKey(Key::Character(static_cast<std::uint8_t>(byte)));
}

void FuzzEditor(const std::uint8_t* data, std::size_t size) {
    LineEditor editor;
    for (std::size_t i = 0; i < size; ++i) {
        // A zero byte starts an extended key, as the PC's key queue holds the keys without a
        // character; a last zero is the NUL character.
        Key key = Key::Character(data[i]);
        if (data[i] == 0 && i + 1 < size) key = Key::Extended(data[++i]);
        const std::string before = editor.line;
        const EditResult result = ApplyKey(editor, key);
        if (editor.line.size() > LineEditor::maxLength) Fail("line longer than 255 bytes");
        if (editor.position > editor.line.size()) Fail("position off the line");
        if (result.oldLength != before.size()) Fail("old length wrong");
        const std::size_t kept = std::min(result.firstChanged, std::max(before.size(), editor.line.size()));
        if (editor.line.compare(0, kept, before, 0, kept) != 0 ||
            (result.firstChanged == EditResult::unchanged && editor.line != before))
            Fail("a byte changed before the first changed byte");
        if (result.event != EditEvent::None && editor.line != before) Fail("an event key edited the line");
        for (char byte : editor.line)
            if (!MayStandInLine(byte)) Fail("a control byte got into the line");
    }
}

constexpr std::uint8_t ink = 11;
constexpr int promptColumn = 3;

// Every cell of the scene gets colours of its own, none of them the ink: the top quarters tell
// the row, the bottom half the column, so a cell that only moved can be told where it was.
std::uint8_t SceneColour(int value) {
    constexpr std::uint8_t colours[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15};
    return colours[value % 14];
}

std::uint8_t ScenePixel(int row, int column, int line) {
    if (line < 4) return SceneColour(row);
    if (line < 8) return SceneColour(row / 14);
    return SceneColour(column * 3 + 1);
}

std::uint8_t* CellLine(Console& console, int row, int column, int line) {
    return console.display.Row((row - 1) * 16 + line) + (column - 1) * 8;
}

struct Scene {
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(640 * 480);
    int rowOf[16][16];  // by the colours of the two top quarters; 0 for none

    Scene() {
        for (auto& byHigh : rowOf)
            for (int& row : byHigh) row = 0;
        for (int row = 1; row <= 30; ++row) {
            rowOf[SceneColour(row)][SceneColour(row / 14)] = row;
            for (int column = 1; column <= 80; ++column)
                for (int line = 0; line < 16; ++line)
                    for (int bit = 0; bit < 8; ++bit)
                        pixels[((row - 1) * 16 + line) * 640 + (column - 1) * 8 + bit] =
                            ScenePixel(row, column, line);
        }
    }
    const std::uint8_t* CellLine(int row, int column, int line) const {
        return pixels.data() + ((row - 1) * 16 + line) * 640 + (column - 1) * 8;
    }
};

const Scene& ThePainting() {
    static const Scene scene;
    return scene;
}

void PaintScene(Console& console) {
    std::copy(ThePainting().pixels.begin(), ThePainting().pixels.end(), console.display.pixels.begin());
    console.display.Touch();
}

// The row the cell was painted on, when it is an untouched scene cell of this column; else -1.
int SceneRowOf(Console& console, int row, int column) {
    const Scene& scene = ThePainting();
    const int painted =
        scene.rowOf[CellLine(console, row, column, 0)[0] & 15][CellLine(console, row, column, 4)[0] & 15];
    if (painted == 0) return -1;
    for (int line = 0; line < 16; ++line)
        if (std::memcmp(CellLine(console, row, column, line), scene.CellLine(painted, column, line), 8) != 0)
            return -1;
    return painted;
}

void CheckScreen(Console& console, int promptRow) {
    // The window scrolls by whole text rows: every scene cell left must agree on how far.
    int scrolled = -1;
    for (int row = 1; row <= 29; ++row)
        for (int column = 1; column <= 80; ++column) {
            const int painted = SceneRowOf(console, row, column);
            if (painted < 0) continue;
            if (scrolled < 0) scrolled = painted - row;
            if (painted - row != scrolled) Fail("scene cells moved unevenly", row, column);
        }
    for (int row = 1; row <= 30; ++row)
        for (int column = 1; column <= 80; ++column) {
            if (SceneRowOf(console, row, column) >= 0) continue;
            if (!ShowsAGlyph(console.display, row, column, ink))
                Fail("a cell is neither scene nor a written glyph", row, column);
            if (row == 30 || scrolled < 0) continue;
            const int painted = row + scrolled;
            if (painted < promptRow || (painted == promptRow && column < promptColumn))
                Fail("written above the prompt", row, column);
        }
}

// Presses that reach every kind of key the editor knows: characters, the cursor block and the
// function keys, Ctrl with letters and cursor keys, Alt with letters.
std::vector<KeyPress> Presses(const std::uint8_t* data, std::size_t size) {
    static constexpr std::uint8_t scans[] = {
        scan::Home,   scan::Up,     scan::PgUp,   scan::Left,      scan::Right,  scan::End,
        scan::Down,   scan::PgDn,   scan::Ins,    scan::Del,       scan::F1,     scan::F10,
        scan::F11,    scan::F12,    scan::Tab,    scan::Backspace, scan::Enter,  scan::Esc,
        0x2E /* c */, 0x14 /* t */, 0x24 /* j */, 0x10 /* q */,    0x1E /* a */, 0x32 /* m */,
    };
    constexpr std::size_t maxPresses = 600;
    std::vector<KeyPress> presses;
    for (std::size_t i = 0; i + 1 < size && presses.size() < maxPresses; i += 2) {
        KeyPress press;
        const std::uint8_t kind = data[i], value = data[i + 1];
        const std::uint8_t scanCode = scans[value % std::size(scans)];
        switch (kind % 5) {
            case 0:
            case 1:
                press.character = value;
                break;
            case 2:
                press.scan = scanCode;
                break;
            case 3:
                press.scan = scanCode;
                press.ctrl = true;
                break;
            case 4:
                press.scan = scanCode;
                press.alt = (value & 1) != 0;
                press.shift = !press.alt;
                break;
        }
        presses.push_back(press);
    }
    return presses;
}

void FuzzInputNumber(const std::uint8_t* data, std::size_t size) {
    HeadlessHost host;
    Console console(host);
    // The first byte decides whether the keys come all at once or one at a time, and how near
    // the bottom of the window the prompt stands.
    const std::uint8_t setting = size > 0 ? data[0] : 0;
    const bool together = setting & 1;
    const int promptRow = (setting & 2) ? 20 : (setting & 4) ? 26 : 29;
    SetScreenMode(console, ScreenMode::Scene);
    PaintScene(console);
    Locate(console, promptRow, promptColumn);
    SetColour(console, ink);
    std::vector<KeyPress> presses = Presses(data + (size > 0), size - (size > 0));
    if (together) {
        host.PushKeys(presses);
    } else {
        host.SetFeeder([&presses, next = std::size_t{0}](HeadlessHost& h) mutable {
            if (next == presses.size()) return false;
            h.PushKey(presses[next++]);
            return true;
        });
    }
    InputNumber(console, " ?: ");
    TakeStop();
    const TextState& text = console.text;
    if (text.cursorRow < 1 || text.cursorRow > text.rows || text.cursorColumn < 1 ||
        text.cursorColumn > text.columns + 1)
        Fail("cursor off the screen", text.cursorRow, text.cursorColumn);
    CheckScreen(console, promptRow);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzEditor(data, size);
    FuzzInputNumber(data, size);
    return 0;
}
