// A game left and continued is the same game: random games split at every key line, the first
// part kept as a recording (left by closing the window, or by the break and its "Hit any key"),
// continued with the rest of the keys as a player's, give the same last screen as the whole
// game played in one sitting, and so does the recording the continued game made of itself.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "game/game.hpp"
#include "platform/demo/continued.hpp"
#include "replay/script.hpp"
#include "support/continued_run.hpp"

namespace pelvorin::replay {
namespace {

Pixels PlayedWhole(const std::string& text) {
    const Script script = ParseScript(text);
    EXPECT_EQ(script.error, "") << text;
    return LastScreenOf(script);
}

struct Continued {
    Pixels last;
    std::string recording;  // the kept one with what the continued game appended
    bool wentLive = false;
};

// `kept` continued, and `after` played on it as the player's keys.
Continued PlayedOn(const std::string& kept, const std::string& after) {
    const Script recording = ParseScript(kept);
    EXPECT_EQ(recording.error, "") << kept;
    const KeptGame game = PrepareToContinue(recording, PlayGame);
    EXPECT_EQ(game.error, "") << kept;
    const std::string keptText = KeptText(kept, game);
    const ContinuedRun run = Continue(game, keptText.size(), ParseScript(after));
    return {run.last, keptText + run.appended, run.wentLive};
}

// A game of random answers, good and bad, typed in bursts and ahead, with catch rolls at
// different times of day; no pause (the break would end it).
std::vector<std::string> RandomGame(unsigned seed) {
    std::mt19937 random(seed);
    const auto pick = [&](std::initializer_list<const char*> lines) {
        return std::string(
            lines.begin()[std::uniform_int_distribution<std::size_t>(0, lines.size() - 1)(random)]);
    };
    std::vector<std::string> lines{"idle " + std::to_string(random() % 4),
                                   pick({"key Space", "key x", "key Enter"})};
    for (int i = 0; i < 40; ++i) {
        lines.push_back(
            pick({"type 45",   "type 30",      "type 90",         "type 95",           "type 89.5",
                  "type 4",    "type 5",       "type 6",          "type 12",           "type 2",
                  "type x",    "key Enter",    "key Enter",       "key Enter",         "key Backspace",
                  "key Left",  "ahead type 5", "ahead key Enter", "clock 19:00:07.31", "clock 03:00:00.00",
                  "key Ctrl+C"}));
    }
    return lines;
}

std::string Joined(const std::vector<std::string>& lines, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to; ++i) text += lines[i] + "\n";
    return text;
}

TEST(Continue, AGameSplitAtAnyKeyLineAndContinuedIsTheWholeGame) {
    // Each way a recording ends: the window closed after its last line, or the break and the
    // key for "Hit any key" (Ctrl+C, where it stops the game, is found in the random games).
    const char* const endings[] = {"", "key Ctrl+Break\nkey Space\n", "type 7\nkey Ctrl+Break\nkey q\n"};
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u}) {
        std::vector<std::string> lines = RandomGame(seed);
        // Up to its first stop, where the random lines hold one (Ctrl+C at a prompt).
        const int stop =
            PrepareToContinue(ParseScript(Joined(lines, 0, lines.size())), PlayGame).firstLineLeftOut;
        if (stop > 0) lines.resize(static_cast<std::size_t>(stop - 1));
        const std::string whole = Joined(lines, 0, lines.size());
        const Pixels expected = PlayedWhole(whole);
        // Kept up to a key line: with the times of day the game read after the keys before it,
        // which a recording writes at once.
        for (std::size_t split = 1; split <= lines.size(); ++split) {
            if (split < lines.size() &&
                (lines[split].starts_with("clock") || lines[split].starts_with("idle")))
                continue;
            for (const char* ending : endings) {
                const std::string before = Joined(lines, 0, split),
                                  after = Joined(lines, split, lines.size());
                const std::string kept = before + ending;
                SCOPED_TRACE("seed " + std::to_string(seed) + ", kept up to line " + std::to_string(split) +
                             ", ending \"" + ending + "\"");
                const Continued continued = PlayedOn(kept, after);
                // "type 7" before the break is typed: the game goes on with it in the line.
                const Pixels wanted = std::string(ending).starts_with("type")
                                          ? PlayedWhole(before + "type 7\n" + after)
                                          : expected;
                EXPECT_TRUE(continued.last == wanted);
                EXPECT_TRUE(PlayedWhole(continued.recording) == wanted) << continued.recording;
            }
        }
    }
}

