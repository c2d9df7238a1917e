// The steady clock's time, as the game's hosts read it.
#pragma once

#include <chrono>
#include <ctime>

namespace pelvorin {

// What std::chrono::steady_clock::now() gives, read from the same monotonic clock, without the
// standard library's path for a clock that cannot be read: its system_error brings the C
// library's whole printf into the page for a message no monotonic clock ever needs.
inline std::chrono::steady_clock::time_point SteadyNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec)));
}

}  // namespace pelvorin
