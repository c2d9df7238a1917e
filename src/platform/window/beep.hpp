// The PC speaker's beep, as every window sounds it.
#pragma once

#include <chrono>

#include "screen/machine.hpp"

namespace pelvorin {

// A sound device plays a little behind what it is given: by then the beep has surely ended.
inline constexpr std::chrono::milliseconds beepOver = beepLength + std::chrono::milliseconds(50);

}  // namespace pelvorin
