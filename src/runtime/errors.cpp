/*
 * Records why the program stopped as a stored value, not as a C++ exception. Raise and RaiseBreak
 * return to their caller, which goes on running; TakeStop later hands the stop over and empties
 * the slot for the next one.
 */
#include "runtime/errors.hpp"

#include <utility>

namespace pelvorin {

const char* ErrorMessage(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::IllegalFunctionCall:
            return "Illegal function call";
        case ErrorKind::Overflow:
            return "Overflow";
        case ErrorKind::DivisionByZero:
            return "Division by zero";
        case ErrorKind::SubscriptOutOfRange:
            return "Subscript out of range";
        case ErrorKind::OutOfMemory:
            return "Out of memory";
    }
    return "Internal error";
}

CodeAddress CodeAddress::Of(const std::source_location& where) {
    // The segment names the source file (a short FNV-1a hash of its base name), the offset the line.
    const char* name = where.file_name();
    // Directories are dropped, so the segment does not depend on the build path; files sharing a
    // base name share a segment.
    for (const char* p = name; *p; ++p)
        if (*p == '/') name = p + 1;
    std::uint32_t hash = 2166136261u;
    for (const char* p = name; *p; ++p) hash = (hash ^ static_cast<unsigned char>(*p)) * 16777619u;
    // Both halves of the hash count towards the 16 bits kept; a line number past 65535 wraps.
    return {static_cast<std::uint16_t>(hash ^ (hash >> 16)), static_cast<std::uint16_t>(where.line())};
}

std::string CodeAddress::Text() const {
    constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint16_t part : {segment, offset}) {
        if (!text.empty()) text += ':';
        for (int shift = 12; shift >= 0; shift -= 4) text += digits[(part >> shift) & 15];
    }
    return text;
}

std::optional<Stop> TakeStop() {
    return std::exchange(stop_detail::reached, std::nullopt);
}

namespace {
void Reach(const Stop& stop) {
    // The first stop wins: later ones are dropped until TakeStop empties the slot.
    if (!stop_detail::reached) stop_detail::reached = stop;
}
}  // namespace

void Raise(ErrorKind kind, std::source_location where) {
    Reach({.kind = Stop::Kind::Error, .error = kind, .address = CodeAddress::Of(where)});
}

void RaiseBreak() {
    Reach(Stop{});
}

}  // namespace pelvorin
