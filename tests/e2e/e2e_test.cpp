// Whole games played by pelvorin-replay from the scripts in tests/e2e/scripts: what each
// screen says, in which colour, where the fishing line hangs, and how every run ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "screen/display.hpp"
#include "support/replay_run.hpp"
#include "support/screen_reader.hpp"

namespace pelvorin {
namespace {

const std::string continuePrompt = "Paina ENTER jatkaaksesi";
// 15 characters, printed from column 3, so an answer begins in column 18. The columns and lengths
// in the tests of typing and stopping below follow from this.
const std::string anglePrompt = " Heittokulma : ";
const std::string speedPrompt = " Kelaus nopeus (1 - 10) : ";

// A fresh turn waiting for the angle: the tally, the prompt, and nothing under it.
void ExpectAngleQuestion(const ScreenReader& picture, const std::string& tally) {
    // The tally comes with the spaces around its number: " 0 " makes 8 + 3 = 11 characters from
    // column 5. A tally of another width or place fails even if the number is right.
    EXPECT_EQ(picture.Text(3, 5, 8 + static_cast<int>(tally.size())), "KALAT : " + tally);
    EXPECT_EQ(picture.TextColour(3, 5, 8 + static_cast<int>(tally.size())), 14);
    EXPECT_EQ(picture.Text(20, 3, static_cast<int>(anglePrompt.size())), anglePrompt);
    EXPECT_EQ(picture.TextColour(20, 3, static_cast<int>(anglePrompt.size())), 11);
    // These rows hold the messages and continue prompts of the miss, result and broken-reel
    // screens, so text left over from the turn before is found here.
    for (int row : {21, 22, 23, 24, 25})
        EXPECT_EQ(picture.Text(row, 1, 30), std::string(30, ' ')) << "row " << row;
}

// For the screens that end a cast after reeling. A miss has its text on rows 20 and 21 instead and
// is checked in its own test.
void ExpectResult(const ScreenReader& picture, const std::string& message) {
    // Read from column 1 with two blanks on either side, so a longer message that merely contains
    // this one does not pass. The colour is read from column 3, where the letters begin.
    EXPECT_EQ(picture.Text(23, 1, static_cast<int>(message.size()) + 4), "  " + message + "  ");
    EXPECT_EQ(picture.TextColour(23, 3, static_cast<int>(message.size())), 12);
    EXPECT_EQ(picture.Text(24, 3, static_cast<int>(continuePrompt.size())), continuePrompt);
    EXPECT_EQ(picture.TextColour(24, 3, static_cast<int>(continuePrompt.size())), 14);
    EXPECT_EQ(picture.Text(20, 1, 30), std::string(30, ' ')) << "no prompt on a result screen";
    EXPECT_EQ(picture.Text(3, 1, 30), std::string(30, ' ')) << "the tally is shown only as a turn begins";
    // The same pixel is colour 11 on the reel-speed screen, so 0 here shows that the line drawn
    // there has gone.
    EXPECT_EQ(picture.Colour(450, 250), 0) << "no fishing line on a result screen";
}

TEST(Intro, TunnelAndGreyCreditsUntilAKeyThenTheFirstTurn) {
    const ReplayRun run = Replay("intro");
    // An assertion, since the snapshots below mean nothing if the run failed; the message carries
    // what the tool wrote to standard error.
    ASSERT_EQ(run.status, 0) << run.err;
    const ScreenReader first = run.Snap("intro-first.png"), later = run.Snap("intro-later.png");
    // The intro is 320 pixels wide and the game 640, so the width also tells which of the two
    // screens a snapshot was taken from.
    ASSERT_EQ(first.Width(), 320);
    EXPECT_EQ(first.Text(5, 5, 12), "ZORViK GaMeS");
    EXPECT_EQ(first.Text(6, 5, 8), "Presents");
    EXPECT_EQ(first.Text(10, 10, 19), "Pelvorin SiMULAATiO");
    // Colour 15 after the ramp: grey level 29, not white.
    const std::uint32_t grey = Level8(29) * 0x010101u;
    // The area is the first credit line: row 5, column 5 in cells of 8 by 8 pixels begins at (32,
    // 32), and 12 letters reach up to x = 128. Black pixels are passed over, and starting from
    // false makes an area with nothing lit fail.
    bool creditsGrey = false;
    for (int x = 32; x < 128; ++x)
        for (int y = 32; y < 40; ++y)
            if (first.Rgb(x, y) != 0) creditsGrey = first.Rgb(x, y) == grey;
    EXPECT_TRUE(creditsGrey);
    EXPECT_FALSE(first.SamePicture(later)) << "the tunnel moves";
    EXPECT_EQ(later.Text(10, 10, 19), "Pelvorin SiMULAATiO") << "the credits are printed over the rings";

    const ScreenReader turn = run.Snap("turn.png");
    ASSERT_EQ(turn.Width(), 640);
    ExpectAngleQuestion(turn, " 0 ");
    EXPECT_EQ(turn.Text(30, 70, 8), "v. 0.01a");
    EXPECT_EQ(turn.TextColour(30, 70, 8), 12);
    EXPECT_EQ(turn.Colour(256, 200), 6);  // the rod over the horizon
    EXPECT_EQ(run.out, "*Break*");
}

TEST(Miss, StraightDownAtNinetyBackwardAboveNinetyOne) {
    const ReplayRun run = Replay("miss");
    ASSERT_EQ(run.status, 0) << run.err;
    // Each screen is tested at two pixels, one on its own line and one on the other's. The two
    // cases swap the pairs, so a screen that drew both lines, or the wrong one, fails.
    struct Case {
        const char* snap;
        int lineX, lineY;  // a pixel only this screen's fishing line sets
        int otherX, otherY;
    };
    const Case cases[] = {{"down.png", 300, 250, 275, 150}, {"back.png", 275, 150, 300, 250}};
    for (const Case& c : cases) {
        const ScreenReader miss = run.Snap(c.snap);
        EXPECT_EQ(miss.Text(20, 3, 17), "HITTO... Meni ohi") << c.snap;
        EXPECT_EQ(miss.TextColour(20, 3, 17), 11) << c.snap;
        EXPECT_EQ(miss.Text(21, 3, 23), continuePrompt) << c.snap;
        EXPECT_EQ(miss.TextColour(21, 3, 23), 14) << c.snap;
        EXPECT_EQ(miss.Colour(c.lineX, c.lineY), 11) << c.snap;
        EXPECT_EQ(miss.Colour(c.otherX, c.otherY), 0) << c.snap;
        EXPECT_EQ(miss.Text(3, 1, 30), std::string(30, ' ')) << "the tally is shown only as a turn begins";
    }
    // Letters, digits, Esc, F1, Up and Ctrl+C at the pause change nothing.
    EXPECT_TRUE(run.Snap("down.png").SamePicture(run.Snap("down-after-keys.png")));
    // Shows that the second miss was still waiting for its Enter and that neither miss added to
    // the tally.
    ExpectAngleQuestion(run.Snap("next.png"), " 0 ");
    EXPECT_EQ(run.out, "*Break*");
}

TEST(Miss, FromEightyNineToNinetyOneTheNextTurnStartsAtOnce) {
    const ReplayRun run = Replay("restart");
    ASSERT_EQ(run.status, 0) << run.err;
    const ScreenReader turn = run.Snap("turn.png");
    // The first turn is checked in full, so that the whole-picture comparisons below can stand for
    // the same checks on the later ones.
    ExpectAngleQuestion(turn, " 0 ");
    for (const char* snap : {"after-89.png", "after-89.5.png", "after-90.5.png", "after-91.png"})
        EXPECT_TRUE(run.Snap(snap).SamePicture(turn)) << snap;
}

TEST(Reeling, UnacceptedSpeedsBringTheSameScreenBack) {
    const ReplayRun run = Replay("reel-again");
    ASSERT_EQ(run.status, 0) << run.err;
    // The reference for the comparisons below. They cover the whole picture, so a rejected answer
    // left beside the prompt, or a second prompt further down, would fail.
    const ScreenReader reel = run.Snap("reel.png");
    EXPECT_EQ(reel.Text(20, 3, static_cast<int>(speedPrompt.size())), speedPrompt);
    EXPECT_EQ(reel.TextColour(20, 3, static_cast<int>(speedPrompt.size())), 11);
    EXPECT_EQ(reel.Colour(450, 250), 11);  // the line out into the lake
    EXPECT_EQ(reel.Colour(600, 400), 11);
    // 11 belongs to the answers that are asked for again, while 11.5 in the next test breaks the
    // reel: the border lies above 11, not at the 10 the prompt names.
    for (const char* snap :
         {"after-11.png", "after-0.png", "after-0.5.png", "after-10.5.png", "after-minus-3.png"})
        EXPECT_TRUE(run.Snap(snap).SamePicture(reel)) << snap;
}

TEST(Reeling, AboveElevenTheReelBreaksUnderTheAnswer) {
    const ReplayRun run = Replay("broken-reel");
    ASSERT_EQ(run.status, 0) << run.err;
    for (const char* answer : {"11.5", "12", "1000"}) {
        const ScreenReader broken = run.Snap(std::string("broken-") + answer + ".png");
        const std::string typed = speedPrompt + answer;
        // The two cells after the answer must be blank, so that "1000" is not followed by remains
        // of another text. The prompt has 26 characters, which makes 26 + 4 + 2 = 32 cells here.
        EXPECT_EQ(broken.Text(20, 3, static_cast<int>(typed.size()) + 2), typed + "  ") << answer;
        EXPECT_EQ(broken.Text(23, 3, 14), "RIKOIT KELAN!!");
        EXPECT_EQ(broken.Text(24, 3, 18), "OTA HOMMA ALUSTA!!");
        EXPECT_EQ(broken.TextColour(23, 3, 14), 12);
        EXPECT_EQ(broken.TextColour(24, 3, 18), 12);
        // One row lower than on the other result screens, because this message takes both rows 23
        // and 24. ExpectResult therefore does not fit this screen.
        EXPECT_EQ(broken.Text(25, 3, 23), continuePrompt);
        EXPECT_EQ(broken.TextColour(25, 3, 23), 14);
        EXPECT_EQ(broken.Colour(450, 250), 11) << "the reel-speed screen stays";
    }
    ExpectAngleQuestion(run.Snap("next.png"), " 0 ");
}

TEST(Reeling, TooFastAndTooSlow) {
    const ReplayRun run = Replay("speeds");
    ASSERT_EQ(run.status, 0) << run.err;
    struct Case {
        const char* snap;
        const char* message;
    };
    const Case cases[] = {
        {"fast-8.png", "KELASiT LiiAN NOPEASTI!!!"},  {"fast-9.png", "KELASiT LiiAN NOPEASTI!!!"},
        {"fast-10.png", "KELASiT LiiAN NOPEASTI!!!"}, {"fast-3.png", "KELASiT LiiAN NOPEASTI!!!"},
        {"fast-7.png", "KELASiT LiiAN NOPEASTI!!!"},  {"slow-1.png", "KELASiT LiiAN HITAASTI!!!"},
        {"slow-2.png", "KELASiT LiiAN HITAASTI!!!"},
    };
    for (const Case& c : cases) {
        // Failures inside ExpectResult are reported at the helper's own lines; the trace adds
        // which snapshot was being read.
        SCOPED_TRACE(c.snap);
        ExpectResult(run.Snap(c.snap), c.message);
    }
    ExpectAngleQuestion(run.Snap("next.png"), " 0 ");
}

TEST(Reeling, TheClockDecidesEscapeOrCatchAndOnlyACatchCounts) {
    const ReplayRun run = Replay("catch");
    ASSERT_EQ(run.status, 0) << run.err;
    {
        SCOPED_TRACE("escaped");
        const ScreenReader escaped = run.Snap("escaped.png");
        // 0x8E is the capital A with two dots in code page 437, one byte for one screen cell, so
        // the length of the message is also its width. The S after it is no hex digit and ends the
        // escape.
        ExpectResult(escaped, "KALA P\x8E\x8ESI KARKUUN!!!");
    }
    // The tally is not on the result screens, so the turn that follows each one has to show
    // whether it counted: still 0 after the escape, 1 after the catch.
    ExpectAngleQuestion(run.Snap("after-escape.png"), " 0 ");
    {
        SCOPED_TRACE("caught");
        const ScreenReader caught = run.Snap("caught.png");
        ExpectResult(caught, "SAIT KALAN!!!");
    }
    ExpectAngleQuestion(run.Snap("after-catch.png"), " 1 ");
}

TEST(Input, RejectedLinesAreAskedForAgain) {
    const ReplayRun run = Replay("rejected");
    ASSERT_EQ(run.status, 0) << run.err;
    const ScreenReader rejected = run.Snap("rejected.png");
    // 15 characters of prompt and two typed letters fill the 17 cells. The rejected line stays
    // where it was, with the message and a new prompt below it, unlike a speed out of range, which
    // brings back the same screen.
    EXPECT_EQ(rejected.Text(20, 3, 17), anglePrompt + "\x84\x99");  // typed as code page 437
    EXPECT_EQ(rejected.Text(21, 1, 30), std::string(30, ' '));
    EXPECT_EQ(rejected.Text(22, 1, 15), "Redo from start");
    EXPECT_EQ(rejected.Text(23, 1, 15), anglePrompt);
    // 90 typed with Alt and the keypad is the straight-down miss.
    EXPECT_EQ(run.Snap("alt-keypad-90.png").Text(20, 3, 17), "HITTO... Meni ohi");
}

TEST(Script, EveryKeyNameIsKnownAndThePauseIgnoresAllButEnter) {
    const ReplayRun run = Replay("every-key");
    ASSERT_EQ(run.status, 0) << run.err;
    // The pictures being equal shows only that nothing was drawn in between; the next turn below
    // shows that Enter still ends the pause afterwards.
    EXPECT_TRUE(run.Snap("before.png").SamePicture(run.Snap("after.png")));
    ExpectAngleQuestion(run.Snap("next.png"), " 0 ");
    EXPECT_EQ(run.out, "*Break*");
}

TEST(Stops, BreakAtEveryKindOfWait) {
    struct Case {
        const char* script;
        int row, column;  // where "*Break*" stands
    };
    // The place follows from the cursor at the moment of the stop: the angle prompt ends in column
    // 17, so with nothing typed the word starts in column 18, and after "12" in column 20. A
    // script that runs out ends the same way as a break.
    const Case cases[] = {
        {"break-intro", 11, 1},     // below the last credit line, in title mode
        {"break-enter", 22, 1},     // below the continue prompt
        {"break-typing", 20, 20},   // right after " Heittokulma : 12"
        {"end-of-script", 20, 18},  // the script ends at the angle prompt
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const ReplayRun run = Replay(c.script);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "*Break*");
        const ScreenReader final = run.Snap("final.png");
        EXPECT_EQ(final.Text(c.row, c.column, 7), "*Break*");
    }
}

TEST(Stops, CtrlCStopsOnlyWhileAnAnswerIsTyped) {
    // It ended the intro and was dropped at the pause like any key; typing, it stops the game.
    const ReplayRun run = Replay("ctrl-c");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.Snap("still-paused-for-enter.png").Text(20, 3, 17), "HITTO... Meni ohi");
    EXPECT_EQ(run.out, "*Break*");
    // 15 characters of prompt, the one typed digit and the 7 of "*Break*" make 23: the game stops
    // on the line being typed, without going to a new one.
    EXPECT_EQ(run.Snap("final.png").Text(20, 3, 23), " Heittokulma : 1*Break*");
}

