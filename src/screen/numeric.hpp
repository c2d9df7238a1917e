// The game's arithmetic: single-precision storage, extended-precision evaluation within a step.
#pragma once

#include <cmath>
#include <cstdint>
#include <source_location>

#include "screen/errors.hpp"

namespace pelvorin {

// Every step (assignment, argument, comparison) is evaluated in this type and stored as float.
using Extended = long double;

// Stores a step's result as single precision (nearest, ties to even). A result too large for
// single precision, or not a number, is the run-time error "Overflow".
inline float Store(Extended value, std::source_location where = std::source_location::current()) {
    if (std::isnan(value)) Raise(ErrorKind::Overflow, where);
    const float stored = static_cast<float>(value);
    if (std::isinf(stored)) Raise(ErrorKind::Overflow, where);
    return stored;
}

// Nearest 16-bit integer, halves to even; "Overflow" outside -32768..32767.
inline std::int16_t ToInt16(Extended value, std::source_location where = std::source_location::current()) {
    if (std::isnan(value)) Raise(ErrorKind::Overflow, where);
    const Extended nearest = std::nearbyint(value);  // default rounding mode: ties to even
    if (nearest < -32768.0L || nearest > 32767.0L) Raise(ErrorKind::Overflow, where);
    return static_cast<std::int16_t>(nearest);
}

// Nearest 32-bit integer, halves to even; "Overflow" when it does not fit.
inline std::int32_t ToInt32(Extended value, std::source_location where = std::source_location::current()) {
    if (std::isnan(value)) Raise(ErrorKind::Overflow, where);
    const Extended nearest = std::nearbyint(value);
    if (nearest < -2147483648.0L || nearest > 2147483647.0L) Raise(ErrorKind::Overflow, where);
    return static_cast<std::int32_t>(nearest);
}

// The integer part: the largest whole number not above the value; stays floating point.
inline Extended IntPart(Extended value) { return std::floor(value); }

// A quotient within a step; dividing by zero is the run-time error "Division by zero".
inline Extended Divide(Extended dividend, Extended divisor,
                       std::source_location where = std::source_location::current()) {
    if (divisor == 0) Raise(ErrorKind::DivisionByZero, where);
    return dividend / divisor;
}

// Sine and cosine take radians; beyond 2^31 in magnitude they are "Illegal function call".
inline Extended Sin(Extended radians, std::source_location where = std::source_location::current()) {
    if (!(std::fabs(radians) <= 2147483648.0L)) Raise(ErrorKind::IllegalFunctionCall, where);
    return std::sin(radians);
}
inline Extended Cos(Extended radians, std::source_location where = std::source_location::current()) {
    if (!(std::fabs(radians) <= 2147483648.0L)) Raise(ErrorKind::IllegalFunctionCall, where);
    return std::cos(radians);
}

}  // namespace pelvorin
