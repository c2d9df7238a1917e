// Products and quotients wider than 64 bits, on machines with and without 128-bit integers.
#pragma once

#include <bit>
#include <cstdint>

namespace pelvorin::wide {

// An unsigned 128-bit number as two halves.
struct U128 {
    std::uint64_t hi = 0, lo = 0;
};

// The full product a x b.
constexpr U128 Multiply(std::uint64_t a, std::uint64_t b) {
#ifdef __SIZEOF_INT128__
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
    const std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32;
    const std::uint64_t b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
    const std::uint64_t low = a0 * b0;
    const std::uint64_t cross1 = a1 * b0 + (low >> 32);
    const std::uint64_t cross2 = a0 * b1 + (cross1 & 0xFFFFFFFFu);
    return {a1 * b1 + (cross1 >> 32) + (cross2 >> 32), (cross2 << 32) | (low & 0xFFFFFFFFu)};
#endif
}

struct QuotientRemainder {
    std::uint64_t quotient = 0, remainder = 0;
};

// n / d for a divisor above n.hi, so that the quotient fits in 64 bits.
constexpr QuotientRemainder Divide(U128 n, std::uint64_t d) {
#ifdef __SIZEOF_INT128__
    const unsigned __int128 dividend = (static_cast<unsigned __int128>(n.hi) << 64) | n.lo;
    return {static_cast<std::uint64_t>(dividend / d), static_cast<std::uint64_t>(dividend % d)};
#else
    // Long division in two 32-bit digits, with the divisor normalised so that each trial digit
    // is at most two too large.
    constexpr std::uint64_t base = std::uint64_t{1} << 32;
    const int shift = std::countl_zero(d);
    const std::uint64_t v = d << shift;
    const std::uint64_t v1 = v >> 32, v0 = v & 0xFFFFFFFFu;
    const std::uint64_t u32 = shift == 0 ? n.hi : (n.hi << shift) | (n.lo >> (64 - shift));
    const std::uint64_t u10 = n.lo << shift;
    const std::uint64_t u1 = u10 >> 32, u0 = u10 & 0xFFFFFFFFu;

    std::uint64_t q1 = u32 / v1, rest = u32 - q1 * v1;
    while (q1 >= base || q1 * v0 > base * rest + u1) {
        --q1;
        rest += v1;
        if (rest >= base) break;
    }
    const std::uint64_t u21 = u32 * base + u1 - q1 * v;  // below v: fits, the wrap-around cancels
    std::uint64_t q0 = u21 / v1;
    rest = u21 - q0 * v1;
    while (q0 >= base || q0 * v0 > base * rest + u0) {
        --q0;
        rest += v1;
        if (rest >= base) break;
    }
    return {q1 * base + q0, (u21 * base + u0 - q0 * v) >> shift};
#endif
}

// 2 x r x d / span truncated towards zero, for |r| < |span| and |r|, |d| below 2^62, whose
// product can pass 64 bits although the quotient does not.
constexpr std::int64_t TwiceProductOver(std::int64_t r, std::int64_t d, std::int64_t span) {
    const auto magnitude = [](std::int64_t v) {
        return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    };
    const U128 product = Multiply(magnitude(r), magnitude(d));
    const U128 twice{(product.hi << 1) | (product.lo >> 63), product.lo << 1};
    const std::uint64_t quotient = Divide(twice, magnitude(span)).quotient;
    const bool negative = ((r < 0) != (d < 0)) != (span < 0);
    return negative ? -static_cast<std::int64_t>(quotient) : static_cast<std::int64_t>(quotient);
}

}  // namespace pelvorin::wide