TEST(Stops, PauseHoldsAndOnlyResumes) {
    const ReplayRun run = Replay("pause");
    ASSERT_EQ(run.status, 0) << run.err;
    // Enter is what the miss screen waits for, so had the one that ended the hold reached the
    // game, the next turn would have begun and the comparison below would fail.
    const ScreenReader held = run.Snap("held.png");
    EXPECT_EQ(held.Text(20, 3, 17), "HITTO... Meni ohi");
    // The Enter that ended the hold, and the Ctrl+Break of the second, were not seen.
    EXPECT_TRUE(run.Snap("resumed-by-enter.png").SamePicture(held));
    EXPECT_TRUE(run.Snap("resumed-by-break.png").SamePicture(held));
    ExpectAngleQuestion(run.Snap("next.png"), " 0 ");
    EXPECT_EQ(run.out, "*Break*");
}

// The key after the pause key only ends the pause, even when both came at once.
TEST(Stops, ThePauseAndAKeyInOneBurstThenTheNextKeyIsTyped) {
    const ReplayRun run = Replay("pause-burst");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string typed = anglePrompt + "5";
    // Column 18 must hold the 5 itself: a key before it that had got through would stand there and
    // push it to the right.
    EXPECT_EQ(run.Snap("five.png").Text(20, 3, static_cast<int>(typed.size())), typed);
}

