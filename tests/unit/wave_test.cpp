// Sine and cosine stored as single precision: the double evaluation, its allowance, the pinned
// answers, and the x87's own functions where there is an x87 to hold them against.
#include "runtime/wave.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>

#include "support/stops.hpp"

namespace pelvorin {
namespace {

std::uint32_t Bits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

struct PinnedLine {
    double hi, lo;
    bool cosine;
    std::uint32_t stored;
};

std::vector<PinnedLine> PinnedLines() {
    std::ifstream file(PELVORIN_WAVE_TABLE);
    std::vector<PinnedLine> lines;
    const std::regex entry(R"(\{0x([0-9a-f]{16})u, 0x([0-9a-f]{16})u, (true|false), 0x([0-9a-f]{8})u\})");
    for (std::string line; std::getline(file, line);) {
        std::smatch match;
        if (!std::regex_search(line, match, entry)) continue;
        lines.push_back({std::bit_cast<double>(std::stoull(match[1], nullptr, 16)),
                         std::bit_cast<double>(std::stoull(match[2], nullptr, 16)), match[3] == "true",
                         static_cast<std::uint32_t>(std::stoul(match[4], nullptr, 16))});
    }
    return lines;
}

TEST(Wave, PinnedArgumentsTakeTheirAnswersWhateverTheArithmetic) {
    const std::vector<PinnedLine> lines = PinnedLines();
    ASSERT_FALSE(lines.empty());
    for (const PinnedLine& line : lines) {
        const SoftExtended radians = SoftExtended{line.hi} + SoftExtended{line.lo};
        const wave_detail::SplitArgument split = wave_detail::Split(radians);
        ASSERT_EQ(std::bit_cast<std::uint64_t>(split.hi), std::bit_cast<std::uint64_t>(line.hi));
        ASSERT_EQ(std::bit_cast<std::uint64_t>(split.lo), std::bit_cast<std::uint64_t>(line.lo));
        // Pinned because the allowance spans a rounding boundary, and answered from the table.
        EXPECT_FALSE(wave_detail::Decided(wave_detail::Evaluate(split, line.cosine)));
        EXPECT_EQ(Bits(StoreWave<SoftExtended>(radians, line.cosine)), line.stored);
        // Within the allowance of the double evaluation: the answer is one of the two singles
        // around it.
        const double value = wave_detail::Evaluate(split, line.cosine).value;
        EXPECT_NEAR(std::bit_cast<float>(line.stored), value, std::fabs(value) * 0x1p-23);
#ifdef PELVORIN_NATIVE_EXTENDED
        const long double x87 = static_cast<long double>(line.hi) + line.lo;
        EXPECT_EQ(Bits(StoreWave<long double>(x87, line.cosine)), line.stored);
        EXPECT_EQ(Bits(static_cast<float>(line.cosine ? std::cos(x87) : std::sin(x87))), line.stored);
#endif
    }
}

TEST(Wave, ZerosAndTheEdgeOfTheRange) {
    EXPECT_EQ(Bits(StoreSin<SoftExtended>(SoftExtended{-0.0})), Bits(-0.0f));
    EXPECT_EQ(Bits(StoreSin<SoftExtended>(SoftExtended{0.0})), Bits(0.0f));
    EXPECT_EQ(StoreCos<SoftExtended>(SoftExtended{-0.0}), 1.0f);
    // 2^31 is allowed, the next number above it is not.
    EXPECT_EQ(StoreSin<SoftExtended>(SoftExtended{2147483648.0}), static_cast<float>(std::sin(2147483648.0)));
    EXPECT_EQ(ErrorOf([] { StoreSin<SoftExtended>(SoftExtended{2147483648.0} + SoftExtended{0x1p-32}); }),
              ErrorKind::IllegalFunctionCall);
    EXPECT_EQ(ErrorOf([] { StoreCos<SoftExtended>(SoftExtended::NaN()); }), ErrorKind::IllegalFunctionCall);
}

#ifdef PELVORIN_NATIVE_EXTENDED
// Wherever the allowance decides, the double evaluation stores what the x87's extended functions
// store: random arguments over the whole range, and arguments a hair from multiples of pi/2,
// where the sine or cosine is nearly 0 and the reduction has to be exact.
TEST(Wave, DecidedAnswersAreTheX87sEverywhere) {
    std::mt19937_64 random(31);
    long decided = 0, undecided = 0;
    const long double halfPi = 1.57079632679489661923132169163975144L;
    for (int i = 0; i < 400000; ++i) {
        long double radians = 0;
        switch (i % 4) {
            case 0:
                radians = std::ldexp(static_cast<long double>(random() | (std::uint64_t{1} << 63)),
                                     -63 + static_cast<int>(random() % 32));
                break;
            case 1:
                radians = static_cast<long double>(static_cast<float>(random() % 100000000) / 7.0f);
                break;
            case 2: {
                const long double turns = static_cast<long double>(random() % 1000000);
                radians = turns * halfPi + std::ldexp(static_cast<long double>(random() % 1000) - 500,
                                                      -static_cast<int>(random() % 40) - 20);
                break;
            }
            default:
                radians =
                    std::ldexp(static_cast<long double>(random()), -90 + static_cast<int>(random() % 90));
                break;
        }
        if (random() & 1) radians = -radians;
        if (std::fabs(radians) > 2147483648.0L) continue;
        for (const bool cosine : {false, true}) {
            const wave_detail::SplitArgument split = wave_detail::Split(radians);
            const auto stored = wave_detail::Decided(wave_detail::Evaluate(split, cosine));
            const float x87 = static_cast<float>(cosine ? std::cos(radians) : std::sin(radians));
            if (!stored) {
                ++undecided;
                continue;
            }
            ++decided;
            ASSERT_EQ(Bits(*stored), Bits(x87)) << (cosine ? "cos " : "sin ") << static_cast<double>(radians);
        }
    }
    EXPECT_GT(decided, 700000);
    EXPECT_LT(undecided, 100);
}
#endif

}  // namespace
}  // namespace pelvorin
