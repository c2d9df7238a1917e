#include "runtime/number.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace pelvorin {
namespace {

// ---- Printing ----

// The exact decimal digits of a finite, non-zero magnitude, most significant first, and the
// power of ten of the last one. A float is m × 2^k with m < 2^24, so repeated doubling or
// halving (as × 5 and one place down) of m's digits gives every digit without rounding.
struct ExactDigits {
    std::vector<std::uint8_t> digits;
    int lastPower = 0;
};

ExactDigits ExpandExactly(float magnitude) {
    int binaryExponent = 0;
    const float fraction = std::frexp(magnitude, &binaryExponent);  // magnitude = fraction × 2^exp
    auto mantissa = static_cast<std::uint32_t>(std::ldexp(fraction, 24));
    binaryExponent -= 24;

    std::vector<std::uint8_t> little;  // least significant digit first
    for (; mantissa != 0; mantissa /= 10) little.push_back(static_cast<std::uint8_t>(mantissa % 10));

    const unsigned factor = binaryExponent >= 0 ? 2 : 5;
    const int steps = binaryExponent >= 0 ? binaryExponent : -binaryExponent;
    for (int step = 0; step < steps; ++step) {
        unsigned carry = 0;
        for (std::uint8_t& digit : little) {
            const unsigned product = digit * factor + carry;
            digit = static_cast<std::uint8_t>(product % 10);
            carry = product / 10;
        }
        for (; carry != 0; carry /= 10) little.push_back(static_cast<std::uint8_t>(carry % 10));
    }

    ExactDigits exact;
    exact.digits.assign(little.rbegin(), little.rend());
    exact.lastPower = binaryExponent >= 0 ? 0 : binaryExponent;
    return exact;
}

// ---- Reading ----

constexpr int maxSignificantDigits = 18;
// Far beyond any float, yet small enough that sums of a few of them cannot overflow an int.
constexpr int exponentCeiling = 1'000'000;
int Saturated(int value) {
    return std::clamp(value, -exponentCeiling, exponentCeiling);
}

bool IsOuterBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}
bool IsInnerBlank(char c) {
    return IsOuterBlank(c) || c == '\r';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

class Scanner {
public:
    explicit Scanner(std::string_view line) : line_(line) {}

    bool AtEnd() const { return position_ >= line_.size(); }
    char Peek() const { return AtEnd() ? '\0' : line_[position_]; }
    void Advance() { ++position_; }
    void SkipOuterBlanks() {
        while (!AtEnd() && IsOuterBlank(Peek())) Advance();
    }
    // Inside a decimal number the blanks between its characters do not count.
    char PeekInner() {
        while (!AtEnd() && IsInnerBlank(Peek())) Advance();
        return Peek();
    }

private:
    std::string_view line_;
    std::size_t position_ = 0;
};

// The number before its type mark: the value (or its overflow) and what the marks need to know.
struct Reading {
    bool overflow = false;
    float value = 0;
    bool wholeWithoutPointOrExponent = false;
    bool fitsInt16 = false;
    bool fitsInt32 = false;
};

// "&H" hexadecimal, "&O" or a plain "&" octal. The digits form a 16-bit pattern; a value beyond
// FFFF has no pattern and is an overflow.
Reading ReadAmpersandNumber(Scanner& scanner) {
    scanner.Advance();  // the "&"
    int radix = 8;
    const char letter = scanner.Peek();
    if (letter == 'H' || letter == 'h') {
        radix = 16;
        scanner.Advance();
    } else if (letter == 'O' || letter == 'o') {
        scanner.Advance();
    }
    std::uint32_t pattern = 0;
    bool tooLarge = false;
    for (;;) {
        const int digit = HexDigitValue(scanner.Peek());
        if (digit < 0 || digit >= radix) break;
        scanner.Advance();
        pattern = pattern * radix + digit;
        if (pattern > 0xFFFF) {
            tooLarge = true;
            pattern = 0xFFFF;  // keeps the loop from overflowing over a long line of digits
        }
    }
    Reading reading;
    reading.overflow = tooLarge;
    const int signedPattern = static_cast<int>(pattern);
    reading.value = static_cast<float>(signedPattern >= 0x8000 ? signedPattern - 0x10000 : signedPattern);
    // Every mark may follow a pattern; one beyond FFFF is reported as the overflow it is.
    reading.wholeWithoutPointOrExponent = reading.fitsInt16 = reading.fitsInt32 = true;
    return reading;
}

// A whole number of up to 320 bits, least significant word first: the kept digits times the
// largest power of ten, or of two, that rounding them to single precision needs.
using Wide320 = std::array<std::uint32_t, 10>;

// x × factor + addend, which never needs more words than there are.
void MultiplyAdd(Wide320& x, std::uint32_t factor, std::uint32_t addend = 0) {
    std::uint64_t carry = addend;
    for (std::uint32_t& word : x) {
        carry += std::uint64_t{word} * factor;
        word = static_cast<std::uint32_t>(carry);
        carry >>= 32;
    }
}

Wide320 ShiftedLeft(const Wide320& x, int bits) {
    Wide320 shifted{};
    const int words = bits / 32, rest = bits % 32;
    for (int i = static_cast<int>(x.size()) - 1; i >= words; --i) {
        std::uint64_t part = std::uint64_t{x[i - words]} << rest;
        if (rest != 0 && i > words) part |= x[i - words - 1] >> (32 - rest);
        shifted[i] = static_cast<std::uint32_t>(part);
    }
    return shifted;
}

int Compare(const Wide320& a, const Wide320& b) {
    for (int i = static_cast<int>(a.size()) - 1; i >= 0; --i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

void Subtract(Wide320& a, const Wide320& b) {  // a >= b
    std::uint32_t borrow = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::uint64_t difference = std::uint64_t{a[i]} - b[i] - borrow;
        a[i] = static_cast<std::uint32_t>(difference);
        borrow = static_cast<std::uint32_t>(difference >> 63);
    }
}

int BitLength(const Wide320& x) {
    for (int i = static_cast<int>(x.size()) - 1; i >= 0; --i)
        if (x[i] != 0) return 32 * i + std::bit_width(x[i]);
    return 0;
}

// The kept digits times 10^exponent (its leading power of ten in [-46, 38]), rounded once to
// single precision: to the nearest, halves to even, below the smallest normal float in its
// steps of 2^-149. Zero where it rounds to zero, an infinity where it rounds beyond the largest
// float. Exact whole-number arithmetic, the same on every machine.
float NearestFloat(const std::string& digits, int exponent, bool negative) {
    Wide320 numerator{}, denominator{1};
    for (const char digit : digits) MultiplyAdd(numerator, 10, static_cast<std::uint32_t>(digit - '0'));
    for (int i = 0; i < exponent; ++i) MultiplyAdd(numerator, 10);
    for (int i = 0; i < -exponent; ++i) MultiplyAdd(denominator, 10);
    // The power of two of the leading bit: numerator / denominator is in [2^lead, 2^(lead + 1)).
    int lead = BitLength(numerator) - BitLength(denominator);
    if (lead >= 0 ? Compare(numerator, ShiftedLeft(denominator, lead)) < 0
                  : Compare(ShiftedLeft(numerator, -lead), denominator) < 0)
        --lead;
    // Its 24 bits, in steps of 2^step; the quotient's bits one at a time, then the rest rounds.
    int step = std::max(lead - 23, -149);
    if (step < 0)
        numerator = ShiftedLeft(numerator, -step);
    else
        denominator = ShiftedLeft(denominator, step);
    std::uint32_t mantissa = 0;
    for (int bit = 23; bit >= 0; --bit) {
        const Wide320 part = ShiftedLeft(denominator, bit);
        if (Compare(numerator, part) >= 0) {
            Subtract(numerator, part);
            mantissa |= std::uint32_t{1} << bit;
        }
    }
    const int half = Compare(ShiftedLeft(numerator, 1), denominator);
    if (half > 0 || (half == 0 && (mantissa & 1) != 0)) ++mantissa;
    if (mantissa == std::uint32_t{1} << 24) {
        mantissa >>= 1;
        ++step;
    }
    std::uint32_t bits = mantissa;  // below 2^23: a subnormal's, or zero
    if (mantissa >= std::uint32_t{1} << 23)
        bits =
            step > 104 ? 0x7F800000u : static_cast<std::uint32_t>(step + 150) << 23 | (mantissa & 0x7FFFFFu);
    return std::bit_cast<float>(negative ? bits | 0x80000000u : bits);
}

Reading RoundDecimal(const std::string& digits, int exponent, bool negative) {
    Reading reading;
    if (digits.empty()) return reading;  // no significant digit: zero, whatever the exponent
    const int leadingPower = exponent + static_cast<int>(digits.size()) - 1;
    // Short cuts for exponents NearestFloat need not see: 1E39 is already above the largest
    // float, and anything below 1E-46 is less than half the smallest one.
    if (leadingPower > 38) {
        reading.overflow = true;
        return reading;
    }
    if (leadingPower < -46) return reading;
    const float value = NearestFloat(digits, exponent, negative);
    if (std::isinf(value)) {
        reading.overflow = true;
        return reading;
    }
    reading.value = value == 0 ? 0.0f : value;  // an underflow to zero keeps no sign
    return reading;
}

// Sign, digits with at most one point, and an exponent with "E" or "D"; blanks between any of
// them are skipped. An exponent may follow even when no digit came before it; its value is
// then zero.
Reading ReadDecimalNumber(Scanner& scanner) {
    bool negative = false;
    if (const char sign = scanner.PeekInner(); sign == '+' || sign == '-') {
        negative = sign == '-';
        scanner.Advance();
    }

    std::string kept;       // the significant digits that enter the value
    int digitExponent = 0;  // power of ten of the last kept digit
    bool sawPoint = false;
    bool sawExponent = false;
    for (;;) {
        const char c = scanner.PeekInner();
        if (c == '.' && !sawPoint) {
            sawPoint = true;
        } else if (IsDigit(c)) {
            // Zeros before the first significant digit only place the point; integer digits
            // past the 18th still count for the magnitude, fraction digits past it for nothing.
            const bool significant = c != '0' || !kept.empty();
            const bool keep = significant && kept.size() < maxSignificantDigits;
            if (keep) kept.push_back(c);
            if (sawPoint && (keep || !significant)) digitExponent = Saturated(digitExponent - 1);
            if (!sawPoint && significant && !keep) digitExponent = Saturated(digitExponent + 1);
        } else {
            break;
        }
        scanner.Advance();
    }

    int written = 0;
    if (const char mark = scanner.PeekInner(); mark == 'E' || mark == 'e' || mark == 'D' || mark == 'd') {
        sawExponent = true;
        scanner.Advance();
        bool exponentNegative = false;
        if (const char sign = scanner.PeekInner(); sign == '+' || sign == '-') {
            exponentNegative = sign == '-';
            scanner.Advance();
        }
        while (IsDigit(scanner.PeekInner())) {
            written = Saturated(written * 10 + (scanner.Peek() - '0'));
            scanner.Advance();
        }
        if (exponentNegative) written = -written;
    }
    scanner.PeekInner();  // blanks before a type mark do not count either

    Reading reading = RoundDecimal(kept, digitExponent + written, negative);
    reading.wholeWithoutPointOrExponent = !sawPoint && !sawExponent;
    if (reading.wholeWithoutPointOrExponent) {
        // Without point or exponent the kept digits are the whole integer unless there were
        // more than 18, and then it is far outside 32 bits anyway.
        std::int64_t whole = 0;
        const bool exact = digitExponent == 0;
        for (char digit : kept) whole = whole * 10 + (digit - '0');
        if (negative) whole = -whole;
        reading.fitsInt16 = exact && whole >= -32768 && whole <= 32767;
        reading.fitsInt32 = exact && whole >= INT32_MIN && whole <= INT32_MAX;
    }
    return reading;
}

}  // namespace

std::string FormatNumber(float value) {
    std::string text = std::signbit(value) && value != 0 ? "-" : " ";
    if (std::isnan(value)) return text + "NAN ";
    if (std::isinf(value)) return text + "INF ";
    if (value == 0) return " 0 ";

    ExactDigits exact = ExpandExactly(std::fabs(value));
    std::vector<std::uint8_t>& digits = exact.digits;
    int power = exact.lastPower;  // of the last digit in `digits`
    if (digits.size() > 7) {
        // Rounds on the exact 8th digit alone: up at 5, whatever follows.
        const bool roundUp = digits[7] >= 5;
        power += static_cast<int>(digits.size()) - 7;
        digits.resize(7);
        if (roundUp) {
            std::size_t i = digits.size();
            while (i > 0 && digits[i - 1] == 9) digits[--i] = 0;
            if (i == 0)
                digits.insert(digits.begin(), 1);
            else
                ++digits[i - 1];
        }
    }
    while (digits.size() > 1 && digits.back() == 0) {
        digits.pop_back();
        ++power;
    }

    const int n = static_cast<int>(digits.size());
    const int integerDigits = n + power;
    auto digitChar = [&](int i) { return static_cast<char>('0' + digits[i]); };
    if (std::abs(power) <= 7 && integerDigits <= 7) {
        if (integerDigits <= 0) {
            text += '.';
            text.append(-integerDigits, '0');
            for (int i = 0; i < n; ++i) text += digitChar(i);
        } else {
            for (int i = 0; i < std::min(n, integerDigits); ++i) text += digitChar(i);
            if (power > 0) text.append(power, '0');
            if (integerDigits < n) {
                text += '.';
                for (int i = integerDigits; i < n; ++i) text += digitChar(i);
            }
        }
    } else {
        text += digitChar(0);
        if (n > 1) {
            text += '.';
            for (int i = 1; i < n; ++i) text += digitChar(i);
        }
        const int exponent = power + n - 1;
        text += 'E';
        text += exponent < 0 ? '-' : '+';
        const int magnitude = std::abs(exponent);
        if (magnitude < 10) text += '0';
        text += std::to_string(magnitude);
    }
    text += ' ';
    return text;
}

ParsedNumber ParseNumber(std::string_view line) {
    Scanner scanner(line);
    scanner.SkipOuterBlanks();
    const bool ampersand = scanner.Peek() == '&';
    const Reading reading = ampersand ? ReadAmpersandNumber(scanner) : ReadDecimalNumber(scanner);

    // After "&H5A" a mark has to follow at once; after a decimal number the blanks before it
    // have already been passed.
    switch (scanner.Peek()) {
        case '!':
        case '#':
            scanner.Advance();
            break;
        case '%':
            if (!reading.wholeWithoutPointOrExponent || !reading.fitsInt16)
                return {NumberVerdict::TypeMismatch, 0};
            scanner.Advance();
            break;
        case '&':
            if (!reading.wholeWithoutPointOrExponent || !reading.fitsInt32)
                return {NumberVerdict::TypeMismatch, 0};
            scanner.Advance();
            break;
        default:
            break;
    }

    scanner.SkipOuterBlanks();
    if (!scanner.AtEnd()) return {NumberVerdict::NotANumber, 0};
    if (reading.overflow) return {NumberVerdict::Overflow, 0};
    return {NumberVerdict::Accepted, reading.value};
}

}  // namespace pelvorin
