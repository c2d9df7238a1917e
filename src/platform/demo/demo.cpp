#include "platform/demo/demo.hpp"

#include <algorithm>
#include <optional>

namespace pelvorin::replay {

DemoPlayer::DemoPlayer(Host& window, const Script& script, std::chrono::milliseconds interval, double speed)
    // A demo writes no pictures: its snap lines are passed over.
    : window_(window), feed_(script, script_, nullptr), interval_(interval), speed_(speed) {}

bool DemoPlayer::PlayerPressed() const {
    return !playerKeys_.Empty() || playerKeys_.Pending() || playerKeys_.leaving;
}

// A key line comes the script's wait after the one before it. Keys the script gives without
// idle looks or a wait before them would all come at once: they wait for the interval. Keys
// after idle looks, and keys pressed ahead, come when the script says.
std::chrono::milliseconds DemoPlayer::Quiet() const {
    using std::chrono::milliseconds;
    if (!script_.Waiting()) return milliseconds{0};
    bool afterIdle = false;
    const Command* upcoming = feed_.Upcoming(&afterIdle);
    if (!upcoming || upcoming->kind != Command::Kind::Keys || upcoming->ahead) return milliseconds{0};
    const std::optional<int> wait = feed_.WaitBeforeUpcoming();
    if (!wait && afterIdle) return milliseconds{0};
    const std::chrono::duration<double> pause =
        (wait ? std::chrono::duration<double>(*wait / 100.0) : std::chrono::duration<double>(interval_)) /
        speed_;
    const auto left = pause - (std::chrono::steady_clock::now() - lastKeys_);
    return std::max(milliseconds{0}, std::chrono::ceil<milliseconds>(left));
}

void DemoPlayer::Poll(const Frame& frame, KeyboardState& keyboard) {
    if (stopped_) return;
    window_.ShowDemo(true, keyboard.paused);
    window_.WakeWithin(Quiet());
    window_.Poll(frame, playerKeys_);
    if (PlayerPressed()) {
        // The screen stays as the demo left it: nothing the game draws from now on is shown.
        stopped_ = true;
        keyboard.Leave();
        return;
    }
    if (Quiet() > std::chrono::milliseconds{0}) return;
    const int given = feed_.KeyLinesGiven();
    script_.Poll(frame, keyboard);
    if (feed_.KeyLinesGiven() != given) lastKeys_ = std::chrono::steady_clock::now();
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
