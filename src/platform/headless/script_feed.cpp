/*
 * Walks a script with one cursor, next_, that two host callbacks move: the feeder gives one
 * command per call once the host has run out of keys and idle looks, and the clock reader takes
 * clock and wait lines early when the game reads the time. A line taken by one is not given again
 * by the other. The queries look forward from the same cursor without moving it, so their answers
 * change as the host polls.
 */
#include "platform/headless/script_feed.hpp"

namespace pelvorin::replay {

ScriptFeed::ScriptFeed(const Script& script, HeadlessHost& host, SnapHandler snap)
    : script_(script), snap_(std::move(snap)) {
    // The host's callbacks hold a bare this, so the feed has to stay at its address, and the host
    // must not poll or read the time once the feed is gone.
    host.SetFeeder([this](HeadlessHost& feeding) { return Feed(feeding); });
    host.SetAhead([this] {
        const Command* upcoming = Upcoming();
        return upcoming && upcoming->ahead;
    });
    // A time of day written after the keys that led to it is the one the game read then (a
    // wait beside it changes nothing).
    host.SetClockReader([this](HeadlessHost& reading) {
        for (; next_ < script_.commands.size(); ++next_) {
            const Command& command = script_.commands[next_];
            if (command.kind == Command::Kind::Clock)
                reading.SetClock(command.time);
            else if (command.kind == Command::Kind::Wait)
                Wait(command);
            else
                break;
        }
    });
}

void ScriptFeed::Wait(const Command& command) {
    // Waits in a row add up: 20 and then 30 make 50. A wait of 0 still sets the value, and
    // PauseBeforeKeys then gives no pause instead of the usual one.
    pendingWait_ = pendingWait_.value_or(0) + command.waitHundredths;
}

std::optional<int> ScriptFeed::WaitBeforeUpcoming() const {
    // Starts from waits the cursor has already passed: with 20 taken and 30 still ahead, the
    // answer is 50 either way.
    std::optional<int> wait = pendingWait_;
    for (std::size_t at = next_; at < script_.commands.size(); ++at) {
        const Command& command = script_.commands[at];
        if (command.kind == Command::Kind::Keys) break;
        if (command.kind == Command::Kind::Wait) wait = wait.value_or(0) + command.waitHundredths;
    }
    return wait;
}

bool ScriptFeed::ClockAhead() const {
    for (std::size_t at = next_; at < script_.commands.size(); ++at)
        if (script_.commands[at].kind == Command::Kind::Clock) return true;
    return false;
}

const Command* ScriptFeed::Upcoming() const {
    // "idle 0" gives no look either.
    const auto givesNothing = [](const Command& command) {
        return command.kind == Command::Kind::Clock || command.kind == Command::Kind::Snap ||
               command.kind == Command::Kind::Wait ||
               (command.kind == Command::Kind::Idle && command.idlePolls == 0);
    };
    const std::vector<Command>& commands = script_.commands;
    std::size_t at = next_;
    while (at < commands.size() && givesNothing(commands[at])) ++at;
    return at < commands.size() ? &commands[at] : nullptr;
}

bool ScriptFeed::Feed(HeadlessHost& host) {
    if (next_ == script_.commands.size()) return false;
    const Command& command = script_.commands[next_++];
    switch (command.kind) {
        case Command::Kind::Keys:
            host.PushKeys(command.keys);
            ++keyLines_;
            pendingWait_.reset();
            break;
        case Command::Kind::Wait:
            Wait(command);
            break;
        case Command::Kind::Idle:
            host.PushIdle(command.idlePolls);
            break;
        case Command::Kind::Clock:
            host.SetClock(command.time);
            break;
        case Command::Kind::Snap:
            if (snap_ && !snap_(command, host.LastFrame())) {
                // With the cursor at the end, Upcoming and ClockAhead also see a finished script.
                next_ = script_.commands.size();
                return false;
            }
            break;
    }
    // True even where the host got no keys or looks: its poll then asks again for the next
    // command.
    return true;
}

}  // namespace pelvorin::replay
