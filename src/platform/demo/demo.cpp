#include "platform/demo/demo.hpp"

#include <algorithm>
#include <cstdint>

#include "platform/steady_now.hpp"

namespace pelvorin::replay {

DemoPlayer::DemoPlayer(Host& window, const Script& script, std::chrono::milliseconds interval, double speed)
    // A demo writes no pictures: its snap lines are passed over.
    : window_(window), feed_(script, script_, nullptr), pace_(feed_, script_, interval), speed_(speed) {}

bool DemoPlayer::PlayerPressed() const {
    return !playerKeys_.Empty() || playerKeys_.Pending() || playerKeys_.leaving;
}

// Each key line comes its pause (ScriptPace's, at the speed asked) after the one before it.
std::chrono::milliseconds DemoPlayer::Quiet(const Frame& frame) const {
    using std::chrono::milliseconds;
    const std::chrono::duration<double> pause =
        std::chrono::duration<double>(pace_.PauseBeforeLook(frame)) / speed_;
    const auto left = pause - (SteadyNow() - lastKeys_);
    return std::max(milliseconds{0}, std::chrono::ceil<milliseconds>(left));
}

void DemoPlayer::Poll(const Frame& frame, KeyboardState& keyboard) {
    if (stopped_) return;
    window_.ShowDemo(true, keyboard.paused);
    window_.WakeWithin(Quiet(frame));
    window_.Poll(frame, playerKeys_);
    if (PlayerPressed()) {
        // The screen stays as the demo left it: nothing the game draws from now on is shown.
        stopped_ = true;
        keyboard.Leave();
        return;
    }
    if (Quiet(frame) > std::chrono::milliseconds{0}) return;
    const std::int64_t handed = pace_.Handed();
    script_.Poll(frame, keyboard);
    if (pace_.Handed() != handed) lastKeys_ = SteadyNow();
}

void DemoPlayer::RestoreStartMode() {
    if (!stopped_ && display_) {
        // The demo is over; its last screen stays until a key.
        window_.ShowDemo(false, false);
        // The stop texts were written after the game's last look: shown now.
        Display shown = *display_;
        ++shown.version;
        window_.DemoOver();
        while (!PlayerPressed()) window_.Poll(shown.View(), playerKeys_);
    }
    window_.RestoreStartMode();
}

}  // namespace pelvorin::replay
