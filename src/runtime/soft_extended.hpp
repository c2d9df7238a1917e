// Extended precision in software: a 64-bit significand, every operation rounded to nearest with
// ties to even, for machines whose own long double is something else.
#pragma once

#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>

#include "runtime/wide.hpp"

namespace pelvorin {

// A number with a 64-bit significand whose leading bit is always set (value = significand x
// 2^(exponent - 63)), a sign, and the special values zero, infinity and not-a-number. Sums,
// differences, products and quotients are exact results rounded once, as the x87 rounds them in
// its extended format. The exponent is not held to the x87's range: no step of the game comes
// near 2^16384 or 2^-16382, where the two would part.
class SoftExtended {
public:
    constexpr SoftExtended() = default;  // +0
    constexpr SoftExtended(float value) { *this = FromBinary<23, 8>(std::bit_cast<std::uint32_t>(value)); }
    constexpr SoftExtended(double value) { *this = FromBinary<52, 11>(std::bit_cast<std::uint64_t>(value)); }
    template <std::integral Integer>
    constexpr SoftExtended(Integer value) {
        const bool negative = value < 0;
        const auto magnitude =
            negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
        *this = FromWhole(negative, magnitude);
    }

    constexpr bool IsNaN() const { return kind_ == Kind::NaN; }
    constexpr bool IsInfinite() const { return kind_ == Kind::Infinite; }
    constexpr bool IsZero() const { return kind_ == Kind::Zero; }
    constexpr bool IsNegative() const { return negative_; }

    constexpr SoftExtended operator-() const {
        SoftExtended negated = *this;
        negated.negative_ = !negative_;
        return negated;
    }
    constexpr SoftExtended Magnitude() const {
        SoftExtended magnitude = *this;
        magnitude.negative_ = false;
        return magnitude;
    }

    friend constexpr SoftExtended operator+(const SoftExtended& a, const SoftExtended& b) {
        return Sum(a, b, false);
    }
    friend constexpr SoftExtended operator-(const SoftExtended& a, const SoftExtended& b) {
        return Sum(a, b, true);
    }
    friend constexpr SoftExtended operator*(const SoftExtended& a, const SoftExtended& b) {
        return Product(a, b);
    }
    friend constexpr SoftExtended operator/(const SoftExtended& a, const SoftExtended& b) {
        return Quotient(a, b);
    }
    constexpr SoftExtended& operator+=(const SoftExtended& b) { return *this = *this + b; }
    constexpr SoftExtended& operator-=(const SoftExtended& b) { return *this = *this - b; }
    constexpr SoftExtended& operator*=(const SoftExtended& b) { return *this = *this * b; }
    constexpr SoftExtended& operator/=(const SoftExtended& b) { return *this = *this / b; }

    friend constexpr bool operator==(const SoftExtended& a, const SoftExtended& b) {
        return Compare(a, b) == std::partial_ordering::equivalent;
    }
    friend constexpr std::partial_ordering operator<=>(const SoftExtended& a, const SoftExtended& b) {
        return Compare(a, b);
    }

    // To single and double precision, nearest with ties to even, through their subnormals to
    // zero and beyond their largest numbers to infinity.
    constexpr float ToFloat() const {
        return std::bit_cast<float>(static_cast<std::uint32_t>(ToBinary<23, 8>()));
    }
    constexpr double ToDouble() const { return std::bit_cast<double>(ToBinary<52, 11>()); }
    explicit constexpr operator float() const { return ToFloat(); }
    explicit constexpr operator double() const { return ToDouble(); }

    // The nearest whole number, halves to even, and the largest whole number not above; both
    // keep the sign of a zero.
    constexpr SoftExtended NearestEven() const { return Whole(true); }
    constexpr SoftExtended Floor() const { return Whole(false); }
    // A whole number of magnitude below 2^63 as an integer.
    constexpr std::int64_t WholeValue() const {
        if (kind_ != Kind::Finite || exponent_ < 0) return 0;
        const std::uint64_t magnitude = significand_ >> (63 - exponent_);
        return negative_ ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    }

    // The parts, for tests and conversions: value = significand x 2^(exponent - 63).
    constexpr std::uint64_t Significand() const { return significand_; }
    constexpr std::int32_t Exponent() const { return exponent_; }