TEST(Continue, LeavesOutOnlyThePressThatStoppedTheGameAndWhatCameAfter) {
    struct Case {
        const char* recording;
        const char* kept;  // the text a continued game goes on from
    };
    const Case cases[] = {
        // Closed: all of it, its last line ended.
        {"key Space\ntype 45", "key Space\ntype 45\n"},
        // The break and the key after it.
        {"key Space\ntype 45\nkey Ctrl+Break\nkey Enter\n", "key Space\ntype 45\n"},
        // On one line with keys before it: those stay.
        {"key Space\nkey 4 5 Ctrl+Break\nkey Enter\n", "key Space\ntype 45\n"},
        // Ctrl+C at the prompt stops the game; in the intro it is the key that ends it.
        {"key Space\ntype 4\nkey Ctrl+C\nkey Enter\n", "key Space\ntype 4\n"},
        {"key Ctrl+C\ntype 4\n", "key Ctrl+C\ntype 4\n"},
        // Ctrl+C at "Paina ENTER" does nothing: the break after it stops the game.
        {"key Space\ntype 90\nkey Enter\nkey Ctrl+C\nkey Ctrl+Break\nkey x\n",
         "key Space\ntype 90\nkey Enter\nkey Ctrl+C\n"},
        // Ctrl+C and the break at once: the game would read the Ctrl+C first.
        {"key Space\ntype 4\nkey Ctrl+C Ctrl+Break\nkey x\n", "key Space\ntype 4\n"},
        // The break while paused ends the pause, and the next key is a key.
        {"key Space\nkey Ctrl+NumLock\nkey Ctrl+Break\ntype 4\n",
         "key Space\nkey Ctrl+NumLock\nkey Ctrl+Break\ntype 4\n"},
    };
    for (const Case& c : cases) {
        const KeptGame kept = PrepareToContinue(ParseScript(c.recording), PlayGame);
        EXPECT_EQ(kept.error, "") << c.recording;
        EXPECT_EQ(KeptText(c.recording, kept), c.kept) << c.recording;
    }
}

TEST(Continue, AGameThatEndedWithAnErrorReportCannotGoOn) {
    // Ctrl+T shows the key labels while a number is typed; the next scene stops the game.
    const KeptGame kept =
        PrepareToContinue(ParseScript("key Space\nkey Ctrl+T\ntype 45\nkey Enter\nkey x\n"), PlayGame);
    EXPECT_NE(kept.error.find("error report"), std::string::npos) << kept.error;
}

TEST(Continue, TheIntroGoesOnFromTheFrameItHadReached) {
    // Left in the intro after 30 frames, continued for 20 more and stopped there: the tunnel as
    // after 50 in one sitting (the first look after the recording is the continued game's).
    const Continued continued = PlayedOn("idle 30\n", "idle 20\n");
    EXPECT_TRUE(continued.wentLive);
    EXPECT_TRUE(continued.last == PlayedWhole("idle 50\n"));
    EXPECT_FALSE(continued.last == PlayedWhole("idle 49\n"));
    EXPECT_EQ(continued.recording, "idle 30\nidle 20\nkey Ctrl+Break\n");
}

TEST(Continue, ACatchRollTheRecordingSawReadsTheTimeItSaw) {
    // The roll after the last keys read 19:00:07.31, a catch; the live clock would say otherwise.
    // The speed and its Enter came in one look: the game looks again between them, and is live
    // by the time it reads the clock.
    const char* kept = "key Space\ntype 45\nkey Enter\nkey 5 Enter\nclock 19:00:07.31\n";
    const Continued continued = PlayedOn(kept, "key Enter\n");
    EXPECT_TRUE(continued.last == PlayedWhole(std::string(kept) + "key Enter\n"));
    EXPECT_TRUE(PlayedWhole(continued.recording) == continued.last);
}

}  // namespace
}  // namespace pelvorin::replay
