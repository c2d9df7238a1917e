// Feeds arbitrary typed lines to ParseNumber. Every line must get a verdict; lines of the plain
// shapes below are judged a second time by a deliberately simple reading of the rules and the
// exact rounding of exact_rounding.hpp, and both judgements must agree.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/number.hpp"
#include "support/exact_rounding.hpp"

namespace {

using pelvorin::NumberVerdict;
using pelvorin::ParsedNumber;

[[noreturn]] void Fail(std::string_view line, const char* what, ParsedNumber got, ParsedNumber expected) {
    std::fprintf(stderr, "ParseNumber(\"");
    // Unprintable bytes and the quote itself are shown as hex, so the quoted line has one clear
    // end. Taking each char as unsigned keeps a byte such as 0xFF at two digits.
    for (unsigned char c : line) std::fprintf(stderr, c >= 32 && c < 127 && c != '"' ? "%c" : "\\x%02X", c);
    // %a writes the float exactly, so two values that differ only in the last bit look different.
    std::fprintf(stderr, "\"): %s: got verdict %d value %a, expected verdict %d value %a\n", what,
                 static_cast<int>(got.verdict), got.value, static_cast<int>(expected.verdict),
                 expected.value);
    std::abort();
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Moves `at` past the run of digits and returns that run, empty if there is none. The result is a
// view, so the text behind it must stay unchanged while it is used.
std::string_view Digits(std::string_view text, std::size_t& at) {
    const std::size_t start = at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    return text.substr(start, at - start);
}

// A decimal line without carriage returns: with its spaces, tabs and line feeds removed it must
// be [sign] digits [. digits] [E|D [sign] digits] [mark], every part optional.
std::optional<ParsedNumber> JudgeDecimal(std::string_view line) {
    std::string text;
    for (char c : line) {
        // nullopt here and below means that this judge has no opinion, not that the line is bad.
        if (c == '\r') return std::nullopt;
        if (c != ' ' && c != '\t' && c != '\n') text += c;
    }
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    const std::string_view integer = Digits(text, at);
    std::string_view fraction;
    bool point = false, exponentMark = false;
    if (at < text.size() && text[at] == '.') {
        point = true;
        // "5." leaves the fraction empty, but `point` still records the dot, which rules out a %
        // or & mark later.
        fraction = Digits(text, ++at);
    }
    long long written = 0;
    if (at < text.size() && std::string_view("EeDd").find(text[at]) != std::string_view::npos) {
        exponentMark = true;
        bool exponentNegative = false;
        if (++at < text.size() && (text[at] == '+' || text[at] == '-')) exponentNegative = text[at++] == '-';
        // The cap keeps a long exponent from overflowing: once at 100,000,000, further digits
        // leave it there.
        for (char c : Digits(text, at)) written = std::min(written * 10 + (c - '0'), 100'000'000LL);
        if (exponentNegative) written = -written;
    }
    char mark = 0;
    if (at < text.size() && std::string_view("!#%&").find(text[at]) != std::string_view::npos)
        mark = text[at++];
    // A line such as "&H1F" stops here, its & taken as a mark with text left over, and so goes on
    // to JudgePattern.
    if (at != text.size()) return std::nullopt;

    if (mark == '%' || mark == '&') {
        std::string_view whole = integer.substr(std::min(integer.find_first_not_of('0'), integer.size()));
        const long long limit = mark == '%' ? 32767 : 2147483647;
        // Ten digits are enough for 2147483647 and keep std::stoll from throwing on a longer run.
        bool fits = !point && !exponentMark && whole.size() <= 10;
        if (fits) {
            const long long value = whole.empty() ? 0 : std::stoll(std::string(whole));
            // The negative range reaches one further: "-32768%" fits, "32768%" does not.
            fits = value <= limit + (negative ? 1 : 0);
        }
        if (!fits) return ParsedNumber{NumberVerdict::TypeMismatch, 0};
    }

    // The value: the first 18 significant digits, the rest only as places.
    std::string digits = std::string(integer) + std::string(fraction);
    // Each fraction digit lowers the exponent by one: "12.5E3" becomes digits 125 and exponent 3 -
    // 1 = 2, which is 12500.
    long long exponent = written - static_cast<long long>(fraction.size());
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    if (digits.size() > 18) {
        // Each digit dropped counts as a factor of ten, so this must read the size before the
        // resize. Eighteen digits always fit in 64 bits.
        exponent += static_cast<long long>(digits.size() - 18);
        digits.resize(18);
    }
    // A line with no digits, even an empty one, counts as zero; std::stoull would throw on the
    // empty string.
    const std::uint64_t kept = digits.empty() ? 0 : std::stoull(digits);
    const auto rounded = pelvorin::exact::RoundExactly(kept, static_cast<int>(exponent));
    if (rounded.overflow) return ParsedNumber{NumberVerdict::Overflow, 0};
    // "-0" gives a negative zero here, which still compares equal to the plain zero expected of
    // ParseNumber.
    return ParsedNumber{NumberVerdict::Accepted, negative ? -rounded.value : rounded.value};
}

// "&H" hexadecimal or "&O" / "&" octal with an optional mark, blanks only around it.
std::optional<ParsedNumber> JudgePattern(std::string_view line) {
    std::size_t at = line.find_first_not_of(" \t\n");
    if (at == std::string_view::npos || line[at] != '&') return std::nullopt;
    ++at;
    // Octal unless an H follows, so "&17" is 15. A prefix with no digits after it gives 0.
    std::string_view allowed = "01234567";
    int radix = 8;
    if (at < line.size() && (line[at] == 'H' || line[at] == 'h')) {
        allowed = "0123456789ABCDEFabcdef";
        radix = 16;
        ++at;
    } else if (at < line.size() && (line[at] == 'O' || line[at] == 'o')) {
        ++at;
    }
    // Stops growing at 0x10000, which stands for everything beyond 16 bits: "&H12345" ends there
    // and is an overflow, while leading zeros do no harm.
    unsigned long long pattern = 0;
    for (; at < line.size() && allowed.find(line[at]) != std::string_view::npos; ++at)
        pattern = std::min(pattern * radix + std::stoi(std::string(1, line[at]), nullptr, 16), 0x10000ULL);
    if (at < line.size() && std::string_view("!#%&").find(line[at]) != std::string_view::npos) ++at;
    if (line.find_first_not_of(" \t\n", at) != std::string_view::npos) return std::nullopt;
    if (pattern > 0xFFFF) return ParsedNumber{NumberVerdict::Overflow, 0};
    // The 16 bits are read as a signed integer: "&H7FFF" is 32767, "&H8000" is -32768 and "&HFFFF"
    // is -1.
    return ParsedNumber{NumberVerdict::Accepted, static_cast<float>(static_cast<std::int16_t>(pattern))};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const ParsedNumber got = pelvorin::ParseNumber(line);
    switch (got.verdict) {
        case NumberVerdict::Accepted:
        case NumberVerdict::NotANumber:
        case NumberVerdict::Overflow:
        case NumberVerdict::TypeMismatch:
            break;
        default:
            Fail(line, "no such verdict", got, got);
    }
    if (got.verdict == NumberVerdict::Accepted) {
        if (!std::isfinite(got.value)) Fail(line, "accepted a value that is not finite", got, got);
        // Needs its own test, since the comparison with the expected value takes -0 and 0 as
        // equal.
        if (got.value == 0 && std::signbit(got.value)) Fail(line, "a zero with a sign", got, got);
        // Whatever the game prints must read back as a number.
        const ParsedNumber again = pelvorin::ParseNumber(pelvorin::FormatNumber(got.value));
        // Only the verdict counts here; the value read back is not compared with the first one.
        if (again.verdict != NumberVerdict::Accepted)
            Fail(line, "its printed form does not read back", again, got);
    }

    std::optional<ParsedNumber> expected = JudgeDecimal(line);
    if (!expected) expected = JudgePattern(line);
    // Values are compared exactly, but only for accepted lines, as the judges put a mere 0 beside
    // other verdicts. A line that neither judge knows has passed once the checks above hold.
    if (expected && (got.verdict != expected->verdict ||
                     (got.verdict == NumberVerdict::Accepted && got.value != expected->value)))
        Fail(line, "disagrees with the exact judgement", got, *expected);
    return 0;
}
