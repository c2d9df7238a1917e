// A slow, exact judge of decimal-to-float rounding, for checking ParseNumber from outside.
// It shares nothing with the line input's own conversion: the decimal value is held as an
// exact fraction of big integers and compared with float values and their halfway points by
// cross multiplication, so every decision is made without any rounding at all.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pelvorin::exact {

// A natural number of any size, 32 bits a limb, least significant first, no leading zero limbs.
class Natural {
public:
    explicit Natural(std::uint64_t value = 0) {
        for (; value != 0; value >>= 32) limbs_.push_back(static_cast<std::uint32_t>(value));
    }

    Natural& MultiplyBy(std::uint32_t factor) {
        std::uint64_t carry = 0;
        for (std::uint32_t& limb : limbs_) {
            const std::uint64_t product = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
        Trim();
        return *this;
    }
    Natural& MultiplyByPowerOf(std::uint32_t base, int count) {
        for (int i = 0; i < count; ++i) MultiplyBy(base);
        return *this;
    }
    Natural& ShiftLeft(int bits) {
        if (limbs_.empty() || bits <= 0) return *this;
        limbs_.insert(limbs_.begin(), static_cast<std::size_t>(bits / 32), 0u);
        if (const int rest = bits % 32; rest != 0) {
            std::uint32_t carry = 0;
            for (std::uint32_t& limb : limbs_) {
                const std::uint32_t next = limb >> (32 - rest);
                limb = (limb << rest) | carry;
                carry = next;
            }
            if (carry != 0) limbs_.push_back(carry);
        }
        return *this;
    }
    bool IsZero() const { return limbs_.empty(); }

    friend Natural operator*(const Natural& a, const Natural& b) {
        Natural product;
        product.limbs_.assign(a.limbs_.size() + b.limbs_.size(), 0u);
        for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
            std::uint64_t carry = 0;
            for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
                const std::uint64_t sum =
                    std::uint64_t{a.limbs_[i]} * b.limbs_[j] + product.limbs_[i + j] + carry;
                product.limbs_[i + j] = static_cast<std::uint32_t>(sum);
                carry = sum >> 32;
            }
            product.limbs_[i + b.limbs_.size()] = static_cast<std::uint32_t>(carry);
        }
        product.Trim();
        return product;
    }

    friend int Compare(const Natural& a, const Natural& b) {
        if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
        for (std::size_t i = a.limbs_.size(); i-- > 0;)
            if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
        return 0;
    }

private:
    void Trim() {
        while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
    }
    std::vector<std::uint32_t> limbs_;
};

// integer × 2^power
struct Dyadic {
    std::uint64_t integer;
    int power;
};

// The exact value of a non-negative float bit pattern; the pattern of infinity stands for 2^128,
// the first value that single precision cannot round to anything finite.
inline Dyadic ValueOfBits(std::uint32_t bits) {
    if (bits >= 0x7F800000u) return {1, 128};
    const std::uint32_t field = bits >> 23;
    const std::uint32_t fraction = bits & 0x7FFFFFu;
    if (field == 0) return {fraction, -149};
    return {fraction | 0x800000u, static_cast<int>(field) - 150};
}

// Halfway between two neighbouring non-negative float patterns.
inline Dyadic Midpoint(std::uint32_t lower) {
    const Dyadic a = ValueOfBits(lower), b = ValueOfBits(lower + 1);
    const int common = std::min(a.power, b.power);
    return {(a.integer << (a.power - common)) + (b.integer << (b.power - common)), common - 1};
}

// A decimal value digits × 10^exponent, held as numerator / denominator.
class DecimalValue {
public:
    DecimalValue(std::uint64_t digits, int exponent) : numerator_(digits), denominator_(1) {
        if (exponent >= 0)
            numerator_.MultiplyByPowerOf(10, exponent);
        else
            denominator_.MultiplyByPowerOf(10, -exponent);
    }
    bool IsZero() const { return numerator_.IsZero(); }
    // The sign of value − x.
    int CompareWith(const Dyadic& x) const {
        Natural left = numerator_, right = Natural(x.integer) * denominator_;
        if (x.power >= 0)
            right.ShiftLeft(x.power);
        else
            left.ShiftLeft(-x.power);
        return Compare(left, right);
    }

private:
    Natural numerator_, denominator_;
};

struct Rounded {
    bool overflow = false;
    float value = 0;  // the magnitude, when not an overflow
};

// Rounds digits × 10^exponent (digits at most 19 decimal digits) to single precision, nearest
// with halves to even; overflow when it would round to 2^128 or beyond.
inline Rounded RoundExactly(std::uint64_t digits, int exponent) {
    if (digits == 0) return {};
    int length = 0;
    for (std::uint64_t rest = digits; rest != 0; rest /= 10) ++length;
    // Far outside the float range the answer needs no arithmetic: below 10^-60 is less than
    // half of 2^-149, 10^40 is above 2^128.
    const int leadingPower = exponent + length - 1;
    if (leadingPower < -60) return {};
    if (leadingPower > 39) return {true, 0};

    const DecimalValue value(digits, exponent);
    // The largest pattern not above the value, by bisection over the ordered patterns.
    std::uint32_t low = 0, high = 0x7F800000u;
    if (value.CompareWith(ValueOfBits(high)) >= 0) return {true, 0};
    while (high - low > 1) {
        const std::uint32_t middle = low + (high - low) / 2;
        (value.CompareWith(ValueOfBits(middle)) >= 0 ? low : high) = middle;
    }
    const int side = value.CompareWith(Midpoint(low));
    const std::uint32_t chosen = side < 0 ? low : side > 0 ? low + 1 : (low % 2 == 0 ? low : low + 1);
    if (chosen >= 0x7F800000u) return {true, 0};
    return {false, std::bit_cast<float>(chosen)};
}

}  // namespace pelvorin::exact
