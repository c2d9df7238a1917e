// The game's arithmetic: single-precision storage, extended-precision evaluation within a step.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <source_location>
#include <type_traits>

#include "runtime/errors.hpp"
#include "runtime/extended.hpp"

namespace pelvorin {

// The operations the rules below need, for both kinds of extended number.
namespace numeric_detail {

inline bool IsNaN(long double value) {
    return std::isnan(value);
}
inline long double Magnitude(long double value) {
    return std::fabs(value);
}
inline float ToFloat(long double value) {
    return static_cast<float>(value);
}
inline long double Floor(long double value) {
    return std::floor(value);
}
// The nearest whole number, halves to even. Below 2^62, adding and taking away 2^63 does the
// rounding in the 64-bit significand itself, without the library's save of the whole
// floating-point state; the sign of a zero may be lost, which no integer minds.
inline long double NearestEven(long double value) {
    if (value >= 0 && value < 0x1p62L) return (value + 0x1p63L) - 0x1p63L;
    if (value < 0 && value > -0x1p62L) return (value - 0x1p63L) + 0x1p63L;
    return std::nearbyint(value);
}
inline std::int64_t WholeValue(long double whole) {
    return static_cast<std::int64_t>(whole);
}

inline bool IsNaN(const SoftExtended& value) {
    return value.IsNaN();
}
inline SoftExtended Magnitude(const SoftExtended& value) {
    return value.Magnitude();
}
inline float ToFloat(const SoftExtended& value) {
    return value.ToFloat();
}
inline SoftExtended Floor(const SoftExtended& value) {
    return value.Floor();
}
inline SoftExtended NearestEven(const SoftExtended& value) {
    return value.NearestEven();
}
inline std::int64_t WholeValue(const SoftExtended& whole) {
    return whole.WholeValue();
}

}  // namespace numeric_detail

// Each rule is written once for both kinds of extended number: the game's own type unless another
// is named (`Store<SoftExtended>(...)`), and its arguments are converted to it.

// Stores a step's result as single precision (nearest, ties to even). A result too large for
// single precision, or not a number, is the run-time error "Overflow" (and 0).
template <class Number = Extended>
float Store(const std::type_identity_t<Number>& value,
            std::source_location where = std::source_location::current()) {
    const float stored = numeric_detail::IsNaN(value) ? HUGE_VALF : numeric_detail::ToFloat(value);
    if (std::isinf(stored)) [[unlikely]] {
        Raise(ErrorKind::Overflow, where);
        return 0;
    }
    return stored;
}

namespace numeric_detail {
// The nearest whole number of an integer type, halves to even; "Overflow" (and 0) when it does
// not fit.
template <class Integer, class Number>
Integer NearestIn(const Number& value, std::source_location where) {
    if (!IsNaN(value)) {
        const Number nearest = NearestEven(value);
        if (nearest >= Number(std::numeric_limits<Integer>::min()) &&
            nearest <= Number(std::numeric_limits<Integer>::max())) [[likely]]
            return static_cast<Integer>(WholeValue(nearest));
    }
    Raise(ErrorKind::Overflow, where);
    return 0;
}
}  // namespace numeric_detail

// Nearest 16-bit integer, halves to even; "Overflow" outside -32768..32767.
template <class Number = Extended>
std::int16_t ToInt16(const std::type_identity_t<Number>& value,
                     std::source_location where = std::source_location::current()) {
    return numeric_detail::NearestIn<std::int16_t, Number>(value, where);
}

// Nearest 32-bit integer, halves to even; "Overflow" when it does not fit.
template <class Number = Extended>
std::int32_t ToInt32(const std::type_identity_t<Number>& value,
                     std::source_location where = std::source_location::current()) {
    return numeric_detail::NearestIn<std::int32_t, Number>(value, where);
}

// The integer part: the largest whole number not above the value; stays floating point.
template <class Number = Extended>
Number IntPart(const std::type_identity_t<Number>& value) {
    return numeric_detail::Floor(value);
}

// A quotient within a step; dividing by zero is the run-time error "Division by zero" (and 0).
template <class Number = Extended>
Number Divide(const std::type_identity_t<Number>& dividend, const std::type_identity_t<Number>& divisor,
              std::source_location where = std::source_location::current()) {
    if (divisor == Number{0}) [[unlikely]] {
        Raise(ErrorKind::DivisionByZero, where);
        return Number{0};
    }
    return dividend / divisor;
}

}  // namespace pelvorin
