#include "runtime/wave.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>
#include <tuple>

namespace pelvorin::wave_detail {
namespace {

// pi/2 in parts of at most 22 significant bits each, so that the product of each with a whole
// number of quarter turns up to 2^31 is exact; what the parts leave out is below 2^-163.
constexpr double halfPi[] = {
    0x1.921fbp+0,  0x1.5110bp-22,  0x1.1846980000000p-44, 0x1.3198ap-69,
    0x1.701b8p-92, 0x1.cd129p-115, 0x1.27044p-142,
};
constexpr double twoOverPi = 0x1.45f306dc9c883p-1;
// Adding and taking away 1.5 x 2^52 rounds a double below 2^51 to a whole number, halves to even.
constexpr double wholeShift = 0x1.8p52;

// A number as an unevaluated sum of two doubles, the second below half an ulp of the first.
struct Pair {
    double hi = 0, lo = 0;
};

// a + b as the rounded sum and its exact error.
constexpr Pair TwoSum(double a, double b) {
    const double sum = a + b;
    const double bPart = sum - a;
    return {sum, (a - (sum - bPart)) + (b - bPart)};
}

constexpr Pair Add(Pair x, double b) {
    const Pair sum = TwoSum(x.hi, b);
    return TwoSum(sum.hi, sum.lo + x.lo);
}

constexpr double Factorial(int n) {
    double product = 1;
    for (int i = 2; i <= n; ++i) product *= i;  // exact up to 18!
    return product;
}

// The Taylor coefficients (-1)^n / (2n + 1)! from x^3 to x^17 and (-1)^n / (2n)! from x^4 to x^18:
// within a quarter turn the terms left out are below 2^-62 of the result.
constexpr int sineTerms = 8, cosineTerms = 8;
constexpr double SineCoefficient(int term) {  // term 0 is x^3
    return (term % 2 == 0 ? -1.0 : 1.0) / Factorial(3 + 2 * term);
}
constexpr double CosineCoefficient(int term) {  // term 0 is x^4
    return (term % 2 == 0 ? 1.0 : -1.0) / Factorial(4 + 2 * term);
}

// sin(r) and cos(r) for |r| up to a little beyond pi/4, from r = hi + lo.
double SineNear(Pair r) {
    const double z = r.hi * r.hi;
    double p = SineCoefficient(sineTerms - 1);
    for (int term = sineTerms - 2; term >= 0; --term) p = p * z + SineCoefficient(term);
    // sin(hi + lo) = sin(hi) + lo x cos(hi), and cos(hi) is 1 - z/2 to far below lo's own size.
    const double tail = (r.lo - (0.5 * z) * r.lo) + (r.hi * z) * p;
    return r.hi + tail;
}
double CosineNear(Pair r) {
    const double z = r.hi * r.hi;
    const double halfZ = 0.5 * z;
    const double w = 1 - halfZ;
    double q = CosineCoefficient(cosineTerms - 1);
    for (int term = cosineTerms - 2; term >= 0; --term) q = q * z + CosineCoefficient(term);
    // (1 - w) - z/2 is the rounding error of w, exactly; cos(hi + lo) = cos(hi) - lo x sin(hi).
    const double tail = ((1 - w) - halfZ) + ((z * z) * q - r.hi * r.lo);
    return w + tail;
}

// The intro's arguments the allowance cannot decide, with the x87's answers.
struct PinnedWave {
    std::uint64_t hi, lo;
    bool cosine;
    std::uint32_t stored;
};
constexpr PinnedWave pinnedWaves[] = {
#include "runtime/wave_table.inc"
    {~std::uint64_t{0}, ~std::uint64_t{0}, true, 0},  // not a number: no argument's key
};

constexpr auto Key(const PinnedWave& wave) {
    return std::tuple(wave.hi, wave.lo, wave.cosine);
}
static_assert(std::is_sorted(std::begin(pinnedWaves), std::end(pinnedWaves),
                             [](const PinnedWave& a, const PinnedWave& b) { return Key(a) < Key(b); }));

}  // namespace

Estimate Evaluate(SplitArgument radians, bool cosine) {
    // The nearest whole number of quarter turns, and what is left over, to some 2^-100.
    const double turns = (radians.hi * twoOverPi + wholeShift) - wholeShift;
    Pair r = TwoSum(radians.hi, -turns * halfPi[0]);
    r = Add(r, -turns * halfPi[1]);
    r = Add(r, -turns * halfPi[2]);
    r = Add(r, radians.lo);
    for (int part = 3; part < static_cast<int>(std::size(halfPi)); ++part) r = Add(r, -turns * halfPi[part]);

    const auto quadrant = static_cast<unsigned>(static_cast<std::int64_t>(turns) & 3);
    // sin(r + q pi/2) and cos(r + q pi/2) for the quadrant q.
    const unsigned shifted = cosine ? (quadrant + 1) & 3 : quadrant;
    const double near = (shifted & 1) ? CosineNear(r) : SineNear(r);
    const double value = (shifted & 2) ? -near : near;
    // The evaluation errs by less than 2^-52 of the value plus 2^-100 (the reduction): allow
    // eight times that, the x87's own error and the rounding of the allowance's ends included.
    return {value, std::fabs(value) * 0x1p-49 + 0x1p-97};
}

std::optional<float> Decided(const Estimate& estimate) {
    const float stored = static_cast<float>(estimate.value);
    const auto bits = std::bit_cast<std::uint32_t>(stored);
    if (std::bit_cast<std::uint32_t>(static_cast<float>(estimate.value - estimate.allowance)) == bits &&
        std::bit_cast<std::uint32_t>(static_cast<float>(estimate.value + estimate.allowance)) == bits)
        return stored;
    return std::nullopt;
}

std::optional<float> Pinned(SplitArgument radians, bool cosine) {
    const PinnedWave key{std::bit_cast<std::uint64_t>(radians.hi), std::bit_cast<std::uint64_t>(radians.lo),
                         cosine, 0};
    const auto* found =
        std::lower_bound(std::begin(pinnedWaves), std::end(pinnedWaves), key,
                         [](const PinnedWave& a, const PinnedWave& b) { return Key(a) < Key(b); });
    if (found != std::end(pinnedWaves) && Key(*found) == Key(key)) return std::bit_cast<float>(found->stored);
    return std::nullopt;
}

std::optional<float> Stored(SplitArgument radians, bool cosine) {
    // sin(-0) is -0, cos(+-0) is 1.
    if (radians.hi == 0) return cosine ? 1.0f : static_cast<float>(radians.hi);
    if (const std::optional<float> decided = Decided(Evaluate(radians, cosine))) return decided;
    return Pinned(radians, cosine);
}

}  // namespace pelvorin::wave_detail