    static constexpr SoftExtended Infinity(bool negative = false) {
        return Special(Kind::Infinite, negative);
    }
    static constexpr SoftExtended NaN() { return Special(Kind::NaN, false); }
    // A finite number from its parts; the significand must have its leading bit set.
    static constexpr SoftExtended FromParts(bool negative, std::int32_t exponent, std::uint64_t significand) {
        SoftExtended value;
        value.kind_ = Kind::Finite;
        value.negative_ = negative;
        value.exponent_ = exponent;
        value.significand_ = significand;
        return value;
    }

private:
    enum class Kind : std::uint8_t { Zero, Finite, Infinite, NaN };
    static constexpr std::uint64_t topBit = std::uint64_t{1} << 63;

    Kind kind_ = Kind::Zero;
    bool negative_ = false;
    std::int32_t exponent_ = 0;
    std::uint64_t significand_ = 0;

    static constexpr SoftExtended Special(Kind kind, bool negative) {
        SoftExtended value;
        value.kind_ = kind;
        value.negative_ = negative;
        return value;
    }
    static constexpr SoftExtended Zero(bool negative) { return Special(Kind::Zero, negative); }

    static constexpr SoftExtended FromWhole(bool negative, std::uint64_t magnitude) {
        if (magnitude == 0) return Zero(negative);
        const int lead = std::countl_zero(magnitude);
        return FromParts(negative, 63 - lead, magnitude << lead);
    }

    // An IEEE binary number of `fractionBits` and `exponentBits`, exactly.
    template <int fractionBits, int exponentBits>
    static constexpr SoftExtended FromBinary(std::uint64_t bits) {
        constexpr int bias = (1 << (exponentBits - 1)) - 1;
        constexpr std::uint64_t fractionMask = (std::uint64_t{1} << fractionBits) - 1;
        const bool negative = (bits >> (fractionBits + exponentBits)) & 1;
        const int biased = static_cast<int>((bits >> fractionBits) & ((1u << exponentBits) - 1));
        const std::uint64_t fraction = bits & fractionMask;
        if (biased == (1 << exponentBits) - 1) return fraction ? NaN() : Infinity(negative);
        if (biased == 0) {
            if (fraction == 0) return Zero(negative);
            const int lead = std::countl_zero(fraction);
            return FromParts(negative, 1 - bias - fractionBits + (63 - lead), fraction << lead);
        }
        return FromParts(negative, biased - bias, (fraction | (fractionMask + 1)) << (63 - fractionBits));
    }

    // The nearest IEEE binary number's bits, ties to even.
    template <int fractionBits, int exponentBits>
    constexpr std::uint64_t ToBinary() const {
        constexpr int bias = (1 << (exponentBits - 1)) - 1;
        constexpr std::uint64_t infinity = ((std::uint64_t{1} << exponentBits) - 1) << fractionBits;
        const std::uint64_t sign = static_cast<std::uint64_t>(negative_) << (fractionBits + exponentBits);
        switch (kind_) {
            case Kind::Zero:
                return sign;
            case Kind::Infinite:
                return sign | infinity;
            case Kind::NaN:
                return infinity | (std::uint64_t{1} << (fractionBits - 1));
            case Kind::Finite:
                break;
        }
        if (exponent_ > bias) return sign | infinity;
        // Bits dropped from the significand: more for subnormals, whose last bit is 2^(1 - bias
        // - fractionBits).
        const int minimum = 1 - bias;
        const int dropped = (63 - fractionBits) + (exponent_ < minimum ? minimum - exponent_ : 0);
        if (dropped > 64) return sign;  // below half the smallest subnormal
        const std::uint64_t kept = dropped == 64 ? 0 : significand_ >> dropped;
        const std::uint64_t rest = dropped == 64 ? significand_ : significand_ << (64 - dropped);
        const bool up = rest > topBit || (rest == topBit && (kept & 1));
        // A subnormal's bits are its significand; a normal number's add its exponent above the
        // leading bit, so that rounding up past the top carries into the exponent, to infinity at
        // the end of the range.
        const std::uint64_t biased =
            exponent_ < minimum ? 0 : static_cast<std::uint64_t>(exponent_ + bias - 1);
        return sign | ((biased << fractionBits) + kept + (up ? 1 : 0));
    }

