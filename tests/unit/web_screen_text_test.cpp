// The screen's texts read back from its pixels for the page's screen readers: every text the
// game writes, in its language, and nothing from the picture.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "platform/headless/headless_host.hpp"
#include "platform/web/screen_text.hpp"
#include "scene/scene.hpp"
#include "screen/console.hpp"
#include "screen/text.hpp"

namespace pelvorin {

// Draws on a Console over a headless host and reads the words back from the pixels with
// ReadScreenText. The fixture's Scene puts the landscape and angler behind the text, Write places
// a string, and Read gives the rows found from the top down, with Finnish and English kept apart
// in each ScreenLine. The tests compare those rows with ones built by Line, in the scene mode and
// in the narrower title mode. PrintTo has gtest show a differing row as its number and both texts.
void PrintTo(const ScreenLine& line, std::ostream* out) {
    *out << "row " << line.row << " \"" << line.finnish << "\" \"" << line.english << '"';
}

namespace {

struct ScreenTextTest : ::testing::Test {
    // Declared before the console, which is built on it: members are made in this order and
    // destroyed in reverse.
    HeadlessHost host;
    Console console{host};

    void Scene() {
        SetScreenMode(console, ScreenMode::Scene);
        DrawLandscape(console);
        DrawAngler(console);
    }
    // Rows and columns count from 1. The false leaves the cursor right after the text, so that a
    // number printed next continues the row.
    void Write(int row, int column, const char* text) {
        Locate(console, row, column);
        PrintText(console, text, false);
    }
    std::vector<ScreenLine> Read() { return ReadScreenText(console.display.View()); }
};

// The English part is empty by default, as in a row that holds the game's own words alone.
ScreenLine Line(int row, const char* finnish, const char* english = "") {
    ScreenLine line;
    line.row = row;
    line.finnish = finnish;
    line.english = english;
    return line;
}

TEST_F(ScreenTextTest, TheSceneGivesItsTextsAndNothingOfThePicture) {
    Scene();
    Write(3, 5, "KALAT : ");
    PrintNumber(console, 12);
    Write(20, 1, " Heittokulma : ");
    // Spaces at both ends of a row are dropped. Row 30 is the version text that comes with the
    // drawn scene, not with Write.
    EXPECT_EQ(Read(), (std::vector{Line(3, "KALAT : 12"), Line(20, "Heittokulma :"), Line(30, "v. 0.01a")}));
}

TEST_F(ScreenTextTest, FinnishLettersComeAsUnicodeAndAnyOneColourReads) {
    Scene();
    SetColour(console, 14);
    // 0x8E is Ä in code page 437 and comes back as the UTF-8 bytes C3 84.
    Write(10, 30, "KALA P\x8E\x8ESI KARKUUN!!!");
    EXPECT_EQ(Read()[0], Line(10, "KALA P\xC3\x84\xC3\x84SI KARKUUN!!!"));
}

TEST_F(ScreenTextTest, TheConsolesTextsAreEnglishAfterTheGamesFinnish) {
    Scene();
    Write(20, 1, " Heittokulma : 45");
    // Goes on from the cursor, right behind the 45, so row 20 holds Finnish and English at once
    // and the reader has to split it.
    TeletypeWrite(console, "*Break*");
    TeletypeLineEnd(console);
    TeletypeWrite(console, "Hit any key to return to system");
    Write(22, 1, "Redo from start");
    const std::vector<ScreenLine> lines = Read();
    // The fourth row is the scene's version text; the size is fatal because the lines are indexed
    // below.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], Line(20, "Heittokulma : 45", "*Break*"));
    EXPECT_EQ(lines[1], Line(21, "", "Hit any key to return to system"));
    EXPECT_EQ(lines[2], Line(22, "", "Redo from start"));
}

// The line input's verdicts, the intro's credit and every row of an error report are the
// console's English, also where forty columns wrap the report; a Finnish row after it is not.
TEST_F(ScreenTextTest, TheVerdictsTheCreditAndTheErrorReportsAreEnglish) {
    Scene();
    Write(20, 1, " Heittokulma : 1E39");
    Write(21, 1, "Overflow");
    Write(22, 1, "Redo from start");
    Write(23, 1, "Type mismatch");
    Write(24, 1, "Overflow in line 1 of module PELVORIN at address 1A2B:3C4D");
    Write(25, 1, "KALAT : 1");
    EXPECT_EQ(Read(), (std::vector{Line(20, "Heittokulma : 1E39"), Line(21, "", "Overflow"),
                                   Line(22, "", "Redo from start"), Line(23, "", "Type mismatch"),
                                   Line(24, "", "Overflow in line 1 of module PELVORIN at address 1A2B:3C4D"),
                                   Line(25, "KALAT : 1"), Line(30, "v. 0.01a")}));

    // The new mode begins with a blank screen, so none of the rows above may turn up in the next
    // reading.
    SetScreenMode(console, ScreenMode::Title);
    Write(5, 5, "Presents");
    Locate(console, 10, 1);
    // Forty columns end the first row after "PEL". Row 11 has no error name of its own and is
    // English because it continues row 10.
    TeletypeWrite(console, "Division by zero in line 1 of module PELVORIN at address 1A2B:3C4D");
    Write(12, 1, "Pelvorin SiMULAATiO");
    EXPECT_EQ(Read(),
              (std::vector{Line(5, "", "Presents"), Line(10, "", "Division by zero in line 1 of module PEL"),
                           Line(11, "", "VORIN at address 1A2B:3C4D"), Line(12, "Pelvorin SiMULAATiO")}));
}

TEST_F(ScreenTextTest, TitleModeReadsItsSmallGlyphs) {
    SetScreenMode(console, ScreenMode::Title);
    Write(5, 5, "ZORViK GaMeS");
    Write(10, 10, "Pelvorin SiMULAATiO");
    EXPECT_EQ(Read(), (std::vector{Line(5, "ZORViK GaMeS"), Line(10, "Pelvorin SiMULAATiO")}));
}

// The intro's rings leave pieces that read as signs beside the credits: they are not text.
TEST_F(ScreenTextTest, InTitleModeSignsBesideTheCreditsAreLeftOut) {
    SetScreenMode(console, ScreenMode::Title);
    // The loose signs go, but the asterisks that belong to *Break* below stay.
    Write(5, 5, "ZORViK GaMeS __ .");
    Write(6, 5, "_ Presents -");
    Write(8, 1, "*Break*");
    EXPECT_EQ(Read(),
              (std::vector{Line(5, "ZORViK GaMeS"), Line(6, "", "Presents"), Line(8, "", "*Break*")}));
}

TEST_F(ScreenTextTest, AnEmptyScreenAndLoneSignsSayNothing) {
    SetScreenMode(console, ScreenMode::Scene);
    EXPECT_TRUE(Read().empty());
    // Signs and a single digit without any word do not make a text.
    Write(5, 5, "- . 1");
    EXPECT_TRUE(Read().empty());
}

}  // namespace
}  // namespace pelvorin