TEST(Stops, KeyLabelsThenTheNextSceneEndsInTheErrorReport) {
    const ReplayRun run = Replay("key-labels");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string report = "Illegal function call in line 1 of module PELVORIN at address ";
    // A line end, the report, nine characters of address and a closing line end. The length is
    // asserted first because the checks below index into the text. The address is not fixed, only
    // its form: four characters, a colon, four more.
    ASSERT_EQ(run.out.size(), 1 + report.size() + 9 + 1) << run.out;
    EXPECT_EQ(run.out.substr(0, 1 + report.size()), "\n" + report);
    EXPECT_EQ(run.out[1 + report.size() + 4], ':');
    EXPECT_EQ(run.out.back(), '\n');
    EXPECT_EQ(run.out.find("Hit any key"), std::string::npos);

    // The scene was cleared and stopped at the label: the report on row 2, then an empty row.
    const ScreenReader final = run.Snap("final.png");
    EXPECT_EQ(final.Row(1), "");
    // The address is taken from standard output, so the screen and the output must report the same
    // one. The 1 skips the leading line end, which on the screen leaves row 1 empty.
    EXPECT_EQ(final.Row(2), report + run.out.substr(1 + report.size(), 9));
    EXPECT_EQ(final.Row(3), "");
    // The labels stand eight columns apart, in columns 1, 9 and 17 of the bottom row.
    EXPECT_EQ(final.Text(30, 1, 18), "1       2       3 ");
}

