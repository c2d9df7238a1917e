// The PC speaker's beep, as every window sounds it.
#pragma once

#include <chrono>

namespace pelvorin {

// 800 Hz for a quarter of a second.
inline constexpr int beepFrequency = 800;
inline constexpr std::chrono::milliseconds beepLength{250};
// A sound device plays a little behind what it is given: by then the beep has surely ended.
inline constexpr std::chrono::milliseconds beepOver = beepLength + std::chrono::milliseconds(50);

}  // namespace pelvorin
