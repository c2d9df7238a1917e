// The stops: the break stop, the error stop and the common end every run of the game ends with.
#pragma once

#include <functional>

namespace pelvorin {

struct Console;

// The break stop; does not return (unwinds to the entry point as BreakSignal).
[[noreturn]] void BreakStop(Console& console);

// Runs the program and every way it ends: the break stop, the error stop and the common end.
// Returns the process's exit status, 0 after every stop.
int RunWithStops(Console& console, const std::function<void(Console&)>& program);

}  // namespace pelvorin
