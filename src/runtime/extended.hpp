// The game's own extended type: the x87's where the processor has it, the software one elsewhere.
#pragma once

#include <cfloat>

#include "runtime/soft_extended.hpp"

// The processor's own extended format where it has the x87's (64-bit significand, nearest with
// ties to even): the same numbers as the software type, and faster. Everywhere else, and in a
// build configured with PELVORIN_SOFT_EXTENDED, the software type.
#if LDBL_MANT_DIG == 64 && (defined(__x86_64__) || defined(__i386__)) && !defined(PELVORIN_SOFT_EXTENDED)
#define PELVORIN_NATIVE_EXTENDED 1
#endif

namespace pelvorin {

// Every step (assignment, argument, comparison) is evaluated in this type and stored as float.
#ifdef PELVORIN_NATIVE_EXTENDED
using Extended = long double;
#else
using Extended = SoftExtended;
#endif

}  // namespace pelvorin
