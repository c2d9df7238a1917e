// When a replay script's keys are due, for whoever shows the game at the player's pace: the
// demo in the window and in the page, and the replay tool's shared GIF and video. The player
// paused before each key line, and before the break that ends the script, for the script's
// wait; where the script says nothing, for a usual pause, but not in the intro, whose frames
// keep the time, and not before keys pressed ahead.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/headless/headless_host.hpp"
#include "platform/headless/script_feed.hpp"
#include "screen/device.hpp"

namespace pelvorin::replay {

// The pause before a key line (or the closing break): the script's wait before it, in
// hundredths of a second (nullopt where it has none); else `usual`, but none for keys pressed
// ahead or looked at in the intro.
std::chrono::milliseconds PauseBeforeKeys(std::optional<int> waitHundredths, bool ahead, bool intro,
                                          std::chrono::milliseconds usual);

class ScriptPace {
public:
    // The pace of `feed` playing into `host` (both must outlive it).
    ScriptPace(const ScriptFeed& feed, const HeadlessHost& host, std::chrono::milliseconds usual)
        : feed_(feed), host_(host), usual_(usual) {}

    // Before the game looks at `frame`: the player's pause before what the look is handed, the
    // next key line or the closing break; zero where it is handed keys already pressed or idle
    // looks, or nothing more.
    std::chrono::milliseconds PauseBeforeLook(const Frame& frame) const;
    // How many of the things the player paused before (key lines, and the closing break) the
    // host has been handed: where a look changes it, the pause before that look was taken.
    std::int64_t Handed() const { return feed_.KeyLinesGiven() + (host_.Exhausted() ? 1 : 0); }

private:
    const ScriptFeed& feed_;
    const HeadlessHost& host_;
    std::chrono::milliseconds usual_;
};

}  // namespace pelvorin::replay