TEST(Stops, KeyLabelsTwiceLeaveTheGameRunning) {
    const ReplayRun run = Replay("key-labels-twice");
    ASSERT_EQ(run.status, 0) << run.err;
    const ScreenReader down = run.Snap("down.png");
    EXPECT_EQ(down.Text(20, 3, 17), "HITTO... Meni ohi");
    EXPECT_EQ(down.Text(30, 1, 40), std::string(40, ' ')) << "the labels are gone";
    // The labels share row 30 with the version text, so taking them away must leave that text in
    // place.
    EXPECT_EQ(down.Text(30, 70, 8), "v. 0.01a");
    EXPECT_EQ(run.out, "*Break*");
}

TEST(Script, MistakesStopTheToolWithStatusTwo) {
    struct Case {
        const char* script;
        const char* says;
    };
    // Fragments looked for anywhere in standard error, so a case can give as much of the message
    // as it wants to hold fixed.
    const Case cases[] = {
        {"unknown-key",
         "line 2: unknown key name \"Ctrl+Foo\" (the names are in pelvorin-replay(6), KEY NAMES)"},
        {"bad-clock", "line 1: clock"},
        {"no-such-script", "cannot read the script"},
    };
    for (const Case& c : cases) {
        const ReplayRun run = Replay(c.script);
        EXPECT_EQ(run.status, 2) << c.script;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "") << "the game never started";
    }
}

