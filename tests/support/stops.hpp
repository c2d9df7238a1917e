// The stop a step of the game reaches. Each step is run with no stop reached before it, and its
// stop is taken afterwards, so the next step starts afresh too.
#pragma once

#include <optional>
#include <utility>

#include "runtime/errors.hpp"

namespace pelvorin {

template <class Step>
std::optional<Stop> StopOf(Step&& step) {
    TakeStop();
    std::forward<Step>(step)();
    return TakeStop();
}

// The run-time error the step reaches; nothing for none, or for the break.
template <class Step>
std::optional<ErrorKind> ErrorOf(Step&& step) {
    const std::optional<Stop> stop = StopOf(std::forward<Step>(step));
    if (!stop || stop->IsBreak()) return std::nullopt;
    return stop->error;
}

// Whether the step reaches the break.
template <class Step>
bool BreaksAt(Step&& step) {
    const std::optional<Stop> stop = StopOf(std::forward<Step>(step));
    return stop && stop->IsBreak();
}

}  // namespace pelvorin
