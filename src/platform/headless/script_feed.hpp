// A replay script played into the headless host: its keys, idle looks and times of day, in
// the order the game asks for them. The replay tool and the game's demo both play scripts so.
#pragma once

#include <cstddef>
#include <functional>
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

    // The next command that gives the game anything (keys or idle looks), nullptr at the end;
    // `afterIdle` tells whether idle looks came just before it.
    const Command* Upcoming(bool* afterIdle = nullptr) const;
    // How many key lines have been handed to the host so far.
    int KeyLinesGiven() const { return keyLines_; }

private:
    bool Feed(HeadlessHost& host);

    const Script& script_;
    SnapHandler snap_;
    std::size_t next_ = 0;
    int keyLines_ = 0;
};

}  // namespace pelvorin::replay
