// The catch roll's generator: seeding from the clock, the sequence, and how the rolls spread.
#include "game/random.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace pelvorin {
namespace {

// 43200 s is noon. As a double it begins with the bytes 40 E5 18 00, and 0x40E5 xor 0x1800 is
// 0x58E5, the two upper bytes expected here; the low 00 comes from the start state.
TEST(Random, NoonFromTheStartStateCatchesAFish) {
    RandomGenerator random;
    EXPECT_EQ(random.state, 0x050000u);
    random.SeedRandom(43200.0f);
    EXPECT_EQ(random.state, 0x58E500u);
    // Copied before the draw, so FishRoll starts from the same state: 0.5505 × 6 = 3.30 lies in
    // the fourth of six equal parts, hence a 4.
    RandomGenerator roller = random;
    const float value = random.NextRandom();
    EXPECT_EQ(random.state, 9236419u);
    EXPECT_EQ(value, 9236419.0f / 16777216.0f);
    EXPECT_NEAR(value, 0.5505335, 1e-7);
    EXPECT_EQ(FishRoll(roller), 4);
}

TEST(Random, SeedingKeepsTheLowByte) {
    RandomGenerator random;
    random.state = 0xABCDEF;
    random.SeedRandom(43200.0f);
    EXPECT_EQ(random.state, 0x58E5EFu);
    // Zero widens to all-zero bits: only the low byte is left.
    random.SeedRandom(0.0f);
    EXPECT_EQ(random.state, 0x0000EFu);
}

// The largest state, 0xFFFFFF, divided by 2^24 is still exact in a float, so no value rounds up to
// 1.
TEST(Random, SequenceStaysWithin24BitsAndBelowOne) {
    RandomGenerator random;
    random.state = 0xFFFFFF;
    for (int i = 0; i < 100000; ++i) {
        const float value = random.NextRandom();
        ASSERT_LT(random.state, 0x1000000u);
        ASSERT_GE(value, 0.0f);
        ASSERT_LT(value, 1.0f);
    }
}

TEST(Random, RollsAreEvenWhenSeededFromAClockThatMovesOn) {
    // As in play: a roll a hundredth of a second after the last, seeded each time.
    RandomGenerator random;
    // Indexed by the face itself; slot 0 stays unused.
    std::array<int, 7> counts{};
    constexpr int rolls = 60000;
    TimeOfDay time{.hours = 8, .minutes = 0, .seconds = 0, .hundredths = 0};
    // 60000 hundredths are ten minutes, so the hour never needs a carry.
    for (int i = 0; i < rolls; ++i) {
        if (++time.hundredths == 100) {
            time.hundredths = 0;
            if (++time.seconds == 60) time.seconds = 0, ++time.minutes;
        }
        random.SeedRandom(SecondsOfDay(time));
        const int roll = FishRoll(random);
        ASSERT_GE(roll, 1);
        ASSERT_LE(roll, 6);
        ++counts[roll];
    }
    for (int face = 1; face <= 6; ++face)
        EXPECT_NEAR(counts[face], rolls / 6.0, rolls / 6.0 * 0.02) << "face " << face;
}

// Compared exactly: near 86400 neighbouring floats lie 1/128 apart, just fine enough to keep
// hundredths distinct.
TEST(SecondsOfDay, CountsHundredthsFromMidnight) {
    struct Case {
        TimeOfDay time;
        float seconds;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, 0.0f},          {{12, 0, 0, 0}, 43200.0f}, {{0, 0, 0, 1}, 0.01f},
        {{23, 59, 59, 99}, 86399.99f}, {{1, 2, 3, 45}, 3723.45f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SecondsOfDay(c.time), c.seconds)
            << c.time.hours << ":" << c.time.minutes << ":" << c.time.seconds;
}

}  // namespace
}  // namespace pelvorin
