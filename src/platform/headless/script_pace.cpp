#include "platform/headless/script_pace.hpp"

namespace pelvorin::replay {

std::chrono::milliseconds PauseBeforeKeys(std::optional<int> waitHundredths, bool ahead, bool intro,
                                          std::chrono::milliseconds usual) {
    if (waitHundredths) return std::chrono::milliseconds{*waitHundredths * 10LL};
    return ahead || intro ? std::chrono::milliseconds{0} : usual;
}

std::chrono::milliseconds ScriptPace::PauseBeforeLook(const Frame& frame) const {
    // Keys or idle looks still to hand over come at the look; after the break, nothing does.
    if (!host_.Waiting() || host_.Exhausted()) return std::chrono::milliseconds{0};
    const Command* upcoming = feed_.Upcoming();
    if (upcoming && upcoming->kind != Command::Kind::Keys) return std::chrono::milliseconds{0};
    return PauseBeforeKeys(feed_.WaitBeforeUpcoming(), upcoming && upcoming->ahead,
                           frame.mode == ScreenMode::Title, usual_);
}

}  // namespace pelvorin::replay
