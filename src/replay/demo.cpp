#include "replay/demo.hpp"

namespace pelvorin::replay {

DemoPlayer::DemoPlayer(Device& window, const Script& script, const Display& display,
                       std::chrono::milliseconds interval)
    // A demo writes no pictures: its snap lines are passed over.
    : window_(window), feed_(script, script_, nullptr), display_(display), interval_(interval) {}

bool DemoPlayer::PlayerPressed() const {
    return !playerKeys_.Empty() || playerKeys_.Pending() || playerKeys_.leaving;
}

// Keys the script gives without idle looks before them would all come at once: they wait for
// the interval. Keys after idle looks, and keys pressed ahead, come when the script says.
bool DemoPlayer::TooSoonForKeys() const {
    if (!script_.Waiting()) return false;
    bool afterIdle = false;
    const Command* upcoming = feed_.Upcoming(&afterIdle);
    if (!upcoming || upcoming->kind != Command::Kind::Keys || upcoming->ahead || afterIdle) return false;
    return std::chrono::steady_clock::now() - lastKeys_ < interval_;
}

void DemoPlayer::Poll(const Frame& frame, KeyboardState& keyboard) {
    if (stopped_) return;
    window_.Poll(frame, playerKeys_);
    if (PlayerPressed()) {
        // The screen stays as the demo left it: nothing the game draws from now on is shown.
        stopped_ = true;
        keyboard.Leave();
        return;
    }
    if (TooSoonForKeys()) return;
    const int given = feed_.KeyLinesGiven();
    script_.Poll(frame, keyboard);
    if (feed_.KeyLinesGiven() != given) lastKeys_ = std::chrono::steady_clock::now();
}

void DemoPlayer::RestoreStartMode() {
    if (!stopped_) {
        // The stop texts were written after the game's last look: shown now.
        Display shown = display_;
        ++shown.version;
        while (!PlayerPressed()) window_.Poll(shown.View(), playerKeys_);
    }
    window_.RestoreStartMode();
}

}  // namespace pelvorin::replay