    // (hi, lo) x 2^(exponent - 127) with the leading bit of hi set, rounded to 64 bits.
    static constexpr SoftExtended Rounded(bool negative, std::int32_t exponent, std::uint64_t hi,
                                          std::uint64_t lo) {
        if (lo > topBit || (lo == topBit && (hi & 1))) {
            if (++hi == 0) {
                hi = topBit;
                ++exponent;
            }
        }
        return FromParts(negative, exponent, hi);
    }

    static constexpr SoftExtended Sum(const SoftExtended& a, SoftExtended b, bool subtract) {
        if (subtract) b.negative_ = !b.negative_;
        if (a.kind_ == Kind::NaN || b.kind_ == Kind::NaN) return NaN();
        if (a.kind_ == Kind::Infinite || b.kind_ == Kind::Infinite) {
            if (a.kind_ == Kind::Infinite && b.kind_ == Kind::Infinite && a.negative_ != b.negative_)
                return NaN();
            return a.kind_ == Kind::Infinite ? a : b;
        }
        if (b.kind_ == Kind::Zero) return a.kind_ == Kind::Zero ? Zero(a.negative_ && b.negative_) : a;
        if (a.kind_ == Kind::Zero) return b;

        // The larger magnitude first.
        const bool swap =
            a.exponent_ < b.exponent_ || (a.exponent_ == b.exponent_ && a.significand_ < b.significand_);
        const SoftExtended& big = swap ? b : a;
        const SoftExtended& small = swap ? a : b;
        const std::int64_t gap = static_cast<std::int64_t>(big.exponent_) - small.exponent_;
        // The smaller significand aligned below the larger one in 128 bits; whatever falls off the
        // end only marks the last bit, which is enough for rounding with 63 bits to spare.
        std::uint64_t smallHi = small.significand_, smallLo = 0;
        if (gap >= 128) {
            smallHi = 0, smallLo = 1;
        } else if (gap >= 64) {
            const int shift = static_cast<int>(gap - 64);
            smallLo = shift == 0 ? smallHi : (smallHi >> shift) | ((smallHi << (64 - shift)) != 0 ? 1 : 0);
            smallHi = 0;
        } else if (gap > 0) {
            const int shift = static_cast<int>(gap);
            smallLo = smallHi << (64 - shift);
            smallHi >>= shift;
        }

        std::int32_t exponent = big.exponent_;
        std::uint64_t hi = 0, lo = 0;
        if (a.negative_ == b.negative_) {
            lo = smallLo;  // the larger one's low half is zero
            hi = big.significand_ + smallHi;
            if (hi < smallHi) {  // carried out of the top: one place down
                lo = (lo >> 1) | (lo & 1) | (hi << 63);
                hi = (hi >> 1) | topBit;
                ++exponent;
            }
        } else {
            lo = 0 - smallLo;
            hi = big.significand_ - smallHi - (smallLo != 0 ? 1 : 0);
            if (hi == 0 && lo == 0) return Zero(false);
            const int lead = hi != 0 ? std::countl_zero(hi) : 64 + std::countl_zero(lo);
            if (lead >= 64) {
                hi = lo << (lead - 64);
                lo = 0;
            } else if (lead > 0) {
                hi = (hi << lead) | (lo >> (64 - lead));
                lo <<= lead;
            }
            exponent -= lead;
        }
        return Rounded(big.negative_, exponent, hi, lo);
    }

    static constexpr SoftExtended Product(const SoftExtended& a, const SoftExtended& b) {
        const bool negative = a.negative_ != b.negative_;
        if (a.kind_ == Kind::NaN || b.kind_ == Kind::NaN) return NaN();
        if (a.kind_ == Kind::Infinite || b.kind_ == Kind::Infinite) {
            if (a.kind_ == Kind::Zero || b.kind_ == Kind::Zero) return NaN();
            return Infinity(negative);
        }
        if (a.kind_ == Kind::Zero || b.kind_ == Kind::Zero) return Zero(negative);
        wide::U128 product = wide::Multiply(a.significand_, b.significand_);
        std::int32_t exponent = a.exponent_ + b.exponent_ + 1;
        if (!(product.hi & topBit)) {
            product = {(product.hi << 1) | (product.lo >> 63), product.lo << 1};
            --exponent;
        }
        return Rounded(negative, exponent, product.hi, product.lo);
    }

