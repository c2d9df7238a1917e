// When the window shows a picture: on a steady beat, so the intro runs at the speed it had on
// the VGA display, whatever the monitor's refresh.
#pragma once

#include <chrono>

#include "screen/machine.hpp"

namespace pelvorin {

// A picture a beat (picturesPerSecond).
inline constexpr std::chrono::nanoseconds pacingInterval{1'000'000'000 / picturesPerSecond};

// Times are counted from any fixed start, as a steady clock gives them.
class Pacer {
public:
    using Time = std::chrono::nanoseconds;

    // When a changed frame may be shown: at once after a quiet spell, else on the next beat.
    Time Due(Time now) const {
        return shownAny_ && now < last_ + pacingInterval ? last_ + pacingInterval : now;
    }
    // The frame due at `due` was shown at `now`. A little late keeps the beat (the waits are whole
    // milliseconds); a whole beat late starts a new one, so a slow spell is not made up in a rush.
    void Shown(Time due, Time now) {
        last_ = now - due < pacingInterval ? due : now;
        shownAny_ = true;
    }

private:
    bool shownAny_ = false;
    Time last_{};
};

// The steady clock's time, as the pacer counts it.
inline Pacer::Time SteadyClock() {
    return std::chrono::steady_clock::now().time_since_epoch();
}

// A vertical sync slower than the beat would slow the intro down: after a few presents in a
// row that each held us for most of a beat, the window stops waiting for it.
class VsyncWatch {
public:
    static constexpr int patience = 3;
    static constexpr std::chrono::nanoseconds tooLong = pacingInterval * 3 / 4;

    // True once, when the sync should be given up.
    bool Presented(std::chrono::nanoseconds took) {
        if (givenUp_) return false;
        slow_ = took > tooLong ? slow_ + 1 : 0;
        if (slow_ < patience) return false;
        givenUp_ = true;
        return true;
    }

private:
    int slow_ = 0;
    bool givenUp_ = false;
};

}  // namespace pelvorin
