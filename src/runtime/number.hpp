// Numbers as the console prints and reads them.
#pragma once

#include <string>
#include <string_view>

namespace pelvorin {

// The exact text PrintNumber writes: sign position, digits, one trailing blank
// (" 12 ", "-.25 ", " 1.234568E+07 "). Infinities and NaN, which the game never prints, come
// out as " INF ", "-INF " and " NAN ".
std::string FormatNumber(float value);

enum class NumberVerdict { Accepted, NotANumber, Overflow, TypeMismatch };
struct ParsedNumber {
    NumberVerdict verdict;
    float value;  // meaningful when Accepted
};

// Converts a typed line as the line input does: blanks, "&H"/"&O"/"&" patterns, decimal with
// blanks skipped inside, "D" exponents, 18 significant digits, type marks, correct rounding.
// A pattern beyond &HFFFF is an Overflow, like a decimal beyond the float range; a result of
// zero never carries a sign.
ParsedNumber ParseNumber(std::string_view line);

}  // namespace pelvorin
