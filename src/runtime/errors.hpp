// Run-time errors and the break: the two ways a run of the game ends.
#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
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

    friend bool operator==(const CodeAddress&, const CodeAddress&) = default;
};

// How the run stops: the break (Ctrl+Break, Ctrl+C in the line editor, the player closing the
// window), or a run-time error with its message and the address of the failing step.
struct Stop {
    enum class Kind { Break, Error };
    Kind kind = Kind::Break;
    ErrorKind error = ErrorKind::IllegalFunctionCall;
    CodeAddress address;

    bool IsBreak() const { return kind == Kind::Break; }
    friend bool operator==(const Stop&, const Stop&) = default;
};

// A stop is a value, not an unwinding: the first one a run reaches is kept, and from then on
// every step of the game is left undone (each screen service and each wait looks first), every
// loop of the game ends, and the run comes back out to RunWithStops, which shows it. The game
// runs on one thread, so the stop it reached is kept per thread.
namespace stop_detail {
inline constinit thread_local std::optional<Stop> reached;
}  // namespace stop_detail

// Whether the run has reached a stop: a test of one flag.
inline bool Stopping() {
    return stop_detail::reached.has_value();
}
// The stop the run has reached, if any.
inline const std::optional<Stop>& StopReached() {
    return stop_detail::reached;
}
// The run's stop, taken: the run goes on as if none had been reached.
std::optional<Stop> TakeStop();

// A run-time error at `where`, unless the run has stopped already. The caller leaves its step
// undone; a function that must give a number gives 0.
void Raise(ErrorKind kind, std::source_location where = std::source_location::current());
// The break, unless the run has stopped already.
void RaiseBreak();

}  // namespace pelvorin
