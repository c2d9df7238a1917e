// Where the line editor leaves the text cursor, played whole by pelvorin-replay: an answer that
// fills its row to the last column leaves the cursor past the right edge, so its line end goes
// one row down; the block that marks the edit position moves nothing and scrolls nothing; a
// wrapped answer is reported below its second row; and a stop writes "*Break*" at the text
// cursor, wherever the edit position is.
#include <gtest/gtest.h>

#include <string>

#include "support/expected_screen.hpp"
#include "support/replay_run.hpp"

namespace pelvorin {
namespace {

// 63 bytes after the prompt at row 20, column 3 reach column 80.
const std::string fullRow(63, 'x');

TEST(TextCursor, AnAnswerFillingItsRowIsReportedBelowAnEmptyRow) {
    const ReplayRun run = Replay("full-row-rejected");
    ASSERT_EQ(run.status, 0) << run.err;
    const ScreenReader turn = run.Snap("turn.png");
    ASSERT_EQ(CellOfByte(62), std::make_pair(20, 80));

    // Waiting at the end of the full row, the block stands over its last column; row 21 stays.
    Expected full;
    full.Write(20, 3, anglePrompt + fullRow);
    full.CursorBlock(20, 80, 'x');
    {
        SCOPED_TRACE("full.png");
        ExpectScreen(run.Snap("full.png"), turn, full);
    }

    Expected rejected;
    rejected.Write(20, 3, anglePrompt + fullRow);
    rejected.Write(22, 1, redo);
    rejected.Write(23, 1, anglePrompt);
    rejected.CursorBlock(23, 16, ' ');
    SCOPED_TRACE("rejected.png");
    ExpectScreen(run.Snap("rejected.png"), turn, rejected);
}

// Three rejected "x" bring the prompt to row 29, the window's bottom row.
Expected AtTheBottom(const std::string& line) {
    Expected expected;
    expected.Write(20, 3, anglePrompt + "x");
    for (int row : {23, 26}) {
        expected.Write(row - 1, 1, redo);
        expected.Write(row, 1, anglePrompt + "x");
    }
    expected.Write(28, 1, redo);
    expected.Write(29, 1, anglePrompt + line);
    return expected;
}

TEST(TextCursor, AtTheBottomOfTheWindowNoKeyScrollsUntilTheLineEnds) {
    const ReplayRun run = Replay("full-row-bottom");
    ASSERT_EQ(run.status, 0) << run.err;
    const ScreenReader turn = run.Snap("turn.png");

    const std::string ones(64, '1');
    struct Case {
        const char* snap;
        std::string line;
        int blockColumn;  // on row 29
        char under;
        bool insertMode;
    };
    const Case cases[] = {
        {"bottom.png", ones, 80, ' ', false},         // 64 bytes end in column 79
        {"inserted.png", "2" + ones, 17, '1', true},  // the 65th byte, inserted at the front
        {"end.png", "2" + ones, 80, '1', false},      // End: past the right edge of the row
        {"typed.png", ones + "1", 80, '1', false},    // the 65th byte typed at the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.snap);
        Expected expected = AtTheBottom(c.line);
        expected.CursorBlock(29, c.blockColumn, c.under, c.insertMode);
        ExpectScreen(run.Snap(c.snap), turn, expected);
    }

    // Sixty-five digits are far beyond single precision: one scroll for the line end out of
    // the full row, one each for "Overflow", "Redo from start" and the prompt's row.
    Expected overflow = AtTheBottom(ones + "1");
    overflow.Write(31, 1, "Overflow");
    overflow.Write(32, 1, redo);
    overflow.Write(33, 1, anglePrompt);
    overflow.CursorBlock(33, 16, ' ');
    overflow.scrolled = 4;
    SCOPED_TRACE("overflow.png");
    ExpectScreen(run.Snap("overflow.png"), turn, overflow);
}

TEST(TextCursor, AWrappedAnswerIsReportedBelowItsSecondRow) {
    const ReplayRun run = Replay("wrapped-rejected");
    ASSERT_EQ(run.status, 0) << run.err;
    const ScreenReader turn = run.Snap("turn.png");
    Expected expected;
    auto expectBlockAt = [&](const char* snap, int row, int column, char under) {
        SCOPED_TRACE(snap);
        expected.blocks.clear();
        expected.CursorBlock(row, column, under);
        ExpectScreen(run.Snap(snap), turn, expected);
    };

    ASSERT_EQ(CellOfByte(89), std::make_pair(21, 27));
    expected.Write(20, 3, anglePrompt + std::string(90, 'x'));
    expectBlockAt("wrapped.png", 21, 28, ' ');
    expected.Write(23, 1, redo);
    expected.Write(24, 1, anglePrompt);
    expectBlockAt("rejected.png", 24, 16, ' ');

    // Moved back to the first byte on row 25, the block and the Enter take that byte's cell,
    // not the edge of the row above.
    expected.Write(24, 1, anglePrompt + std::string(85, 'y'));
    expectBlockAt("second-row.png", 25, 1, 'y');
    expected.Write(27, 1, redo);
    expected.Write(28, 1, anglePrompt);
    expectBlockAt("rejected-again.png", 28, 16, ' ');
}

TEST(TextCursor, AStopWritesAtTheTextCursorNotAtTheEditPosition) {
    struct Case {
        const char* script;
        std::string shown;  // after the prompt at row 20, column 3
    };
    const Case cases[] = {
        {"break-after-home", "12345*Break*"},
        {"ctrl-c-after-home", "12345*Break*"},
        // Past the right edge the stop writes into the last column, then wraps to row 21.
        {"break-full-row", fullRow.substr(1) + "*Break*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const ReplayRun run = Replay(c.script);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "*Break*");
        Expected expected;
        expected.Write(20, 3, anglePrompt + c.shown);
        ExpectScreen(run.Snap("final.png"), run.Snap("turn.png"), expected);
    }
}

}  // namespace
}  // namespace pelvorin