    static constexpr SoftExtended Quotient(const SoftExtended& a, const SoftExtended& b) {
        const bool negative = a.negative_ != b.negative_;
        if (a.kind_ == Kind::NaN || b.kind_ == Kind::NaN) return NaN();
        if (a.kind_ == Kind::Infinite) return b.kind_ == Kind::Infinite ? NaN() : Infinity(negative);
        if (b.kind_ == Kind::Infinite) return Zero(negative);
        if (b.kind_ == Kind::Zero) return a.kind_ == Kind::Zero ? NaN() : Infinity(negative);
        if (a.kind_ == Kind::Zero) return Zero(negative);
        // A 64-bit quotient with its leading bit set, and the remainder to round it by.
        const bool larger = a.significand_ >= b.significand_;
        const wide::U128 dividend =
            larger ? wide::U128{a.significand_ >> 1, a.significand_ << 63} : wide::U128{a.significand_, 0};
        const auto [quotient, remainder] = wide::Divide(dividend, b.significand_);
        std::int32_t exponent = a.exponent_ - b.exponent_ - (larger ? 0 : 1);
        const std::uint64_t rest = b.significand_ - remainder;  // remainder above half when below this
        std::uint64_t q = quotient;
        if (remainder > rest || (remainder == rest && (q & 1))) {
            if (++q == 0) {
                q = topBit;
                ++exponent;
            }
        }
        return FromParts(negative, exponent, q);
    }

    static constexpr std::partial_ordering Compare(const SoftExtended& a, const SoftExtended& b) {
        if (a.kind_ == Kind::NaN || b.kind_ == Kind::NaN) return std::partial_ordering::unordered;
        if (a.kind_ == Kind::Zero && b.kind_ == Kind::Zero) return std::partial_ordering::equivalent;
        if (a.negative_ != b.negative_ && !(a.kind_ == Kind::Zero || b.kind_ == Kind::Zero))
            return a.negative_ ? std::partial_ordering::less : std::partial_ordering::greater;
        // Magnitudes, then the sign of the nonzero one (or the common sign) decides the order.
        const auto rank = [](const SoftExtended& v) {
            return v.kind_ == Kind::Zero ? 0 : v.kind_ == Kind::Infinite ? 2 : 1;
        };
        std::partial_ordering magnitude = std::partial_ordering::equivalent;
        if (rank(a) != rank(b)) {
            magnitude = rank(a) < rank(b) ? std::partial_ordering::less : std::partial_ordering::greater;
        } else if (rank(a) == 1) {
            if (a.exponent_ != b.exponent_)
                magnitude =
                    a.exponent_ < b.exponent_ ? std::partial_ordering::less : std::partial_ordering::greater;
            else if (a.significand_ != b.significand_)
                magnitude = a.significand_ < b.significand_ ? std::partial_ordering::less
                                                            : std::partial_ordering::greater;
        }
        const bool negative = a.kind_ == Kind::Zero ? b.negative_ : a.negative_;
        if (!negative || magnitude == std::partial_ordering::equivalent) return magnitude;
        return magnitude == std::partial_ordering::less ? std::partial_ordering::greater
                                                        : std::partial_ordering::less;
    }

    constexpr SoftExtended Whole(bool nearest) const {
        if (kind_ != Kind::Finite || exponent_ >= 63) return *this;
        if (exponent_ < 0) {
            // Below 1 in magnitude: 0, or 1 for a nearest above a half, or -1 for a floor below 0.
            const bool overHalf = exponent_ == -1 && significand_ > topBit;
            if (nearest) return overHalf ? FromWhole(negative_, 1) : Zero(negative_);
            return negative_ ? FromWhole(true, 1) : Zero(false);
        }
        const int fractionBits = 63 - exponent_;
        std::uint64_t whole = significand_ >> fractionBits;
        const std::uint64_t fraction = significand_ << (64 - fractionBits);
        if (nearest) {
            if (fraction > topBit || (fraction == topBit && (whole & 1))) ++whole;
        } else if (negative_ && fraction != 0) {
            ++whole;
        }
        return FromWhole(negative_, whole);
    }
};

}  // namespace pelvorin
