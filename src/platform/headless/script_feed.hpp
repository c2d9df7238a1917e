// A replay script played into the headless host: its keys, idle looks and times of day, in
// the order the game asks for them. The replay tool and the game's demo both play scripts so.
// Its waits give the host nothing: they are kept for whoever shows the game at its pace.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/headless/headless_host.hpp"
#include "replay/script.hpp"

namespace pelvorin::replay {

class ScriptFeed {
public:
    // Called for each snap line with the screen as it stands; false stops the script there.
    using SnapHandler = std::function<bool(const Command&, const Frame&)>;

    // Feeds `host` from `script`, which must outlive both.
    ScriptFeed(const Script& script, HeadlessHost& host, SnapHandler snap);
    ScriptFeed(const ScriptFeed&) = delete;
    ScriptFeed& operator=(const ScriptFeed&) = delete;

    // The next command that gives the game anything (keys, or one idle look or more), nullptr at
    // the end.
    const Command* Upcoming() const;
    // A clock line not given yet: the time of day some read of the game is still to see.
    bool ClockAhead() const;
    // How many key lines have been handed to the host so far.
    int KeyLinesGiven() const { return keyLines_; }
    // The hundredths the script waits before its next key line, from the lines not yet given;
    // nullopt when it says nothing.
    std::optional<int> WaitBeforeUpcoming() const;

private:
    bool Feed(HeadlessHost& host);
    void Wait(const Command& command);

    const Script& script_;
    SnapHandler snap_;
    std::size_t next_ = 0;
    int keyLines_ = 0;
    std::optional<int> pendingWait_;  // the waits given since the last key line
};

}  // namespace pelvorin::replay
