// The game's turns played on a headless console: the tally, the reeling speeds, the pause.
#include "game/game.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless_host.hpp"
#include "screen/console.hpp"
#include "support/cell_assertions.hpp"

namespace pelvorin {
namespace {

KeyPress Typed(char c) {
    return {.character = static_cast<std::uint8_t>(c)};
}
KeyPress EnterKey() {
    return {.scan = scan::Enter, .character = 13};
}

std::vector<KeyPress> Answer(std::string_view text) {
    std::vector<KeyPress> keys;
    for (char c : text) keys.push_back(Typed(c));
    keys.push_back(EnterKey());
    return keys;
}

class GameTest : public ::testing::Test {
protected:
    void SetUp() override { SetScreenMode(console, ScreenMode::Scene); }

    // Plays one whole turn: the angle, the speed if one is asked, and the Enter of the pause.
    void PlayTurn(std::string_view angle, std::string_view speed) {
        host.PushKeys(Answer(angle));
        if (!speed.empty()) host.PushKeys(Answer(speed));
        host.PushKey(EnterKey());
        game.PlayTurn();
        ASSERT_TRUE(console.keyboard.Empty());
    }

    HeadlessHost host;
    Console console{host};
    Game game{console};
};

TEST_F(GameTest, ReelSpeedDecidesTheResult) {
    // At noon, from the generator's start, the roll is 4: every roll made is a catch.
    struct Case {
        const char* speed;
        const char* message;
        float tally;
    };
    const Case cases[] = {
        {"1", "KELASiT LiiAN HITAASTI!!!", 0},
        {"2", "KELASiT LiiAN HITAASTI!!!", 0},
        {"3", "KELASiT LiiAN NOPEASTI!!!", 0},
        {"4", "SAIT KALAN!!!", 1},
        {"5", "SAIT KALAN!!!", 1},
        {"6", "SAIT KALAN!!!", 1},
        {"7", "KELASiT LiiAN NOPEASTI!!!", 0},
        {"8", "KELASiT LiiAN NOPEASTI!!!", 0},
        {"10", "KELASiT LiiAN NOPEASTI!!!", 0},
    };
    for (const Case& c : cases) {
        HeadlessHost caseHost;
        Console caseConsole(caseHost);
        SetScreenMode(caseConsole, ScreenMode::Scene);
        Game caseGame(caseConsole);
        caseHost.PushKeys(Answer("45"));
        caseHost.PushKeys(Answer(c.speed));
        caseHost.PushKey(EnterKey());
        caseGame.PlayTurn();
        EXPECT_EQ(caseGame.state.fishCount, c.tally) << "speed " << c.speed;
        EXPECT_EQ(caseGame.state.reelSpeed, std::stof(c.speed));
        // The result screen is still up when the turn is over.
        EXPECT_TRUE(TextShows(caseConsole.display, 23, 3, c.message, 12)) << "speed " << c.speed;
        EXPECT_TRUE(TextShows(caseConsole.display, 24, 3, "Paina ENTER jatkaaksesi", 14))
            << "speed " << c.speed;
    }
}

TEST_F(GameTest, RollComesFromTheClockAndOnlyThreeOrFourCatch) {
    struct Case {
        TimeOfDay clock;
        int roll;
    };
    // From the generator's start state (each case a fresh game).
    const Case cases[] = {
        {{12, 0, 0, 0}, 4}, {{21, 0, 0, 0}, 3}, {{12, 0, 0, 3}, 2}, {{3, 0, 0, 0}, 1}, {{0, 0, 0, 0}, 5}};
    for (const Case& c : cases) {
        Game fresh(console);
        host.SetClock(c.clock);
        host.PushKeys(Answer("45"));
        host.PushKeys(Answer("5"));
        host.PushKey(EnterKey());
        fresh.PlayTurn();
        EXPECT_EQ(fresh.state.fishRoll, c.roll);
        const bool caught = c.roll == 3 || c.roll == 4;
        EXPECT_EQ(fresh.state.fishCount, caught ? 1.0f : 0.0f);
        EXPECT_TRUE(
            TextShows(console.display, 23, 3, caught ? "SAIT KALAN!!!" : "KALA P\x8E\x8ESI KARKUUN!!!", 12))
            << c.roll;
    }
}

TEST_F(GameTest, TallyCountsExactlyToTwoToTheTwentyFourth) {
    game.state.fishCount = 16777215.0f;
    PlayTurn("45", "5");
    EXPECT_EQ(game.state.fishCount, 16777216.0f);
    // One more fish no longer changes a single-precision number.
    PlayTurn("45", "5");
    EXPECT_EQ(game.state.fishCount, 16777216.0f);
}

TEST_F(GameTest, OnlyACatchRaisesTheTally) {
    const char* noCatch[][2] = {{"90", ""}, {"91.5", ""}, {"45", "12"}, {"45", "9"}, {"45", "1"}};
    for (const auto& turn : noCatch) PlayTurn(turn[0], turn[1]);
    EXPECT_EQ(game.state.fishCount, 0.0f);
    PlayTurn("45", "4");
    EXPECT_EQ(game.state.fishCount, 1.0f);
}

TEST_F(GameTest, WaitForEnterDropsEveryOtherKey) {
    host.PushKeys({Typed('a'),
                   Typed('7'),
                   {.scan = scan::Esc, .character = 27},
                   {.scan = scan::F1},
                   {.scan = scan::Up},
                   {.scan = scan::Space, .character = ' '},
                   EnterKey(),
                   Typed('b')});
    game.WaitForEnter();
    // Everything up to Enter was read, nothing after it.
    ASSERT_EQ(console.keyboard.count, 1);
    EXPECT_EQ(console.keyboard.queue[console.keyboard.head].character, 'b');
}

}  // namespace
}  // namespace pelvorin
