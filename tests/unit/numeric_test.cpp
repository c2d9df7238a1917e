// The game's arithmetic rules and its run-time errors.
#include "runtime/numeric.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <regex>

#include "runtime/errors.hpp"
#include "runtime/wave.hpp"
#include "support/stops.hpp"

namespace pelvorin {
namespace {

ErrorKind KindOf(const auto& step) {
    if (const std::optional<ErrorKind> error = ErrorOf(step)) return *error;
    ADD_FAILURE() << "no run-time error";
    return ErrorKind::OutOfMemory;
}

// Every rule holds for both kinds of extended number: the software one everywhere, and the
// x87's own where the processor has it.
template <class Number>
class Rules : public ::testing::Test {};
#ifdef PELVORIN_NATIVE_EXTENDED
using Kinds = ::testing::Types<SoftExtended, long double>;
#else
using Kinds = ::testing::Types<SoftExtended>;
#endif
TYPED_TEST_SUITE(Rules, Kinds);

// 2^-63: an eighth of a bit past 0.5 in double precision, one bit past it in extended.
constexpr double extendedBit = 0x1p-63;

TYPED_TEST(Rules, ToInt16NearestWithHalvesToEven) {
    using N = TypeParam;
    const struct {
        std::int16_t expected;
        N value;
    } rows[] = {
        {2, N{2.5}},
        {4, N{3.5}},
        {-2, N{-2.5}},
        {-4, N{-3.5}},
        {0, N{0.5}},
        {0, N{-0.5}},
        {3, N{2.5000001}},
        {22, N{22.5}},
        {20, N{19.5}},
        {-1, N{-0.75}},
        {32767, N{32767.4}},
        {-32768, N{-32768.5}},
        {-32768, N{-32768.0}},
        {1, N{0.5} + N{extendedBit}},
        {0, N{0.5} - N{extendedBit}},
        {-1, N{-0.5} - N{extendedBit}},
        {0, N{1e-30}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(ToInt16<N>(row.value), row.expected) << static_cast<double>(row.value);
}

TYPED_TEST(Rules, ToInt16OutsideSixteenBitsIsOverflow) {
    using N = TypeParam;
    const double infinity = std::numeric_limits<double>::infinity();
    for (const N value :
         {N{32767.5}, N{32768.0}, N{-32768.6}, N{-32769.0}, N{1e30}, N{infinity}, N{infinity} - N{infinity}})
        EXPECT_EQ(KindOf([&] { ToInt16<N>(value); }), ErrorKind::Overflow) << static_cast<double>(value);
}

TYPED_TEST(Rules, ToInt32AtItsEdges) {
    using N = TypeParam;
    EXPECT_EQ(ToInt32<N>(N{2147483647.4}), 2147483647);
    EXPECT_EQ(ToInt32<N>(N{-2147483648.5}), -2147483648);
    EXPECT_EQ(ToInt32<N>(N{-1000000.5}), -1000000);
    EXPECT_EQ(KindOf([] { ToInt32<N>(N{2147483647.5}); }), ErrorKind::Overflow);
    EXPECT_EQ(KindOf([] { ToInt32<N>(N{-2147483648.6}); }), ErrorKind::Overflow);
}

TYPED_TEST(Rules, IntPartFloorStaysFloatingPoint) {
    using N = TypeParam;
    EXPECT_EQ(IntPart<N>(N{-0.5}), N{-1});
    EXPECT_EQ(IntPart<N>(N{2.75}), N{2});
    EXPECT_EQ(IntPart<N>(N{-3.0}), N{-3});
    EXPECT_EQ(IntPart<N>(N{0.25}), N{0});
    EXPECT_EQ(IntPart<N>(N{-1} - N{extendedBit} * N{2}), N{-2});  // the last bit below -1
    EXPECT_EQ(IntPart<N>(N{1e20}), N{1e20});                      // far beyond any integer type the game has
}

TYPED_TEST(Rules, StoreRoundsToSinglePrecisionOnlyWhenStored) {
    using N = TypeParam;
    // 16777217 is exact in extended precision and a tie in single: it goes to the even 16777216.
    EXPECT_EQ(Store<N>(N{16777216.0} + N{1}), 16777216.0f);
    EXPECT_EQ(Store<N>(N{16777216.0} + N{3}), 16777220.0f);
    // Within the step the sum keeps its bits: the single-precision sum would lose the 1.
    const float big = 16777216.0f;
    EXPECT_EQ(Store<N>(N{big} + N{1} + N{1}), 16777218.0f);
    EXPECT_EQ(Store<N>(N{1e-50}), 0.0f);  // underflow passes silently
    // The smallest subnormal single, and a tie just below it that goes to zero.
    EXPECT_EQ(Store<N>(N{0x1p-149}), 0x1p-149f);
    EXPECT_EQ(Store<N>(N{0x1p-150}), 0.0f);
    EXPECT_EQ(Store<N>(N{0x1p-150} + N{0x1p-200}), 0x1p-149f);
    EXPECT_EQ(Store<N>(N{-0x1.8p-149}), -0x1p-148f);  // a subnormal tie to even
}

TYPED_TEST(Rules, StoreBeyondSinglePrecisionIsOverflow) {
    using N = TypeParam;
    EXPECT_EQ(KindOf([] { Store<N>(N{1e39}); }), ErrorKind::Overflow);
    EXPECT_EQ(KindOf([] { Store<N>(N{-1e39}); }), ErrorKind::Overflow);
    EXPECT_EQ(KindOf([] { Store<N>(N{0.0} / N{0.0}); }), ErrorKind::Overflow);
    // The largest single, and the tie above it that rounds up out of range.
    EXPECT_EQ(Store<N>(N{3.4028234e38}), 3.4028234e38f);
    EXPECT_EQ(KindOf([] { Store<N>(N{0x1.ffffffp127}); }), ErrorKind::Overflow);
    EXPECT_EQ(Store<N>(N{0x1.ffffffp127} - N{0x1p64}), 0x1.fffffep127f);
}

TYPED_TEST(Rules, DivideByZeroIsDivisionByZero) {
    using N = TypeParam;
    EXPECT_EQ(KindOf([] { Divide<N>(1, 0); }), ErrorKind::DivisionByZero);
    EXPECT_EQ(KindOf([] { Divide<N>(0, N{-0.0}); }), ErrorKind::DivisionByZero);
    EXPECT_EQ(Divide<N>(260, 7.5f), N{260} / N{7.5});
}

TEST(SinCos, ArgumentsBeyondTwoToTheThirtyOneAreIllegal) {
    EXPECT_EQ(KindOf([] { StoreSin(2147483648.5); }), ErrorKind::IllegalFunctionCall);
    EXPECT_EQ(KindOf([] { StoreCos(-3e9); }), ErrorKind::IllegalFunctionCall);
    EXPECT_EQ(KindOf([] { StoreSin(std::numeric_limits<double>::quiet_NaN()); }),
              ErrorKind::IllegalFunctionCall);
    EXPECT_EQ(StoreSin(2147483648.0), static_cast<float>(std::sin(2147483648.0)));
    EXPECT_EQ(StoreCos(0), 1);
}

TEST(Stop, AnErrorCarriesItsMessageAndAnAddressOfTheFailingStep) {
    const struct {
        ErrorKind kind;
        const char* message;
    } rows[] = {
        {ErrorKind::IllegalFunctionCall, "Illegal function call"},
        {ErrorKind::Overflow, "Overflow"},
        {ErrorKind::DivisionByZero, "Division by zero"},
        {ErrorKind::SubscriptOutOfRange, "Subscript out of range"},
        {ErrorKind::OutOfMemory, "Out of memory"},
    };
    for (const auto& row : rows) {
        const std::optional<Stop> stop = StopOf([&] { Raise(row.kind); });
        ASSERT_TRUE(stop && !stop->IsBreak());
        EXPECT_STREQ(ErrorMessage(stop->error), row.message);
        EXPECT_EQ(stop->error, row.kind);
        EXPECT_TRUE(std::regex_match(stop->address.Text(), std::regex("[0-9A-F]{4}:[0-9A-F]{4}")))
            << stop->address.Text();
    }
    // Four capital hex digits, a colon, four more, whatever the numbers.
    for (const auto& [address, text] :
         {std::pair{CodeAddress{0x1234, 0x00AB}, "1234:00AB"}, std::pair{CodeAddress{0, 0}, "0000:0000"},
          std::pair{CodeAddress{0xFFFF, 0x000A}, "FFFF:000A"},
          std::pair{CodeAddress{0x0F0E, 0xC0DE}, "0F0E:C0DE"}})
        EXPECT_EQ(address.Text(), text);
    // Two steps on different lines have different addresses.
    const auto here = CodeAddress::Of(std::source_location::current());
    const auto there = CodeAddress::Of(std::source_location::current());
    EXPECT_EQ(here.segment, there.segment);
    EXPECT_NE(here.offset, there.offset);
    EXPECT_EQ((CodeAddress{0xBEEF, 0x0A}).Text(), "BEEF:000A");
}

}  // namespace
}  // namespace pelvorin
