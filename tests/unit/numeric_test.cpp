// The game's arithmetic rules and its run-time errors.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>

#include "screen/errors.hpp"
#include "screen/numeric.hpp"

namespace pelvorin {
namespace {

ErrorKind KindOf(const auto& step) {
    try {
        step();
    } catch (const RuntimeError& error) {
        return error.Kind();
    }
    ADD_FAILURE() << "no run-time error";
    return ErrorKind::OutOfMemory;
}

TEST(ToInt16, NearestWithHalvesToEven) {
    const struct {
        std::int16_t expected;
        Extended value;
    } rows[] = {
        {2, 2.5L},      {4, 3.5L},         {-2, -2.5L},         {-4, -3.5L},     {0, 0.5L},
        {0, -0.5L},     {3, 2.5000001L},   {22, 22.5L},         {20, 19.5L},     {-1, -0.75L},
        {32767, 32767.4L}, {-32768, -32768.5L}, {-32768, -32768.0L}, {1, 0.5000000000000000001L},
    };
    for (const auto& row : rows) EXPECT_EQ(ToInt16(row.value), row.expected) << static_cast<double>(row.value);
}

TEST(ToInt16, OutsideSixteenBitsIsOverflow) {
    for (const Extended value : {32767.5L, 32768.0L, -32768.6L, -32769.0L, 1e30L,
                                 std::numeric_limits<Extended>::infinity(), std::numeric_limits<Extended>::quiet_NaN()})
        EXPECT_EQ(KindOf([&] { ToInt16(value); }), ErrorKind::Overflow) << static_cast<double>(value);
}

TEST(IntPart, FloorStaysFloatingPoint) {
    EXPECT_EQ(IntPart(-0.5L), -1.0L);
    EXPECT_EQ(IntPart(2.75L), 2.0L);
    EXPECT_EQ(IntPart(-3.0L), -3.0L);
    EXPECT_EQ(IntPart(1e20L), 1e20L);  // far beyond any integer type the game has
}

TEST(Store, RoundsToSinglePrecisionOnlyWhenStored) {
    // 16777217 is exact in extended precision and a tie in single: it goes to the even 16777216.
    EXPECT_EQ(Store(16777216.0L + 1), 16777216.0f);
    EXPECT_EQ(Store(16777216.0L + 3), 16777220.0f);
    // Within the step the sum keeps its bits: the single-precision sum would lose the 1.
    const float big = 16777216.0f;
    EXPECT_EQ(Store(Extended{big} + 1 + 1), 16777218.0f);
    EXPECT_EQ(Store(1e-50L), 0.0f);  // underflow passes silently
}

TEST(Store, BeyondSinglePrecisionIsOverflow) {
    EXPECT_EQ(KindOf([] { Store(1e39L); }), ErrorKind::Overflow);
    EXPECT_EQ(KindOf([] { Store(-1e39L); }), ErrorKind::Overflow);
    EXPECT_EQ(KindOf([] { Store(std::numeric_limits<Extended>::quiet_NaN()); }), ErrorKind::Overflow);
    EXPECT_EQ(Store(3.4028234e38L), 3.4028234e38f);
}

TEST(Divide, ByZeroIsDivisionByZero) {
    EXPECT_EQ(KindOf([] { Divide(1, 0); }), ErrorKind::DivisionByZero);
    EXPECT_EQ(KindOf([] { Divide(0, -0.0L); }), ErrorKind::DivisionByZero);
    EXPECT_EQ(Divide(260, 7.5L), 260 / 7.5L);
}

TEST(SinCos, ArgumentsBeyondTwoToTheThirtyOneAreIllegal) {
    EXPECT_EQ(KindOf([] { Sin(2147483648.5L); }), ErrorKind::IllegalFunctionCall);
    EXPECT_EQ(KindOf([] { Cos(-3e9L); }), ErrorKind::IllegalFunctionCall);
    EXPECT_EQ(KindOf([] { Sin(std::numeric_limits<Extended>::quiet_NaN()); }), ErrorKind::IllegalFunctionCall);
    EXPECT_NEAR(static_cast<double>(Sin(2147483648.0L)), std::sin(2147483648.0), 1e-9);
    EXPECT_EQ(Cos(0), 1);
}

TEST(RuntimeError, CarriesItsMessageAndAnAddressOfTheFailingStep) {
    const struct {
        ErrorKind kind;
        const char* message;
    } rows[] = {
        {ErrorKind::IllegalFunctionCall, "Illegal function call"}, {ErrorKind::Overflow, "Overflow"},
        {ErrorKind::DivisionByZero, "Division by zero"},          {ErrorKind::SubscriptOutOfRange, "Subscript out of range"},
        {ErrorKind::OutOfMemory, "Out of memory"},
    };
    for (const auto& row : rows) {
        try {
            Raise(row.kind);
        } catch (const RuntimeError& error) {
            EXPECT_STREQ(error.what(), row.message);
            EXPECT_EQ(error.Kind(), row.kind);
            EXPECT_TRUE(std::regex_match(error.Address().Text(), std::regex("[0-9A-F]{4}:[0-9A-F]{4}")))
                << error.Address().Text();
        }
    }
    // Two steps on different lines have different addresses.
    const auto here = CodeAddress::Of(std::source_location::current());
    const auto there = CodeAddress::Of(std::source_location::current());
    EXPECT_EQ(here.segment, there.segment);
    EXPECT_NE(here.offset, there.offset);
    EXPECT_EQ((CodeAddress{0xBEEF, 0x0A}).Text(), "BEEF:000A");
}

}  // namespace
}  // namespace pelvorin
