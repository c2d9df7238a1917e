#include "runtime/number.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "support/exact_rounding.hpp"

namespace pelvorin {
namespace {

// ---- The print format ----

TEST(FormatNumber, WritesTheFixedAndExponentForms) {
    const struct {
        const char* expected;
        float value;
    } cases[] = {
        {" 0 ", 0.0f},
        {" 1 ", 1.0f},
        {" 12 ", 12.0f},
        {"-3 ", -3.0f},
        {" .5 ", 0.5f},
        {"-.25 ", -0.25f},
        {" 12.5 ", 12.5f},
        {" .3333333 ", 1.0f / 3.0f},
        {" 1000000 ", 1000000.0f},
        {" 1E+07 ", 10000000.0f},
        {" 1.234568E+07 ", 12345678.0f},
        {" .0000001 ", 0.0000001f},
        {" 1.5E-07 ", 0.00000015f},
        {" 1E-08 ", 0.00000001f},
        // Negative zero has no sign to show.
        {" 0 ", -0.0f},
        // The last digit of the fixed form on either side of the point.
        {" 9999999 ", 9999999.0f},
        {"-1234567 ", -1234567.0f},
        {" 123456.7 ", 123456.7f},
        {" .0000011 ", 0.0000011f},
        {" 1.1E-07 ", 0.00000011f},
        {"-1.5E-07 ", -0.00000015f},
        {" .1 ", 0.1f},
        {" 1E+10 ", 1e10f},
        // The ends of the float range.
        {" 3.402823E+38 ", FLT_MAX},
        {" 1.175494E-38 ", FLT_MIN},
        {" 1.401298E-45 ", std::numeric_limits<float>::denorm_min()},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, FormatNumber(c.value)) << std::hexfloat << c.value;
}

// The 8th significant digit of the exact value decides alone: a 5 rounds up even when the
// digits stop there, and a 4 rounds down however many 9s follow it.
TEST(FormatNumber, RoundsOnTheExactEighthDigit) {
    const struct {
        const char* expected;
        float value;
    } cases[] = {
        {" 1.234568E+07 ", 12345675.0f},  // exactly ...75: up
        {" 1.234567E+07 ", 12345665.0f},  // exactly ...65: up as well, not to the even 6
        {" 1.677722E+07 ", 16777215.0f},     {" 1.300928E-38 ", 0x1.1b513p-126f},  // 1.30092849999970...E-38
        {" 1.98853E-36 ", 0x1.5254b8p-119f},                                       // 1.98853049999969...E-36
        {" 1E-16 ", 0x1.cd2b28p-54f},   // 9.9999995068...E-17: the carry runs through all seven
        {" 1E-32 ", 0x1.9f623cp-107f},  // 9.9999995027...E-33
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, FormatNumber(c.value)) << std::hexfloat << c.value;
}

TEST(FormatNumber, ShowsInfinitiesAndNotANumberPlainly) {
    EXPECT_EQ(" INF ", FormatNumber(std::numeric_limits<float>::infinity()));
    EXPECT_EQ("-INF ", FormatNumber(-std::numeric_limits<float>::infinity()));
    EXPECT_EQ(" NAN ", FormatNumber(std::numeric_limits<float>::quiet_NaN()));
}

// ---- Reading a typed line ----

std::uint32_t Bits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

TEST(ParseNumber, AcceptsNumbersInEveryWrittenForm) {
    const struct {
        float expected;
        const char* line;
    } cases[] = {
        // No digits at all.
        {0.0f, ""},
        {0.0f, "   "},
        {0.0f, "-"},
        {0.0f, "."},
        {0.0f, "-."},
        {0.0f, "E5"},
        // Ninety in every spelling.
        {90.0f, "  90  "},
        {90.0f, "9 0"},
        {90.0f, "+90"},
        {90.0f, "90."},
        {90.0f, "90!"},
        {90.0f, "90#"},
        {90.0f, "9E1"},
        {90.0f, "9e+1"},
        {90.0f, "9D1"},
        {90.0f, "900d-1"},
        {90.0f, "&H5A"},
        {90.0f, "&O132"},
        {90.0f, "&132"},
        {90.0f, "\t\n 90"},
        {90.0f, "90\r"},
        {90.0f, "9 0 . 0 E + 0 0"},
        {-5.0f, "- 5"},
        {12.0f, "1 2"},
        {1.0f, "1E"},
        {1.0f, "1E+"},
        {0.01f, "1d-2"},
        {123.0f, "000000000000000000000000000123"},
        {1e-38f, "0.00000000000000000000000000000000000001"},
        // Patterns are 16-bit two's complement.
        {-1.0f, "&HFFFF"},
        {-1.0f, "&hffff"},
        {-32768.0f, "&H8000"},
        {32767.0f, "&O77777"},
        {15.0f, "&o17"},
        {255.0f, "&H00000000FF"},
        {0.0f, "&"},
        {0.0f, "&H"},
        {90.0f, "&H5A%"},
        {90.0f, "&H5A&"},
        // Type marks on whole numbers.
        {5.0f, "5%"},
        {5.0f, "5 %"},
        {-32768.0f, "-32768%"},
        {32767.0f, "32767%"},
        {2147483647.0f, "2147483647&"},
        {-2147483648.0f, "-2147483648&"},
        {0.0f, "%"},
        // Underflow is no error; a zero keeps no sign.
        {0.0f, "-0"},
        {0.0f, "-1E-50"},
        {0.0f, "1E-46"},
        {0.0f, "1E-99999999999"},
        {0.0f, "0E99999999999"},
        {0.0f, "7E-46"},  // just below half the smallest denormal
        {std::numeric_limits<float>::denorm_min(), "7.1E-46"},
        {std::numeric_limits<float>::denorm_min(), "1E-45"},
        {0x1.16c2p-133f, "1E-40"},
        // The top of the range: only what rounds to infinity overflows.
        {FLT_MAX, "3.4028235E38"},
        {-FLT_MAX, "-3.4028235E+38"},
        {FLT_MAX, "3.40282356779733661E38"},
        {FLT_MAX, "340282356779733661999999999999999999999"},
    };
    for (const auto& c : cases) {
        const ParsedNumber parsed = ParseNumber(c.line);
        EXPECT_EQ(NumberVerdict::Accepted, parsed.verdict) << '"' << c.line << '"';
        EXPECT_EQ(Bits(c.expected), Bits(parsed.value)) << '"' << c.line << "\" gave " << parsed.value;
    }
}

TEST(ParseNumber, RejectsWhatIsNoNumber) {
    const struct {
        NumberVerdict expected;
        const char* line;
    } cases[] = {
        {NumberVerdict::NotANumber, "1,5"},
        {NumberVerdict::NotANumber, "abc"},
        {NumberVerdict::NotANumber, "90 x"},
        {NumberVerdict::NotANumber, "1+2"},
        {NumberVerdict::NotANumber, "1.2.3"},
        {NumberVerdict::NotANumber, "1E2E3"},
        {NumberVerdict::NotANumber, "++1"},
        {NumberVerdict::NotANumber, "5!!"},
        {NumberVerdict::NotANumber, "5%%"},
        {NumberVerdict::NotANumber, "&H 5A"},  // no blanks inside a pattern
        {NumberVerdict::NotANumber, "&O8"},
        {NumberVerdict::NotANumber, "&H5G"},
        {NumberVerdict::NotANumber, "&H5A %"},
        {NumberVerdict::NotANumber, "-&H5A"},
        {NumberVerdict::NotANumber, "1E39 x"},  // the line is judged before its value
        {NumberVerdict::TypeMismatch, "5.5%"},
        {NumberVerdict::TypeMismatch, "70000%"},
        {NumberVerdict::TypeMismatch, "32768%"},
        {NumberVerdict::TypeMismatch, "-32769%"},
        {NumberVerdict::TypeMismatch, "5.%"},
        {NumberVerdict::TypeMismatch, "5E0%"},
        {NumberVerdict::TypeMismatch, "2147483648&"},
        {NumberVerdict::TypeMismatch, "-2147483649&"},
        {NumberVerdict::TypeMismatch, "1.5&"},
        {NumberVerdict::TypeMismatch, "10000000000000000000000%"},
        {NumberVerdict::TypeMismatch, "5.5% x"},  // the mark is judged before the rest
        {NumberVerdict::Overflow, "1E39"},
        {NumberVerdict::Overflow, "1D400"},
        {NumberVerdict::Overflow, "-1E39"},
        {NumberVerdict::Overflow, "3.4028236E38"},
        {NumberVerdict::Overflow, "3.40282356779733662E38"},
        {NumberVerdict::Overflow, "1E99999999999"},
        {NumberVerdict::Overflow, "1000000000000000000000000000000000000000"},
        {NumberVerdict::Overflow, "&H10000"},
        {NumberVerdict::Overflow, "&O200000"},
        {NumberVerdict::Overflow, "&H10000%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<int>(c.expected), static_cast<int>(ParseNumber(c.line).verdict))
            << '"' << c.line << '"';
}

// Only 18 significant digits enter the value, so the 18th digit decides on which side of a
// halfway point a line falls, and a 19th never does, not even to break a tie.
TEST(ParseNumber, RoundsTheEighteenKeptDigitsCorrectly) {
    const struct {
        float expected;
        const char* line;
    } cases[] = {
        {16777216.0f, "16777217"},  // a tie: to the even neighbour
        {16777220.0f, "16777219"},
        {16777216.0f, "16777216.99999999"},
        {16777218.0f, "16777217.0000000001"},
        {16777216.0f, "16777217.00000000001"},
        {16777216.0f, "1677721700000000001E-11"},
        {1.0f, "1.00000005960464477"},  // 1 + 2^-24 is 1.000000059604644775390625
        {0x1.000002p+0f, "1.00000005960464478"},
        {1.0f, "1.000000059604644779"},
        {1.0f, "1.0000000596046447799999"},
    };
    for (const auto& c : cases) {
        const ParsedNumber parsed = ParseNumber(c.line);
        EXPECT_EQ(NumberVerdict::Accepted, parsed.verdict) << c.line;
        EXPECT_EQ(Bits(c.expected), Bits(parsed.value))
            << c.line << " gave " << std::hexfloat << parsed.value;
    }
}

// Halfway points between neighbouring floats across the whole range, denormals included, as
// 18 digits: the digits just below a halfway point round down, those just above it up, and an
// exact tie goes to the even neighbour. A 19th digit after them changes nothing, not even a
// tie. The exact judge must agree on every line.
TEST(ParseNumber, DecidesHalfwayPointsAcrossTheRange) {
    std::vector<std::uint32_t> lowers = {0,          1,          2,          0x7FFFFF,  0x800000,
                                         0x3F7FFFFF, 0x3F800000, 0x4B7FFFFF, 0x7F7FFFFE};
    for (std::uint32_t step = 0; step < 2000; ++step) lowers.push_back(step * 0x104A3Fu % 0x7F7FFFFFu);

    for (const std::uint32_t lower : lowers) {
        const float low = std::bit_cast<float>(lower), high = std::bit_cast<float>(lower + 1);
        const float even = lower % 2 == 0 ? low : high;
        const double midpoint = (double(low) + double(high)) / 2;  // exact in double
        char exact[200];
        std::snprintf(exact, sizeof exact, "%.150e", midpoint);  // every digit of it
        std::string digits;
        int power = 0;
        for (const char* p = exact; *p; ++p) {
            if (*p == 'e') {
                power = std::atoi(p + 1);
                break;
            }
            if (*p != '.') digits += *p;
        }
        digits.erase(digits.find_last_not_of('0') + 1);
        const bool tie = digits.size() <= 18;
        digits.resize(18, '0');
        const std::uint64_t kept = std::stoull(digits);
        const int exponent = power - 17;

        struct Line {
            float expected;
            std::uint64_t kept;
            const char* nineteenth;
        };
        std::vector<Line> lines = {{low, kept - 1, ""}, {high, kept + 1, ""}};
        if (tie) {
            lines.insert(lines.end(), {{even, kept, ""}, {even, kept, "1"}, {even, kept, "9"}});
        } else {
            lines.insert(lines.end(), {{low, kept, ""}, {low, kept, "9"}});
        }
        for (const Line& line : lines) {
            const int shift = *line.nineteenth ? 1 : 0;
            const std::string text =
                std::to_string(line.kept) + line.nineteenth + "E" + std::to_string(exponent - shift);
            for (const bool negative : {false, true}) {
                const float expected = negative && line.expected != 0 ? -line.expected : line.expected;
                const ParsedNumber parsed = ParseNumber((negative ? "-" : "") + text);
                ASSERT_EQ(NumberVerdict::Accepted, parsed.verdict) << text;
                EXPECT_EQ(Bits(expected), Bits(parsed.value))
                    << (negative ? "-" : "") << text << " gave " << std::hexfloat << parsed.value;
            }
            const exact::Rounded judged = exact::RoundExactly(line.kept, exponent);
            EXPECT_FALSE(judged.overflow) << text;
            EXPECT_EQ(Bits(line.expected), Bits(judged.value)) << text << " judged " << judged.value;
        }
    }
}

TEST(ExactRounding, JudgesTheEndsOfTheRange) {
    const struct {
        bool overflow;
        float expected;
        std::uint64_t digits;
        int exponent;
    } cases[] = {
        {false, FLT_MAX, 340282356779733661ull, 21},
        {true, 0.0f, 340282356779733662ull, 21},
        {false, 16777216.0f, 16777217ull, 0},
        {false, 16777220.0f, 16777219ull, 0},
        {false, 0.0f, 7006492321624085ull, -61},  // 2^-150 is 7.00649232162408535...E-46
        {false, std::numeric_limits<float>::denorm_min(), 7006492321624086ull, -61},
        {false, 0.0f, 1, -99999},
        {true, 0.0f, 1, 99999},
    };
    for (const auto& c : cases) {
        const exact::Rounded judged = exact::RoundExactly(c.digits, c.exponent);
        EXPECT_EQ(c.overflow, judged.overflow) << c.digits << "E" << c.exponent;
        if (!c.overflow) {
            EXPECT_EQ(Bits(c.expected), Bits(judged.value)) << c.digits << "E" << c.exponent;
        }
    }
}

}  // namespace
}  // namespace pelvorin
