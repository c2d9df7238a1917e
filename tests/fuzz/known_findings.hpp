// Faults the fuzz targets have found and that are being fixed: a target passes over such an
// input (saying so once, on standard error) so that a long run can look for others. With
// PELVORIN_FUZZ_STRICT set in the environment they fail like any other finding.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace pelvorin::fuzz {

// True when the known fault `what` is to be passed over.
inline bool PassOverKnown(const char* what) {
    static const bool strict = std::getenv("PELVORIN_FUZZ_STRICT") != nullptr;
    if (strict) return false;
    static std::set<std::string> said;
    if (said.insert(what).second) std::fprintf(stderr, "known fault passed over: %s\n", what);
    return true;
}

}  // namespace pelvorin::fuzz