// The tool's own command line, from a folder of its own: help and version on standard output with
// nothing played, whatever else is given; every mistake one usage line and a pointer to --help on
// standard error, status 2, before the game starts.
TEST(CommandLine, HelpAndVersionPlayNothingAndEveryMistakeIsStatusTwo) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(PELVORIN_E2E_RUNS) / "command-line";
    // Put in single quotes here because it is pasted into a shell command below; the options in
    // the cases are split into words by the shell.
    const std::string script = "'" + (fs::path(PELVORIN_E2E_SCRIPTS) / "miss.replay").string() + "'";
    const std::string help = "usage: pelvorin-replay SCRIPT [--final FILE]";
    struct Case {
        std::string arguments;
        int status;
        std::string outStarts;  // the whole of standard output where it ends in a line end
        bool usageOnError;
    };
    const Case cases[] = {
        {"--help", 0, help, false},
        {"-h", 0, help, false},
        {script + " --final final.png --help", 0, help, false},
        {"--version", 0, "pelvorin-replay " PELVORIN_VERSION "\n", false},
        {"-V " + script, 0, "pelvorin-replay " PELVORIN_VERSION "\n", false},
        {"", 2, "", true},
        {script + " --final final.png --final ''", 2, "", true},
        {script + " --final final.png --no-such-option", 2, "", true},
        {script + " --final final.png " + script, 2, "", true},
        {script + " --final final.png --snap-dir", 2, "", true},
        // Given twice: which one was meant is not guessed.
        {script + " --gif x.gif --gif y.gif", 2, "", true},
        {script + " --final final.png --final other.png", 2, "", true},
        {script + " --snap-dir . --beeps --snap-dir .", 2, "", true},
        {script + " --beeps --beeps", 2, "", true},
    };
    for (const Case& c : cases) {
        // Emptied for each case, since the check at the end takes any file but the two outputs as
        // a sign that the game was played.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The output files are named without a folder and are opened after the cd, so they land in
        // the case's own folder.
        const std::string command =
            "cd '" + folder.string() + "' && '" PELVORIN_REPLAY "' " + c.arguments + " > out.txt 2> err.txt";
        const int result = std::system(command.c_str());
        const std::string out = ReadAll(folder / "out.txt"), err = ReadAll(folder / "err.txt");
        // system() returns a wait status, not an exit status. An end other than a normal exit
        // becomes -1, which no case expects.
        EXPECT_EQ(WIFEXITED(result) ? WEXITSTATUS(result) : -1, c.status) << c.arguments;
        // The version is compared whole, while the help is held only to its first words, so its
        // list of options can grow without a change here.
        if (c.outStarts.ends_with('\n'))
            EXPECT_EQ(out, c.outStarts) << c.arguments;
        else
            EXPECT_TRUE(out.starts_with(c.outStarts)) << c.arguments << ": " << out;
        if (c.status == 0) {
            EXPECT_EQ(err, "") << c.arguments;
            EXPECT_EQ(out.find("KALAT"), std::string::npos) << c.arguments << ": the game was played";
        } else {
            EXPECT_TRUE(err.starts_with("usage: pelvorin-replay SCRIPT") &&
                        err.ends_with("see 'pelvorin-replay --help'\n"))
                << c.arguments << ": " << err;
        }
        // The cases that name outputs, such as final.png or x.gif, give a game that was started
        // something to leave behind.
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            EXPECT_TRUE(entry.path().filename() == "out.txt" || entry.path().filename() == "err.txt")
                << c.arguments << ": the game was played, and wrote " << entry.path().filename();
    }
}

}  // namespace
}  // namespace pelvorin
