// The software extended type against the x87's own, operation by operation, and its rounding
// where the x87 is not there to compare with.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "runtime/numeric.hpp"
#include "runtime/soft_extended.hpp"
#include "runtime/wide.hpp"
#include "support/stops.hpp"

namespace pelvorin {
namespace {

TEST(Wide, ProductsAndQuotientsPastSixtyFourBits) {
    const std::uint64_t max = ~std::uint64_t{0};
    const wide::U128 square = wide::Multiply(max, max);  // (2^64 - 1)^2 = 2^128 - 2^65 + 1
    EXPECT_EQ(square.hi, max - 1);
    EXPECT_EQ(square.lo, 1u);
    const wide::QuotientRemainder q = wide::Divide({max - 1, 1}, max);
    EXPECT_EQ(q.quotient, max);
    EXPECT_EQ(q.remainder, 0u);
    const wide::QuotientRemainder third = wide::Divide({1, 0}, 3);  // 2^64 / 3
    EXPECT_EQ(third.quotient, 0x5555555555555555u);
    EXPECT_EQ(third.remainder, 1u);

    // The clipping share 2 r d / span, truncated towards zero, with products beyond 64 bits.
    const struct {
        std::int64_t expected, r, d, span;
    } rows[] = {
        {3, 3, 5, 9},
        {-3, -3, 5, 9},
        {-3, 3, -5, 9},
        {-3, 3, 5, -9},
        {0, 0, 77, 5},
        // 2 x 2^39 x 2^40 = 2^80 over 2^40
        {std::int64_t{1} << 40, std::int64_t{1} << 39, std::int64_t{1} << 40, std::int64_t{1} << 40},
        // 2 x (2^41 - 1) x 2^41 / (2^41 + 1): 2^83 - 2^42 over 2^41 + 1, truncated
        {(std::int64_t{1} << 42) - 4, (std::int64_t{1} << 41) - 1, std::int64_t{1} << 41,
         (std::int64_t{1} << 41) + 1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(wide::TwiceProductOver(row.r, row.d, row.span), row.expected) << row.r << " " << row.d;
    // Against the plain formula where it does not overflow, random signs and sizes.
    std::mt19937_64 random(11);
    for (int i = 0; i < 100000; ++i) {
        const std::int64_t span = static_cast<std::int64_t>(random() % 2000001) - 1000000;
        if (span == 0) continue;
        const std::int64_t r =
            static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(span < 0 ? -span : span)) *
            (random() & 1 ? -1 : 1);
        const std::int64_t d = static_cast<std::int64_t>(random() % 2000001) - 1000000;
        ASSERT_EQ(wide::TwiceProductOver(r, d, span), 2 * r * d / span) << r << " " << d << " " << span;
    }
}

// Rounding cases that hold whatever the machine: ties to even at the 64th bit.
TEST(SoftExtended, RoundsEveryOperationOnceToNearestEven) {
    using S = SoftExtended;
    const S one{1};
    const S bit = S{0x1p-63};  // the last bit of the significand at 1
    // 1 + 2^-64 is a tie between 1 and 1 + 2^-63: to the even 1. 1 + 3 x 2^-65 goes up.
    EXPECT_EQ(one + S{0x1p-64}, one);
    EXPECT_EQ(one + S{0x1.8p-64}, one + bit);
    EXPECT_EQ((one + bit) + S{0x1p-64}, one + S{0x1p-62});  // odd significand: the tie goes up
    // A difference that cancels all but the last bits is exact.
    EXPECT_EQ((one + bit) - one, bit);
    // Far below the last bit, a subtraction still knows which way to go.
    EXPECT_EQ(S{2} - S{0x1p-200}, S{2});
    EXPECT_LT(S{2} - S{0x1p-63}, S{2});
    // (2^32 + 1)^2 = 2^64 + 2^33 + 1 needs 65 bits: the final 1 is below half a bit.
    const S big = S{4294967297.0};
    EXPECT_EQ(big * big, S{0x1p64} + S{0x1p33});
    // 1/3 in 64 bits rounds up; times 3 it is 1 + 2^-65, a quarter of a bit, back to 1.
    EXPECT_EQ(S{1} / S{3}, S::FromParts(false, -2, 0xAAAAAAAAAAAAAAABu));
    EXPECT_EQ(S{1} / S{3} * S{3}, S{1});
    EXPECT_EQ(S{2} / S{3}, S::FromParts(false, -1, 0xAAAAAAAAAAAAAAABu));
    // Specials.
    EXPECT_TRUE((S::Infinity() - S::Infinity()).IsNaN());
    EXPECT_TRUE((S{0} * S::Infinity()).IsNaN());
    EXPECT_TRUE((S{1} / S{0}).IsInfinite());
    EXPECT_TRUE((S{-0.0} + S{-0.0}).IsNegative());
    EXPECT_FALSE((S{1} - S{1}).IsNegative());
    EXPECT_EQ(S{-0.0}, S{0});
    EXPECT_FALSE(S::NaN() == S::NaN());
    EXPECT_LT(S{-3}, S{-2});
    EXPECT_LT(S{-0.0}, S{1e-300});
    EXPECT_GT(S{0}, S{-1e-300});
    EXPECT_LT(S{5}, S::Infinity());
    EXPECT_GT(S{-5}, S::Infinity(true));
}

#ifdef PELVORIN_NATIVE_EXTENDED

bool SameNumber(long double x87, const SoftExtended& soft) {
    if (std::isnan(x87)) return soft.IsNaN();
    if (soft.IsNaN() || std::signbit(x87) != soft.IsNegative()) return false;
    if (std::isinf(x87)) return soft.IsInfinite();
    if (x87 == 0) return soft.IsZero();
    if (!std::isfinite(x87) || soft.IsZero() || soft.IsInfinite()) return false;
    int exponent = 0;
    const long double fraction = std::frexp(std::fabs(x87), &exponent);  // in [0.5, 1)
    const auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    return soft.Significand() == significand && soft.Exponent() == exponent - 1;
}

long double Native(const SoftExtended& soft) {
    if (soft.IsNaN()) return std::numeric_limits<long double>::quiet_NaN();
    const long double sign = soft.IsNegative() ? -1.0L : 1.0L;
    if (soft.IsInfinite()) return sign * std::numeric_limits<long double>::infinity();
    if (soft.IsZero()) return sign * 0.0L;
    return sign * std::ldexp(static_cast<long double>(soft.Significand()), soft.Exponent() - 63);
}

// Operands of every kind the game's steps meet: singles of every size (subnormal and at the
// ends of the range), sums and products of them, random full significands, and values next to
// rounding boundaries.
std::vector<SoftExtended> Operands(std::mt19937_64& random, int count) {
    std::vector<SoftExtended> operands;
    const float edges[] = {0.0f,
                           -0.0f,
                           1.0f,
                           -1.0f,
                           0.5f,
                           2.6f,
                           3.7f,
                           1.5f,
                           190.0f,
                           260.0f,
                           7.25f,
                           32767.5f,
                           0x1p-149f,
                           0x1p-126f,
                           0x1.fffffcp-127f,
                           0x1.fffffep127f,
                           0x1p23f,
                           8388608.5f,
                           std::numeric_limits<float>::infinity()};
    for (float edge : edges) operands.emplace_back(edge);
    while (static_cast<int>(operands.size()) < count) {
        switch (random() % 4) {
            case 0: {  // any finite single, subnormals included
                const auto bits = static_cast<std::uint32_t>(random());
                const float value = std::bit_cast<float>(bits);
                if (std::isfinite(value)) operands.emplace_back(value);
                break;
            }
            case 1: {  // a single of the game's sizes
                const float value =
                    std::ldexp(static_cast<float>(random() % 16777216), static_cast<int>(random() % 60) - 50);
                operands.emplace_back(random() & 1 ? -value : value);
                break;
            }
            case 2: {  // a full 64-bit significand
                const std::uint64_t significand = random() | (std::uint64_t{1} << 63);
                operands.push_back(SoftExtended::FromParts(
                    random() & 1, static_cast<int>(random() % 300) - 150, significand));
                break;
            }
            default: {  // halfway between two singles or two 16-bit integers, or a bit off it
                const float value =
                    std::ldexp(static_cast<float>(random() % 16777216), static_cast<int>(random() % 40) - 30);
                const SoftExtended half =
                    SoftExtended{value} +
                    SoftExtended{std::ldexp(1.0f, std::ilogb(value == 0 ? 1.0f : value) - 24)};
                const SoftExtended tie =
                    random() & 1
                        ? half
                        : SoftExtended{static_cast<int>(random() % 65536) - 32768} + SoftExtended{0.5};
                const int nudge = static_cast<int>(random() % 3) - 1;
                operands.push_back(
                    nudge == 0 ? tie
                               : tie + SoftExtended{std::ldexp(static_cast<double>(nudge),
                                                               std::ilogb(static_cast<double>(tie)) - 63)});
                break;
            }
        }
    }
    return operands;
}

TEST(SoftExtended, MatchesTheX87OnEveryOperation) {
    std::mt19937_64 random(2026);
    const std::vector<SoftExtended> operands = Operands(random, 3000);
    for (const SoftExtended& a : operands) ASSERT_TRUE(SameNumber(Native(a), a));
    long checked = 0;
    for (int i = 0; i < 1500000; ++i) {
        const SoftExtended& a = operands[random() % operands.size()];
        const SoftExtended& b = operands[random() % operands.size()];
        const long double x = Native(a), y = Native(b);
        ASSERT_TRUE(SameNumber(x + y, a + b)) << static_cast<double>(x) << " + " << static_cast<double>(y);
        ASSERT_TRUE(SameNumber(x - y, a - b)) << static_cast<double>(x) << " - " << static_cast<double>(y);
        ASSERT_TRUE(SameNumber(x * y, a * b)) << static_cast<double>(x) << " * " << static_cast<double>(y);
        ASSERT_TRUE(SameNumber(x / y, a / b)) << static_cast<double>(x) << " / " << static_cast<double>(y);
        ASSERT_EQ(x < y, a < b);
        ASSERT_EQ(x == y, a == b);
        checked += 4;
    }
    for (const SoftExtended& a : operands) {
        const long double x = Native(a);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(static_cast<float>(x)),
                  std::bit_cast<std::uint32_t>(a.ToFloat()))
            << static_cast<double>(x);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(static_cast<double>(x)),
                  std::bit_cast<std::uint64_t>(a.ToDouble()))
            << static_cast<double>(x);
        ASSERT_TRUE(SameNumber(std::nearbyint(x), a.NearestEven())) << static_cast<double>(x);
        ASSERT_TRUE(SameNumber(std::floor(x), a.Floor())) << static_cast<double>(x);
        // The rules that raise errors, through both kinds.
        const auto outcome = [](auto rule) -> long {
            long result = 0;
            if (const std::optional<ErrorKind> error = ErrorOf([&] { result = rule(); }))
                return -1000000 - static_cast<long>(*error);
            return result;
        };
        ASSERT_EQ(outcome([&] { return long{ToInt16<long double>(x)}; }),
                  outcome([&] { return long{ToInt16<SoftExtended>(a)}; }));
        ASSERT_EQ(outcome([&] { return long{ToInt32<long double>(x)}; }),
                  outcome([&] { return long{ToInt32<SoftExtended>(a)}; }));
        ASSERT_EQ(outcome([&] { return long{std::bit_cast<std::int32_t>(Store<long double>(x))}; }),
                  outcome([&] { return long{std::bit_cast<std::int32_t>(Store<SoftExtended>(a))}; }));
    }
    EXPECT_GT(checked, 0);
}

#endif

}  // namespace
}  // namespace pelvorin
