// InputNumber on a fake device: the prompt, the line on the screen, the cursor block, the
// rejection report, the stops and the keys that reach the console.
#include "screen/input.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "runtime/errors.hpp"
#include "screen/console.hpp"
#include "screen/font.hpp"
#include "screen/stops.hpp"
#include "support/cell_assertions.hpp"
#include "support/fake_device.hpp"
#include "support/stops.hpp"

namespace pelvorin {
namespace {

constexpr std::uint8_t colour = 11;
const std::string prompt = " Heittokulma : ";
constexpr int lineColumn = 18;  // the first column after the prompt at row 20, column 3

KeyPress Character(char c) {
    KeyPress press;
    press.character = static_cast<std::uint8_t>(c);
    return press;
}
KeyPress Cursor(std::uint8_t scanCode) {
    KeyPress press;
    press.scan = scanCode;
    return press;
}
KeyPress Ctrl(std::uint8_t scanCode) {
    KeyPress press;
    press.scan = scanCode;
    press.ctrl = true;
    return press;
}
const KeyPress Enter{scan::Enter, 13}, Backspace{scan::Backspace, 8},
    Home = Cursor(scan::Home), End = Cursor(scan::End), Left = Cursor(scan::Left), Ins = Cursor(scan::Ins),
    Up = Cursor(scan::Up), CtrlC = Ctrl(0x2E), CtrlT = Ctrl(0x14);

// Presses for the text, each character typed as itself; then the extra keys.
std::vector<KeyPress> Typing(std::string_view text, std::vector<KeyPress> after = {}) {
    std::vector<KeyPress> presses;
    for (char c : text) presses.push_back(Character(c));
    presses.insert(presses.end(), after.begin(), after.end());
    return presses;
}

// The text of a row as the glyphs in `colour` show it, trailing blanks dropped; a cell that
// holds no glyph reads as byte 0.
std::string RowText(const Console& console, int row) {
    std::string text;
    for (int column = 1; column <= 80; ++column) {
        char shown = '\0';
        for (int byte = 32; byte < 32 + 256; ++byte)
            if (CellIs(console.display, row, column, static_cast<std::uint8_t>(byte), colour)) {
                shown = static_cast<char>(byte);
                break;
            }
        text.push_back(shown);
    }
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::vector<std::uint8_t> CellPixels(const std::uint8_t* pixels, int row, int column) {
    std::vector<std::uint8_t> cell;
    for (int line = 0; line < 16; ++line) {
        const std::uint8_t* start = pixels + ((row - 1) * 16 + line) * 640 + (column - 1) * 8;
        cell.insert(cell.end(), start, start + 8);
    }
    return cell;
}

// The presses reach the keyboard one at a time, each only after the previous one was taken.
void FeedOneByOne(FakeDevice& host, std::vector<KeyPress> presses) {
    host.SetFeeder([presses = std::move(presses), next = std::size_t{0}](FakeDevice& h) mutable {
        if (next == presses.size()) return false;
        h.PushKey(presses[next++]);
        return true;
    });
}

struct InputTest : testing::Test {
    FakeDevice host;
    Console console{host};

    void SetUp() override {
        SetScreenMode(console, ScreenMode::Scene);
        Locate(console, 20, 3);
        SetColour(console, colour);
    }
    float Input(const std::vector<KeyPress>& presses) {
        host.PushKeys(presses);
        return InputNumber(console, prompt);
    }
    std::string Row(int row) const { return RowText(console, row); }
    void ExpectCursor(int row, int column) const {
        EXPECT_EQ(console.text.cursorRow, row);
        EXPECT_EQ(console.text.cursorColumn, column);
    }
};

TEST_F(InputTest, ReturnsTheEditedLineAsANumber) {
    struct Case {
        float value;
        std::vector<KeyPress> presses;
    };
    const std::vector<Case> cases = {
        {45, Typing("45", {Enter})},
        {145, Typing("45", {Home, Ins, Character('1'), Enter})},
        {15, Typing("45", {Home, Character('1'), Enter})},
        {5, Typing("45", {Home, Backspace, Enter})},
        {90, Typing(" 9 0", {Enter})},
        {0, {Enter}},
        {-3, Typing("-3", {Up, Ctrl(0x24), Cursor(scan::F1), Enter})},  // beep, Ctrl+J, F1
        {12, Typing("1x2", {Left, Backspace, End, Enter})},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        FakeDevice caseHost;
        Console caseConsole(caseHost);
        SetScreenMode(caseConsole, ScreenMode::Scene);
        Locate(caseConsole, 20, 3);
        caseHost.PushKeys(cases[i].presses);
        EXPECT_EQ(InputNumber(caseConsole, prompt), cases[i].value);
    }
}

TEST_F(InputTest, ShowsPromptAndLineAndEndsTheLine) {
    EXPECT_EQ(Input(Typing("4x5", {Left, Backspace, End, Enter})), 45);
    EXPECT_EQ(Row(20), std::string(2, ' ') + prompt + "45");
    EXPECT_TRUE(CellShows(console.display, 20, lineColumn + 2, ' ', colour));  // where the "5" was: a blank
    ExpectCursor(21, 1);
    EXPECT_EQ(host.Beeps(), 0);
}

TEST_F(InputTest, RejectedLineIsReportedAndAskedAgainTwoRowsDown) {
    EXPECT_EQ(Input(Typing("abc", {Enter, Character('5'), Enter})), 5);
    EXPECT_EQ(Row(20), "  " + prompt + "abc");
    EXPECT_EQ(Row(21), "");
    EXPECT_EQ(Row(22), "Redo from start");
    EXPECT_TRUE(CellShows(console.display, 22, 1, 'R', colour));
    EXPECT_TRUE(CellShows(console.display, 22, 6, 'f', colour));
    EXPECT_TRUE(CellShows(console.display, 22, 15, 't', colour));
    EXPECT_EQ(Row(23), prompt + "5");
    ExpectCursor(24, 1);
}

TEST_F(InputTest, OverflowAndTypeMismatchAreNamedBeforeTheRedo) {
    struct Case {
        std::string line, message;
    };
    for (const Case& c : {Case{"1E39", "Overflow"}, Case{"1D400", "Overflow"}, Case{"5.5%", "Type mismatch"},
                          Case{"70000%", "Type mismatch"}}) {
        SCOPED_TRACE(c.line);
        FakeDevice caseHost;
        Console caseConsole(caseHost);
        SetScreenMode(caseConsole, ScreenMode::Scene);
        Locate(caseConsole, 20, 3);
        SetColour(caseConsole, colour);
        caseHost.PushKeys(Typing(c.line, {Enter, Character('7'), Enter}));
        EXPECT_EQ(InputNumber(caseConsole, prompt), 7);
        EXPECT_EQ(RowText(caseConsole, 20), "  " + prompt + c.line);
        EXPECT_EQ(RowText(caseConsole, 21), "");
        EXPECT_EQ(RowText(caseConsole, 22), c.message);
        EXPECT_EQ(RowText(caseConsole, 23), "Redo from start");
        EXPECT_EQ(RowText(caseConsole, 24), prompt + "7");
    }
}

TEST_F(InputTest, RejectionsAtTheBottomScrollTheWindow) {
    Locate(console, 28, 3);
    EXPECT_EQ(Input(Typing("abc", {Enter, Character('5'), Enter})), 5);
    EXPECT_EQ(Row(25), "  " + prompt + "abc");
    EXPECT_EQ(Row(26), "");
    EXPECT_EQ(Row(27), "Redo from start");
    EXPECT_EQ(Row(28), prompt + "5");
    EXPECT_EQ(Row(29), "");
    ExpectCursor(29, 1);
}

TEST_F(InputTest, CtrlCStopsLikeTheBreak) {
    host.PushKeys(Typing("12", {CtrlC, Enter}));
    float answer = -1;
    EXPECT_TRUE(BreaksAt([&] { answer = InputNumber(console, prompt); }));
    EXPECT_EQ(answer, 0);

    FakeDevice stopHost;
    Console stopConsole(stopHost);
    stopHost.PushKeys(Typing("12", {CtrlC, Enter}));
    const int status = RunWithStops(stopConsole, [](Console& c) {
        SetScreenMode(c, ScreenMode::Scene);
        Locate(c, 20, 3);
        InputNumber(c, prompt);
        EXPECT_TRUE(Stopping()) << "the input went on after Ctrl+C";
    });
    EXPECT_EQ(status, 0);
    EXPECT_NE(stopHost.ConsoleText().find("*Break*"), std::string::npos);
    EXPECT_TRUE(stopHost.Restored());
}

TEST_F(InputTest, CtrlBreakWhileWaitingRemovesTheCursorBlock) {
    std::vector<std::uint8_t> blank(16 * 8, 0);
    host.PushKeys(Typing("12"));  // then the keys run out, and the host presses Ctrl+Break
    EXPECT_TRUE(BreaksAt([&] { InputNumber(console, prompt); }));
    EXPECT_EQ(CellPixels(console.display.pixels.data(), 20, lineColumn + 2), blank);
    ExpectCursor(20, lineColumn + 2);  // "*Break*" goes where the player was typing
}

TEST_F(InputTest, CtrlTShowsAndRemovesTheLabelLine) {
    host.PushKeys(Typing("4", {CtrlT}));
    host.SetFeeder([this, calls = 0](FakeDevice& h) mutable {
        if (calls++ > 0) return false;
        EXPECT_TRUE(console.text.keyLabelsOn);
        EXPECT_EQ(Row(30), "1       2       3       4       5       6       7       8       9       10");
        h.PushKeys(Typing("2", {CtrlT, Enter}));
        return true;
    });
    EXPECT_EQ(InputNumber(console, prompt), 42);
    EXPECT_FALSE(console.text.keyLabelsOn);
    EXPECT_EQ(Row(30), "");
    EXPECT_EQ(Row(20), "  " + prompt + "42");
    ExpectCursor(21, 1);
    Locate(console, 30, 70);  // allowed again
}

// The block while the editor waits: the current colour XORed over the cell, the whole cell in
// overwrite mode, its lower half in insert mode; gone once the line is accepted. It marks the
// edit position only: the text cursor stays where the drawing of the line left it.
TEST_F(InputTest, CursorBlockShowsWhileWaitingAndLeavesNoTrace) {
    struct Case {
        std::vector<KeyPress> presses;
        int column;      // of the block
        char under;      // the byte in that cell
        int firstLine;   // of the block in the cell
        int textColumn;  // of the text cursor, on row 20 too
    };
    const std::vector<Case> cases = {
        {Typing("45"), lineColumn + 2, ' ', 0, lineColumn + 2},
        {Typing("45", {Ins}), lineColumn + 2, ' ', 8, lineColumn + 2},
        {Typing("45", {Home}), lineColumn, '4', 0, lineColumn + 2},
        {Typing("45", {Left, Ins}), lineColumn + 1, '5', 8, lineColumn + 2},
        {{}, lineColumn, ' ', 0, lineColumn},
        {Typing("456", {Backspace}), lineColumn + 2, ' ', 0, lineColumn + 3},  // after the blank
        // The row is full: the block over its last column, the text cursor past the edge.
        {Typing(std::string(63, '0')), 80, '0', 0, 81},
        {Typing(std::string(63, '0'), {Ins}), 80, '0', 8, 81},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        FakeDevice caseHost;
        Console caseConsole(caseHost);
        SetScreenMode(caseConsole, ScreenMode::Scene);
        Locate(caseConsole, 20, 3);
        SetColour(caseConsole, colour);
        caseHost.PushKeys(c.presses);
        caseHost.PushIdle(1);
        std::vector<std::uint8_t> waiting;
        int textRow = 0, textColumn = 0;
        caseHost.SetFeeder([&, calls = 0](FakeDevice& h) mutable {
            if (calls++ > 0) return false;
            waiting = CellPixels(h.LastFrame().pixels, 20, c.column);
            textRow = caseConsole.text.cursorRow;
            textColumn = caseConsole.text.cursorColumn;
            h.PushKey(Enter);
            return true;
        });
        InputNumber(caseConsole, prompt);
        const std::uint8_t* glyph = Glyph8x16(static_cast<std::uint8_t>(c.under));
        std::vector<std::uint8_t> expected, after;
        for (int line = 0; line < 16; ++line)
            for (int bit = 0; bit < 8; ++bit) {
                const std::uint8_t ink = (glyph[line] & (0x80 >> bit)) ? colour : 0;
                after.push_back(ink);
                expected.push_back(line >= c.firstLine ? ink ^ colour : ink);
            }
        EXPECT_EQ(waiting, expected);
        EXPECT_EQ(CellPixels(caseConsole.display.pixels.data(), 20, c.column), after);
        EXPECT_EQ(textRow, 20);
        EXPECT_EQ(textColumn, c.textColumn);
    }
}

// The editor writes the prompt and the line's cells and nothing else: the scene around stays,
// also where the block was and where the line was longer for a while.
TEST_F(InputTest, TouchesOnlyThePromptAndTheLineCells) {
    std::fill(console.display.pixels.begin(), console.display.pixels.end(), std::uint8_t{2});
    const std::vector<std::uint8_t> before = console.display.pixels;
    FeedOneByOne(host, Typing("123", {Backspace, Backspace, Home, Cursor(scan::Del), Enter}));
    EXPECT_EQ(InputNumber(console, prompt), 0);
    const int promptStart = 3, lineEnd = lineColumn + 3;
    for (int row = 1; row <= 30; ++row)
        for (int column = 1; column <= 80; ++column) {
            if (row == 20 && column >= promptStart && column < lineEnd) continue;
            ASSERT_EQ(CellPixels(console.display.pixels.data(), row, column),
                      CellPixels(before.data(), row, column))
                << "row " << row << ", column " << column;
        }
    for (int column = lineColumn; column < lineEnd; ++column)
        EXPECT_TRUE(CellShows(console.display, 20, column, ' ', colour));
}

TEST_F(InputTest, LongestLineIsAcceptedAndWrapsTheNextByteBeeps) {
    const std::string line = std::string(254, '0') + "5";
    EXPECT_EQ(Input(Typing(line + "9", {Enter})), 5);
    EXPECT_EQ(host.Beeps(), 1);
    const int onFirstRow = 80 - lineColumn + 1;  // 63
    EXPECT_EQ(Row(20), "  " + prompt + line.substr(0, onFirstRow));
    EXPECT_EQ(Row(21), line.substr(onFirstRow, 80));
    EXPECT_EQ(Row(22), line.substr(onFirstRow + 80, 80));
    EXPECT_EQ(Row(23), line.substr(onFirstRow + 160));
    EXPECT_EQ(Row(24), "");
    ExpectCursor(24, 1);
}

// On the window's bottom row the line scrolls the picture up as it wraps; moving left from the
// start of a row goes to the last column of the row above.
TEST_F(InputTest, LineWrappingAtTheBottomScrollsAndMovesBackAcrossRows) {
    Locate(console, 29, 3);
    std::vector<KeyPress> presses = Typing(std::string(70, '0'));
    presses.insert(presses.end(), 8, Left);
    presses.push_back(Character('2'));
    presses.push_back(Enter);
    EXPECT_EQ(Input(presses), 2e7f);
    EXPECT_EQ(Row(27), "  " + prompt + std::string(62, '0') + "2");
    EXPECT_EQ(Row(28), std::string(7, '0'));
    EXPECT_EQ(Row(29), "");
    ExpectCursor(29, 1);
}

TEST_F(InputTest, KeysArrivingTogetherDrawTheSameAsOneByOne) {
    std::vector<KeyPress> presses = Typing("12345678901234567890abc", {Home, Ins});
    const std::vector<KeyPress> more =
        Typing("xyz", {End, Backspace, Backspace, Left, Character('q'), Home, Cursor(scan::Del), Enter});
    presses.insert(presses.end(), more.begin(), more.end());

    host.PushKeys(presses);
    // The line is no number: then the keys run out.
    EXPECT_TRUE(BreaksAt([&] { InputNumber(console, prompt); }));
    const std::vector<std::uint8_t> together = console.display.pixels;

    FakeDevice oneHost;
    Console oneConsole(oneHost);
    SetScreenMode(oneConsole, ScreenMode::Scene);
    Locate(oneConsole, 20, 3);
    SetColour(oneConsole, colour);
    FeedOneByOne(oneHost, presses);
    EXPECT_TRUE(BreaksAt([&] { InputNumber(oneConsole, prompt); }));
    EXPECT_EQ(oneConsole.display.pixels, together);
    EXPECT_EQ(RowText(oneConsole, 20), "  " + prompt + "yz12345678901234567890q");
}

// Enter takes the cursor to the edit position first, so the line end leaves its row, not the
// line's last one.
TEST_F(InputTest, EnterInsideAWrappedLineEndsTheRowOfThePosition) {
    EXPECT_EQ(Input(Typing("0." + std::string(68, '0'), {Home, Character('5'), Enter})), 5);
    EXPECT_EQ(Row(20), "  " + prompt + "5." + std::string(61, '0'));
    EXPECT_EQ(Row(21), std::string(7, '0'));
    ExpectCursor(21, 1);
}

// The line ends at the right edge: its line end goes just one row down.
TEST_F(InputTest, EnterAtTheEndOfAFullRowEndsThatRow) {
    EXPECT_EQ(Input(Typing(std::string(63, '0'), {Enter})), 0);
    EXPECT_EQ(Row(20), "  " + prompt + std::string(63, '0'));
    ExpectCursor(21, 1);
}

// A host that looks at the screen every time the game polls it.
class WatchingHost : public FakeDevice {
public:
    std::function<void()> onPoll;
    void Poll(const Frame& frame, KeyboardState& keyboard) override {
        if (onPoll) onPoll();
        FakeDevice::Poll(frame, keyboard);
    }
};

TEST(InputBatches, TypingThatArrivesTogetherIsDrawnSixteenBytesAtATime) {
    WatchingHost host;
    Console console(host);
    SetScreenMode(console, ScreenMode::Scene);
    Locate(console, 20, 3);
    SetColour(console, colour);
    std::vector<int> shown;
    host.onPoll = [&] {
        int drawn = 0;
        for (int i = 0; i < 40; ++i)
            drawn += CellIs(console.display, 20 + (17 + i) / 80, (17 + i) % 80 + 1, '0', colour);
        if (shown.empty() || shown.back() != drawn) shown.push_back(drawn);
    };
    host.PushKeys(Typing(std::string(40, '0'), {Enter}));  // more than the keyboard queue holds
    EXPECT_EQ(InputNumber(console, prompt), 0);
    EXPECT_EQ(shown, (std::vector<int>{0, 16, 32}));  // the last 8 go with the Enter behind them
    EXPECT_EQ(RowText(console, 20), "  " + prompt + std::string(40, '0'));
}

TEST_F(InputTest, PrinterGetsPromptAndAcceptedLineNotTheEditing) {
    console.text.printerEcho = true;
    EXPECT_EQ(Input(Typing("4x", {Backspace, Character('5'), Left, Enter})), 45);
    EXPECT_EQ(host.PrinterText(), prompt + "45\r\n");

    FakeDevice badHost;
    Console badConsole(badHost);
    SetScreenMode(badConsole, ScreenMode::Scene);
    Locate(badConsole, 20, 3);
    badConsole.text.printerEcho = true;
    badHost.PushKeys(Typing("a", {Enter, Character('5'), Enter}));
    EXPECT_EQ(InputNumber(badConsole, prompt), 5);
    EXPECT_EQ(badHost.PrinterText(), prompt + "a\r\n\r\nRedo from start\r\n" + prompt + "5\r\n");
    EXPECT_TRUE(badConsole.text.printerEcho);
}

// A prompt that ends in the last column: the line starts on the next row, as the next byte would.
TEST_F(InputTest, PromptFillingTheRowStartsTheLineOnTheNext) {
    const std::string wide(78, '>');
    host.PushKeys(Typing("8", {Enter}));
    EXPECT_EQ(InputNumber(console, wide), 8);
    EXPECT_EQ(Row(20), "  " + wide);
    EXPECT_EQ(Row(21), "8");
    ExpectCursor(22, 1);
}

}  // namespace
}  // namespace pelvorin
