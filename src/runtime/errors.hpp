// Run-time errors and the break: the two ways a run of the game ends.
#pragma once

#include <cstdint>
#include <source_location>
#include <stdexcept>
#include <string>

namespace pelvorin {

enum class ErrorKind { IllegalFunctionCall, Overflow, DivisionByZero, SubscriptOutOfRange, OutOfMemory };

// The message the error stop reports, e.g. "Illegal function call".
const char* ErrorMessage(ErrorKind kind);

// Where a failing step lives, shown as "SSSS:OOOO" in the error report.
struct CodeAddress {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
    static CodeAddress Of(const std::source_location& where);
    std::string Text() const;  // four capital hex digits, ":", four more
};

// A run-time error: unwinds to the entry point, which runs the error stop.
class RuntimeError : public std::runtime_error {
public:
    RuntimeError(ErrorKind kind, CodeAddress address);
    ErrorKind Kind() const { return kind_; }
    CodeAddress Address() const { return address_; }

private:
    ErrorKind kind_;
    CodeAddress address_;
};

// Ctrl+Break, Ctrl+C in the line editor, or the player closing the window: unwinds to the
// entry point, which runs the break stop.
struct BreakSignal {};

[[noreturn]] void Raise(ErrorKind kind, std::source_location where = std::source_location::current());

}  // namespace pelvorin
