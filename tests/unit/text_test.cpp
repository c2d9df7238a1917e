/*
 * Checks where the text services put characters and the cursor, in the 80 by 30 cells of scene
 * mode and the 40 by 25 of title mode. Results are read back as glyphs in the display's pixels and
 * as the bytes that reached the fake device's printer and console. Two kinds of writing are kept
 * apart: printing scrolls a window that excludes the bottom row and puts off a wrap at the right
 * edge, while teletype writing scrolls the whole screen and wraps at once. TextTest starts each
 * test in scene mode, and tables that need a separate console per case build a Screen.
 */
#include "screen/text.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/errors.hpp"
#include "screen/console.hpp"
#include "support/cell_assertions.hpp"
#include "support/fake_device.hpp"
#include "support/stops.hpp"

namespace pelvorin {
namespace {

// Title mode's 200 lines give 25 rows of 8, and scene mode's 480 give 30 rows of 16. Any other
// mode also yields 16, so call this only in one of the two picture modes.
int CellHeight(const Console& console) {
    return console.display.mode == ScreenMode::Title ? 8 : 16;
}

bool TextRowIsBlank(Console& console, int row) {
    const int height = CellHeight(console);
    const std::uint8_t* start = console.display.Row((row - 1) * height);
    const std::uint8_t* end = start + static_cast<std::size_t>(height) * console.display.width;
    return std::all_of(start, end, [](std::uint8_t pixel) { return pixel == 0; });
}

// The column may be one more than the row holds: 81 in scene mode means the last cell is written
// and the wrap is still due.
void ExpectCursor(const Console& console, int row, int column) {
    EXPECT_EQ(console.text.cursorRow, row);
    EXPECT_EQ(console.text.cursorColumn, column);
}

// A console of its own in the given mode, for the cases of a table.
struct Screen {
    explicit Screen(ScreenMode mode) { SetScreenMode(console, mode); }
    // Must stay above the console, which is built from it. The constructor's body then finds both
    // ready for the mode switch.
    FakeDevice host;
    Console console{host};
};

struct TextTest : ::testing::Test {
    FakeDevice host;
    Console console{host};
    void Enter(ScreenMode mode) { SetScreenMode(console, mode); }
    void SetUp() override { Enter(ScreenMode::Scene); }
    // Refers straight into the display, so a test can plant a mark and look for it elsewhere after
    // a scroll. Coordinates count from 0. Fetch it anew after a mode switch instead of keeping the
    // reference.
    std::uint8_t& Pixel(int x, int y) { return console.display.Row(y)[x]; }
};

TEST_F(TextTest, VersionLabelOnTheBottomRowStaysWhileTheWindowScrolls) {
    Pixel(5, 16) = 9;     // top line of text row 2
    Pixel(639, 47) = 3;   // last line of text row 3, right edge
    Pixel(100, 463) = 7;  // text row 29
    Locate(console, 30, 70);
    SetColour(console, 12);
    PrintText(console, "v. 0.01a", true);

    EXPECT_TRUE(TextShows(console.display, 30, 70, "v. 0.01a", 12));
    EXPECT_EQ(Pixel(5, 0), 9);
    EXPECT_EQ(Pixel(639, 31), 3);
    EXPECT_EQ(Pixel(100, 447), 7);
    EXPECT_TRUE(TextRowIsBlank(console, 29));
    ExpectCursor(console, 29, 1);
}

// The row the cursor starts from, the row it ends on, and whether the window's contents move up on
// the way.
struct LineEndCase {
    ScreenMode mode;
    int row;
    int rowAfter;
    bool scrolls;
};

// The window ends one row above the bottom, at 29 in scene mode and 24 in title mode. A line end
// above that only moves the cursor. On that row or on the bottom row it scrolls and ends on the
// window's last row.
TEST_F(TextTest, LineEndMovesDownOrScrollsTheWindowButNeverTheBottomRow) {
    const LineEndCase cases[] = {
        {ScreenMode::Scene, 1, 2, false},   {ScreenMode::Scene, 28, 29, false},
        {ScreenMode::Scene, 29, 29, true},  {ScreenMode::Scene, 30, 29, true},
        {ScreenMode::Title, 23, 24, false}, {ScreenMode::Title, 24, 24, true},
        {ScreenMode::Title, 25, 24, true},
    };
    for (const LineEndCase& c : cases) {
        Screen screen(c.mode);
        Console& caseConsole = screen.console;
        const int height = CellHeight(caseConsole);
        const int rows = caseConsole.text.rows;
        // This mark shows whether a scroll took place: it turns up in row 1 after one and stays in
        // row 2 otherwise. The other mark must stay put in both cases.
        caseConsole.display.Row(height)[1] = 4;               // text row 2
        caseConsole.display.Row((rows - 1) * height)[2] = 6;  // the bottom row
        caseConsole.text.cursorRow = static_cast<std::uint8_t>(c.row);
        caseConsole.text.cursorColumn = 17;
        LineEnd(caseConsole);

        SCOPED_TRACE(testing::Message() << "title " << (c.mode == ScreenMode::Title) << ", row " << c.row);
        ExpectCursor(caseConsole, c.rowAfter, 1);
        EXPECT_EQ(caseConsole.display.Row(0)[1], c.scrolls ? 4 : 0);
        EXPECT_EQ(caseConsole.display.Row(height)[1], c.scrolls ? 0 : 4);
        EXPECT_EQ(caseConsole.display.Row((rows - 1) * height)[2], 6);
    }
}

// After 'X' in column 80 the cursor reads 81, still on row 10. Only 'Y' causes the wrap: it lands
// on row 11, column 1, and leaves the cursor in column 2. This lets text fill a row to its edge
// without moving down.
TEST_F(TextTest, WritingIntoTheLastColumnDefersTheWrapToTheNextCharacter) {
    Locate(console, 10, 80);
    WriteChar(console, 'X');
    ExpectCursor(console, 10, 81);
    EXPECT_TRUE(CellShows(console.display, 10, 80, 'X', 15));
    WriteChar(console, 'Y');
    EXPECT_TRUE(CellShows(console.display, 11, 1, 'Y', 15));
    ExpectCursor(console, 11, 2);

    // A line end from past the edge is one row down, not two.
    Locate(console, 12, 80);
    WriteChar(console, 'Z');
    LineEnd(console);
    ExpectCursor(console, 13, 1);
    Locate(console, 14, 80);
    WriteChar(console, 'Z');
    // Byte 13 acts as a line end and draws no glyph, and it too uses up the wrap that is due: row
    // 14 leads to 15, not 16.
    WriteChar(console, 13);
    ExpectCursor(console, 15, 1);
    EXPECT_TRUE(TextRowIsBlank(console, 15));
}

// The wrap that 'Y' causes is a line end on row 29, so the window scrolls first. 'X' moves up to
// row 28, and 'Y' is drawn on the emptied row 29.
TEST_F(TextTest, WrapOnTheLastWindowRowScrolls) {
    Locate(console, 29, 80);
    WriteChar(console, 'X');
    WriteChar(console, 'Y');
    EXPECT_TRUE(CellShows(console.display, 28, 80, 'X', 15));
    EXPECT_TRUE(CellShows(console.display, 29, 1, 'Y', 15));
    ExpectCursor(console, 29, 2);
}

// A position to try, with the key labels on or off, and whether Locate should take it.
struct LocateCase {
    ScreenMode mode;
    bool labelsOn;
    int row;
    int column;
    bool accepted;
};

// The bottom row can be reached only while the labels are off. Row 257 is there because it would
// become 1 if cut down to eight bits, so the range has to be checked on the full number.
TEST_F(TextTest, LocateAcceptsTheWindowAndTheFreeBottomRowOnly) {
    const LocateCase cases[] = {
        {ScreenMode::Scene, false, 30, 70, true}, {ScreenMode::Scene, true, 30, 70, false},
        {ScreenMode::Scene, true, 29, 80, true},  {ScreenMode::Scene, false, 1, 1, true},
        {ScreenMode::Scene, false, 0, 1, false},  {ScreenMode::Scene, false, 31, 1, false},
        {ScreenMode::Scene, false, 5, 0, false},  {ScreenMode::Scene, false, 5, 81, false},
        {ScreenMode::Scene, false, -1, 1, false}, {ScreenMode::Scene, false, 257, 1, false},
        {ScreenMode::Title, false, 25, 40, true}, {ScreenMode::Title, false, 26, 1, false},
        {ScreenMode::Title, false, 5, 41, false}, {ScreenMode::Title, true, 25, 1, false},
    };
    for (const LocateCase& c : cases) {
        Screen screen(c.mode);
        Console& caseConsole = screen.console;
        if (c.labelsOn) ToggleKeyLabels(caseConsole);
        // A known position away from all the cases, set after the labels are switched on. A
        // refused Locate must leave the cursor exactly here.
        caseConsole.text.cursorRow = 7;
        caseConsole.text.cursorColumn = 9;
        SCOPED_TRACE(testing::Message() << "title " << (c.mode == ScreenMode::Title) << ", labels "
                                        << c.labelsOn << ", row " << c.row << ", column " << c.column);
        if (c.accepted) {
            Locate(caseConsole, c.row, c.column);
            ExpectCursor(caseConsole, c.row, c.column);
        } else {
            EXPECT_EQ(ErrorOf([&] { Locate(caseConsole, c.row, c.column); }), ErrorKind::IllegalFunctionCall)
                << "accepted";
            ExpectCursor(caseConsole, 7, 9);
        }
    }
}

// The label takes columns 5 to 12. The number adds a blank for its sign, the digit and a trailing
// blank in columns 13 to 15, then ends the line, so the cursor is at row 4, column 1.
TEST_F(TextTest, TallyFollowsItsLabelAndEndsTheLine) {
    // Set once before the loop, because ClearScreen keeps the current colour.
    SetColour(console, 11);
    for (float tally : {0.0f, 7.0f}) {
        ClearScreen(console);
        Locate(console, 3, 5);
        PrintText(console, "KALAT : ", false);
        PrintNumber(console, tally);
        const std::string digit(1, static_cast<char>('0' + static_cast<int>(tally)));
        EXPECT_TRUE(TextShows(console.display, 3, 5, "KALAT :  " + digit + " ", 11));
        EXPECT_TRUE(CellShows(console.display, 3, 16, ' ', 0));
        ExpectCursor(console, 4, 1);
    }
}

// The column an item starts from, its bytes, and the cell where its first byte should land.
struct FitCase {
    int column;
    std::string text;
    int row;  // where the first byte lands
    int firstColumn;
};

// An item that would pass the right edge is moved whole to the next row. From column 77 four bytes
// end at 80 and stay, but from 78 they would need column 81. An item already in column 1 would
// gain nothing by moving, so it wraps in place. An empty item doesn't move the cursor.
TEST_F(TextTest, FitRuleMovesAnItemThatDoesNotFitUnlessItStartsTheRow) {
    const FitCase cases[] = {
        {77, "ABCD", 5, 77},               // ends exactly at the right edge
        {78, "ABCD", 6, 1},                // one byte too long
        {81, "A", 6, 1},                   // past the edge nothing fits
        {1, std::string(100, 'Q'), 5, 1},  // longer than a row: simply wraps
        {2, std::string(80, 'Q'), 6, 1},
        {40, "", 5, 40},
    };
    for (const FitCase& c : cases) {
        ClearScreen(console);
        console.text.cursorRow = 5;
        // Written directly because Locate refuses column 81, which one of the cases needs.
        console.text.cursorColumn = static_cast<std::uint8_t>(c.column);
        PrintText(console, c.text, false);
        SCOPED_TRACE(testing::Message() << "column " << c.column << ", " << c.text.size() << " bytes");
        if (c.text.empty()) {
            ExpectCursor(console, 5, 40);
            continue;
        }
        EXPECT_TRUE(
            CellShows(console.display, c.row, c.firstColumn, static_cast<std::uint8_t>(c.text[0]), 15));
        // Counting back to the last cell used keeps a full row on its own line. "ABCD" from column
        // 77 gives end 80, so row 5 and column 79 % 80 + 2 = 81, the wrap still due. A hundred
        // bytes from column 1 give row 5 + 99 / 80 = 6 and column 99 % 80 + 2 = 21.
        const int end = (c.firstColumn - 1) + static_cast<int>(c.text.size());  // cells used from row start
        const int lastRow = c.row + (end - 1) / 80;
        ExpectCursor(console, lastRow, (end - 1) % 80 + 2);
        if (c.row == 6) {
            EXPECT_TRUE(TextRowIsBlank(console, 5));
        }
    }

    // A number counts its sign position and its trailing blank: " 12 " needs four columns.
    Locate(console, 8, 78);
    // From column 78 the four columns would run to 81, so the number moves to row 9. Its own line
    // end then takes the cursor to row 10.
    PrintNumber(console, 12.0f);
    EXPECT_TRUE(TextShows(console.display, 9, 1, " 12 ", 15));
    ExpectCursor(console, 10, 1);
}

// Drawing a glyph must also paint the cell's background: on a screen filled with 9, the blank case
// passes only if the whole cell is overwritten. The corner cells show in addition that writing the
// last cell of the bottom row scrolls nothing.
TEST_F(TextTest, GlyphsAreDrawnOverTheirWholeCellInTheCurrentColour) {
    struct GlyphCase {
        ScreenMode mode;
        std::uint8_t byte;
        int row, column;
        int colour;
    };
    const GlyphCase cases[] = {
        {ScreenMode::Scene, 'A', 1, 1, 15},    {ScreenMode::Scene, 142, 30, 80, 12},  // Ä
        {ScreenMode::Title, 'A', 25, 40, 200}, {ScreenMode::Title, 142, 1, 1, 14},
        {ScreenMode::Scene, ' ', 15, 40, 15},
    };
    for (const GlyphCase& c : cases) {
        Screen screen(c.mode);
        Console& caseConsole = screen.console;
        // The filler differs from the background and from the colours of the cases, so any pixel
        // that is no longer 9 was drawn by WriteChar.
        std::fill(caseConsole.display.pixels.begin(), caseConsole.display.pixels.end(), std::uint8_t{9});
        SetColour(caseConsole, c.colour);
        caseConsole.text.cursorRow = static_cast<std::uint8_t>(c.row);
        caseConsole.text.cursorColumn = static_cast<std::uint8_t>(c.column);
        const std::uint64_t version = caseConsole.display.version;
        WriteChar(caseConsole, c.byte);

        SCOPED_TRACE(testing::Message() << "byte " << int(c.byte) << " at " << c.row << "," << c.column);
        EXPECT_TRUE(
            CellShows(caseConsole.display, c.row, c.column, c.byte, static_cast<std::uint8_t>(c.colour)));
        EXPECT_NE(caseConsole.display.version, version);
        // Everything outside the cell is untouched.
        const int height = CellHeight(caseConsole);
        int changed = 0;
        for (int y = 0; y < caseConsole.display.height; ++y)
            for (int x = 0; x < caseConsole.display.width; ++x)
                if (caseConsole.display.Row(y)[x] != 9) {
                    // Cells are 8 pixels wide in both modes. For row 30, column 80 in scene mode,
                    // that is x from 632 to 639 and y from 464 to 479.
                    const bool inCell = x / 8 == c.column - 1 && y / height == c.row - 1;
                    if (!inCell) ++changed;
                }
        EXPECT_EQ(changed, 0);
    }
}

// The bottom row as the labels should fill it: each number is padded with blanks to 8 columns, so
// 10 labels make 80 columns and 5 make 40. Label 10 therefore starts in column 9 x 8 + 1 = 73.
std::string LabelLine(int labels) {
    std::string line;
    for (int k = 1; k <= labels; ++k) {
        std::string field = std::to_string(k);
        field.resize(8, ' ');
        line += field;
    }
    return line;
}

// The labels are drawn in the current colour, and the printing position isn't disturbed. The echo
// is on to show that they don't go to the printer as ordinary text would.
TEST_F(TextTest, KeyLabelsShowOnTheBottomRowAndGoAgain) {
    SetColour(console, 14);
    console.text.printerEcho = true;
    Locate(console, 12, 34);
    ToggleKeyLabels(console);

    EXPECT_TRUE(console.text.keyLabelsOn);
    EXPECT_TRUE(TextShows(console.display, 30, 1, LabelLine(10), 14));
    EXPECT_TRUE(CellShows(console.display, 30, 1, '1', 14));
    EXPECT_TRUE(TextShows(console.display, 30, 73, "10", 14));
    ExpectCursor(console, 12, 34);
    EXPECT_EQ(host.PrinterText(), "");
    EXPECT_TRUE(TextRowIsBlank(console, 29));  // the full row, no wrap or scroll

    ToggleKeyLabels(console);
    EXPECT_FALSE(console.text.keyLabelsOn);
    EXPECT_TRUE(TextRowIsBlank(console, 30));
    ExpectCursor(console, 12, 34);
    Locate(console, 30, 70);
}

// Title mode has room for 5 labels and scene mode for 10, so a mode switch has to lay them out
// again. ClearScreen redraws them in the current colour 10, whereas after the switch they are back
// in colour 15.
TEST_F(TextTest, KeyLabelsComeBackAfterClearScreenAndModeSwitch) {
    Enter(ScreenMode::Title);
    ToggleKeyLabels(console);
    EXPECT_TRUE(TextShows(console.display, 25, 1, LabelLine(5), 15));
    EXPECT_TRUE(TextShows(console.display, 25, 33, "5", 15));

    SetColour(console, 10);
    Locate(console, 4, 4);
    ClearScreen(console);
    EXPECT_TRUE(TextShows(console.display, 25, 1, LabelLine(5), 10));
    ExpectCursor(console, 1, 1);

    SetScreenMode(console, ScreenMode::Scene);
    EXPECT_EQ(console.text.columns, 80);
    EXPECT_EQ(console.text.rows, 30);
    EXPECT_EQ(console.text.windowBottom, 29);
    EXPECT_TRUE(TextShows(console.display, 30, 1, LabelLine(10), 15));
    ExpectCursor(console, 1, 1);
}

// Text written before the echo is on isn't sent later, and Locate sends nothing. The number ends
// its own line. Byte 142 goes out unchanged, and byte 13 and LineEnd each give one CR LF. "AB"
// crosses the edge without any, but "CD" doesn't fit at column 80 and is moved by a line end,
// which is sent.
TEST_F(TextTest, PrinterEchoCopiesWrittenBytesWithLineEndsAsCrLf) {
    PrintText(console, "before", true);
    EXPECT_EQ(host.PrinterText(), "");

    console.text.printerEcho = true;
    Locate(console, 5, 1);
    PrintText(console, "KALAT : ", false);
    PrintNumber(console, 3.0f);
    WriteChar(console, 142);
    WriteChar(console, 13);
    LineEnd(console);
    // The wrap at the right edge is the printer's own; the fit rule's line end is not.
    Locate(console, 6, 80);
    WriteChar(console, 'A');
    WriteChar(console, 'B');
    Locate(console, 8, 80);
    PrintText(console, "CD", false);
    EXPECT_EQ(host.PrinterText(), "KALAT :  3 \r\n\x8e\r\n\r\nAB\r\nCD");
}

// The prompt's line end leaves the cursor on row 22, so the break text starts there. Teletype text
// goes to the console output as well, with a bare line feed for a line end, while the prompt from
// PrintText doesn't. The last text has 31 characters, hence column 32.
TEST_F(TextTest, TeletypeWritesTheBreakTextsBelowTheContinuePrompt) {
    Locate(console, 21, 10);
    PrintText(console, "Paina ENTER jatkaaksesi", true);
    TeletypeWrite(console, "*Break*");
    TeletypeLineEnd(console);
    TeletypeWrite(console, "Hit any key to return to system");

    EXPECT_TRUE(TextShows(console.display, 22, 1, "*Break*", 15));
    EXPECT_TRUE(TextShows(console.display, 23, 1, "Hit any key to return to system", 15));
    ExpectCursor(console, 23, 32);
    EXPECT_EQ(host.ConsoleText(), "*Break*\nHit any key to return to system");
}

// Unlike WriteChar, the teletype doesn't honour a wrap that is due: from column 81 it steps back
// to 80, so 'A' replaces 'X'. Having filled column 80 it moves down at once, and 'B' lands on row
// 6.
TEST_F(TextTest, TeletypeWritesPastTheEdgeIntoTheLastColumnAndWrapsAtOnce) {
    Locate(console, 5, 80);
    WriteChar(console, 'X');
    TeletypeWrite(console, "AB");
    EXPECT_TRUE(CellShows(console.display, 5, 80, 'A', 15));
    EXPECT_TRUE(CellShows(console.display, 6, 1, 'B', 15));
    ExpectCursor(console, 6, 2);

    // Ending exactly at the edge has wrapped already, so the line end leaves an empty row.
    Locate(console, 8, 79);
    TeletypeWrite(console, "CD");
    ExpectCursor(console, 9, 1);
    TeletypeLineEnd(console);
    ExpectCursor(console, 10, 1);
}

TEST_F(TextTest, TeletypeScrollsTheWholeScreenFromTheBottomRow) {
    Pixel(3, 16) = 9;     // text row 2
    Pixel(300, 479) = 5;  // last pixel line of the bottom row
    Locate(console, 29, 1);
    TeletypeLineEnd(console);  // row 29 is no edge for the teletype
    ExpectCursor(console, 30, 1);
    EXPECT_EQ(Pixel(3, 16), 9);

    TeletypeWrite(console, "Z");
    TeletypeLineEnd(console);
    EXPECT_EQ(Pixel(3, 0), 9);
    EXPECT_EQ(Pixel(300, 463), 5);
    EXPECT_TRUE(CellShows(console.display, 29, 1, 'Z', 15));
    EXPECT_TRUE(TextRowIsBlank(console, 30));
    ExpectCursor(console, 30, 1);

    // A wrap in the last column of the bottom row scrolls the same way.
    Locate(console, 30, 79);
    // 'Q' fills the last cell and the screen scrolls before 'R' is drawn. The console output shows
    // no line feed for this wrap, only for the two explicit line ends.
    TeletypeWrite(console, "PQR");
    EXPECT_TRUE(TextShows(console.display, 29, 79, "PQ", 15));
    EXPECT_TRUE(CellShows(console.display, 30, 1, 'R', 15));
    ExpectCursor(console, 30, 2);
    EXPECT_EQ(host.ConsoleText(), "\nZ\nPQR");
}

// Here the edge is column 40: 'c' fills it on the bottom row, the screen scrolls, and "abc" ends
// up on row 24 with 'd' below it.
TEST_F(TextTest, TeletypeWrapsAtTheTitleModeWidth) {
    Enter(ScreenMode::Title);
    Locate(console, 25, 38);
    TeletypeWrite(console, "abcd");
    EXPECT_TRUE(TextShows(console.display, 24, 38, "abc", 15));
    EXPECT_TRUE(CellShows(console.display, 25, 1, 'd', 15));
    ExpectCursor(console, 25, 2);
}

// All these calls would be valid without the break, so the stop can only come from the request
// already waiting. The empty printer text and the labels still being off show that the break was
// taken before the service did its work.
TEST(TextBreakTest, ServicesTakeAPendingBreakBeforeWriting) {
    const std::vector<std::function<void(Console&)>> services = {
        [](Console& c) { Locate(c, 30, 1); },     [](Console& c) { PrintText(c, "A", true); },
        [](Console& c) { PrintNumber(c, 1.0f); }, [](Console& c) { WriteChar(c, 'A'); },
        [](Console& c) { LineEnd(c); },           [](Console& c) { ToggleKeyLabels(c); },
    };
    for (std::size_t i = 0; i < services.size(); ++i) {
        Screen screen(ScreenMode::Scene);
        screen.console.text.printerEcho = true;
        screen.console.keyboard.breakRequested = true;
        SCOPED_TRACE(testing::Message() << "service " << i);
        EXPECT_TRUE(BreaksAt([&] { services[i](screen.console); }));
        EXPECT_EQ(screen.host.PrinterText(), "");
        EXPECT_FALSE(screen.console.text.keyLabelsOn);
    }
}

}  // namespace
}  // namespace pelvorin
