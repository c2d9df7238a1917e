// The stops: the break stop, the error stop and the common end every run of the game ends with.
#pragma once

#include <functional>

namespace pelvorin {

struct Console;

// The break stop: the waiting keys are dropped and the run stops (the caller leaves its step
// undone); RunWithStops shows it.
void BreakStop(Console& console);

// Runs the program and every way it ends: the break stop, the error stop and the common end.
// The program comes back once the run has reached its stop (the game never comes back otherwise).
// Returns the process's exit status, 0 after every stop.
int RunWithStops(Console& console, const std::function<void(Console&)>& program);

}  // namespace pelvorin
