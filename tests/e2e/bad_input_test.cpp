// Bad answers at the prompts, played whole by pelvorin-replay from the bad_input_* scripts: the
// full line and its beeps, every kind of rejected line with its report on the right rows, and
// rejections that run the window down to its bottom and scroll it, picture and all, while the
// bottom row with the version label stays as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "support/expected_screen.hpp"
#include "support/replay_run.hpp"

namespace pelvorin {
namespace {

TEST(BadInput, TheLineHolds255BytesAndEveryWayToGrowItBeeps) {
    const ReplayRun run = Replay("bad_input_long_line", "--beeps");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "*Break*");
    // One beep each for the typed byte, Right, Tab and the inserted byte; none for overwriting.
    EXPECT_EQ(run.err, "beeps: 4\n");
    const ScreenReader turn = run.Snap("turn.png");

    const std::string full = std::string(254, '0') + "9";
    const std::string overwritten = "5" + full.substr(1);
    ASSERT_EQ(CellOfByte(254), std::make_pair(23, 32));
    struct Case {
        const char* snap;
        const std::string& line;
        int cursor;  // the edit position
        bool insertMode;
    };
    const Case cases[] = {
        {"full.png", full, 255, false},          {"refused-typed.png", full, 255, false},
        {"refused-right.png", full, 255, false}, {"refused-tab.png", full, 255, false},
        {"refused-inserted.png", full, 0, true}, {"overwritten.png", overwritten, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.snap);
        Expected expected;
        expected.Write(20, 3, anglePrompt + c.line);
        const auto [row, column] = CellOfByte(c.cursor);
        // At the end the block stands over an empty cell: a 256th byte would show under it.
        expected.CursorBlock(row, column, c.cursor == 255 ? ' ' : c.line[c.cursor], c.insertMode);
        ExpectScreen(run.Snap(c.snap), turn, expected);
    }

    // 5 and 254 digits is far beyond single precision: the report starts below the line's last row.
    Expected overflow;
    overflow.Write(20, 3, anglePrompt + overwritten);
    overflow.Write(25, 1, "Overflow");
    overflow.Write(26, 1, redo);
    overflow.Write(27, 1, anglePrompt);
    overflow.CursorBlock(27, 16, ' ');
    ExpectScreen(run.Snap("overflow.png"), turn, overflow);

    // The answer after the report is taken: 45 lands in the lake.
    EXPECT_EQ(run.Snap("reel.png").Text(20, 3, static_cast<int>(speedPrompt.size())), speedPrompt);
}

TEST(BadInput, EveryRejectedFormIsReportedBelowItAndAskedForAgain) {
    const ReplayRun run = Replay("bad_input_forms", "--beeps");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "*Break*");
    EXPECT_EQ(run.err, "beeps: 0\n");
    const ScreenReader turn = run.Snap("turn.png");

    struct Case {
        const char* snap;
        std::string answer;
        std::string report;  // before "Redo from start"; empty for a line that is simply no number
    };
    const Case cases[] = {
        {"form-1.png", "1,5", ""},
        {"form-2.png", "abc", ""},
        {"form-3.png", "90 x", ""},
        {"form-4.png", "1+2", ""},
        {"form-5.png", "5.5%", "Type mismatch"},
        {"form-6.png", "70000%", "Type mismatch"},
        {"form-7.png", "1E39", "Overflow"},
        {"form-8.png", "1D400", "Overflow"},
        {"form-9.png", "&H10000", "Overflow"},
        {"form-10.png", "-3.5E38", "Overflow"},
        {"form-11.png", "32768%", "Type mismatch"},
        {"form-12.png", "2147483648&", "Type mismatch"},
        {"form-13.png", "&O200000", "Overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Row 21 stays empty; the prompt comes again from column 1, the block after it.
        Expected expected;
        expected.Write(20, 3, anglePrompt + c.answer);
        int row = 22;
        if (!c.report.empty()) expected.Write(row++, 1, c.report);
        expected.Write(row++, 1, redo);
        expected.Write(row, 1, anglePrompt);
        expected.CursorBlock(row, 16, ' ');
        ExpectScreen(run.Snap(c.snap), turn, expected);
    }
    // "1E" is 1: into the lake.
    EXPECT_EQ(run.Snap("accepted-1E.png").Text(20, 3, static_cast<int>(speedPrompt.size())), speedPrompt);
}

struct Answer {
    const char* text;
    const char* report;
};
// As bad_input_scroll types them.
constexpr Answer scrollAnswers[] = {
    {"abc", nullptr},     {"1,5", nullptr},          {"90 x", nullptr},
    {"1+2", nullptr},     {"5.5%", "Type mismatch"}, {"70000%", "Type mismatch"},
    {"1E39", "Overflow"}, {"1D400", "Overflow"},     {"&H10000", "Overflow"},
    {"abc", nullptr},     {"abc", nullptr},          {"abc", nullptr},
};

// The screen after the first `count` rejections of bad_input_scroll.
Expected AfterRejections(int count) {
    Expected expected;
    int prompt = 20, column = 3;
    for (int i = 0; i < count; ++i) {
        expected.Write(prompt, column, anglePrompt + scrollAnswers[i].text);
        int row = prompt + 2;
        if (scrollAnswers[i].report) expected.Write(row++, 1, scrollAnswers[i].report);
        expected.Write(row++, 1, redo);
        prompt = row;
        column = 1;
    }
    expected.Write(prompt, column, anglePrompt);
    expected.CursorBlock(prompt, column + static_cast<int>(anglePrompt.size()), ' ');
    expected.scrolled = std::max(0, prompt - 29);
    return expected;
}

TEST(BadInput, RejectionsScrollTheWindowPictureAndAllButNeverTheBottomRow) {
    const ReplayRun run = Replay("bad_input_scroll", "--beeps");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "*Break*");
    const ScreenReader turn = run.Snap("turn.png");

    struct Case {
        const char* snap;
        int rejections;
        int scrolled;
    };
    const Case cases[] = {
        {"after-4.png", 4, 3},     // the fourth reaches the bottom
        {"after-9.png", 9, 23},    // the tally and the angler have gone off the top
        {"after-12.png", 12, 32},  // nothing of the picture is left above row 30
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.snap);
        const Expected expected = AfterRejections(c.rejections);
        ASSERT_EQ(expected.scrolled, c.scrolled);
        const ScreenReader screen = run.Snap(c.snap);
        ExpectScreen(screen, turn, expected);
        EXPECT_EQ(screen.Text(30, 70, 8), "v. 0.01a");
    }
    // The game goes on: the next answer is taken and the scene is drawn afresh.
    const ScreenReader reel = run.Snap("reel.png");
    EXPECT_EQ(reel.Text(20, 3, static_cast<int>(speedPrompt.size())), speedPrompt);
    EXPECT_EQ(reel.Text(30, 70, 8), "v. 0.01a");
}

}  // namespace
}  // namespace pelvorin
