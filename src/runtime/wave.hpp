// Sine and cosine, stored as single precision: the same single on every machine.
#pragma once

#include <cmath>
#include <optional>
#include <source_location>
#include <type_traits>

#include "runtime/errors.hpp"
#include "runtime/numeric.hpp"

namespace pelvorin {

namespace wave_detail {

// An extended argument as two doubles whose sum is exactly it: the nearest double and the rest.
struct SplitArgument {
    double hi = 0, lo = 0;
};
inline SplitArgument Split(long double radians) {
    const double hi = static_cast<double>(radians);
    return {hi, static_cast<double>(radians - hi)};
}
inline SplitArgument Split(const SoftExtended& radians) {
    const double hi = radians.ToDouble();
    return {hi, (radians - SoftExtended{hi}).ToDouble()};
}

// The wave in double precision from the split argument, and a bound on its distance from the
// true value. Only the four operations of IEEE double arithmetic go into it, in a fixed order,
// so it is the same double on every machine.
struct Estimate {
    double value = 0, allowance = 0;
};
Estimate Evaluate(SplitArgument radians, bool cosine);

// The stored single that every number within the allowance rounds to, if they all round to one.
std::optional<float> Decided(const Estimate& estimate);

// The stored single for the few arguments of the intro where the allowance spans a rounding
// boundary, worked out once from the x87's own functions (tools/wavetable).
std::optional<float> Pinned(SplitArgument radians, bool cosine);

std::optional<float> Stored(SplitArgument radians, bool cosine);

}  // namespace wave_detail

// sin(radians) and cos(radians) stored as single precision; beyond 2^31 in magnitude, or not a
// number, they are "Illegal function call" (and 0). For every argument the intro computes the stored
// single is the x87's extended function rounded to single; other arguments whose rounding the
// double evaluation cannot decide take the x87's answer where there is an x87, and the nearest
// single of the double evaluation elsewhere.
template <class Number = Extended>
float StoreWave(const std::type_identity_t<Number>& radians, bool cosine,
                std::source_location where = std::source_location::current()) {
    if (numeric_detail::IsNaN(radians) || numeric_detail::Magnitude(radians) > Number{2147483648.0}) {
        Raise(ErrorKind::IllegalFunctionCall, where);
        return 0;
    }
    const wave_detail::SplitArgument split = wave_detail::Split(radians);
    if (const std::optional<float> stored = wave_detail::Stored(split, cosine)) return *stored;
    if constexpr (std::is_same_v<Number, long double> && LDBL_MANT_DIG == 64)
        return Store<long double>(cosine ? std::cos(radians) : std::sin(radians), where);
    return static_cast<float>(wave_detail::Evaluate(split, cosine).value);
}

template <class Number = Extended>
float StoreSin(const std::type_identity_t<Number>& radians,
               std::source_location where = std::source_location::current()) {
    return StoreWave<Number>(radians, false, where);
}
template <class Number = Extended>
float StoreCos(const std::type_identity_t<Number>& radians,
               std::source_location where = std::source_location::current()) {
    return StoreWave<Number>(radians, true, where);
}

}  // namespace pelvorin
