#include "platform/headless/headless_host.hpp"

namespace pelvorin {

KeyPress CtrlBreakPress() {
    KeyPress press;
    press.scan = scan::ScrollLock;
    press.ctrl = true;
    return press;
}

void HeadlessHost::Poll(const Frame& frame, KeyboardState& keyboard) {
    ++polls_;
    lastFrame_ = frame;
    // Keys handed over earlier are used up before anything new is read; in the pause the
    // watch takes every press, so reading goes on.
    if (pending_.empty() && (keyboard.Empty() || keyboard.paused)) {
        if (idlePolls_ > 0) {
            --idlePolls_;
            return;
        }
        while (pending_.empty() && idlePolls_ == 0 && !exhausted_) {
            if (!feeder_ || !feeder_(*this)) exhausted_ = true;
        }
        if (pending_.empty() && idlePolls_ > 0) {
            --idlePolls_;
            return;
        }
        if (pending_.empty() && exhausted_) pending_.push_back(CtrlBreakPress());
    }
    // In the pause the watch queues nothing, so it takes presses even with a full queue. A press
    // that asks for the pause or the break ends the hand-over: the game gets its turn before the
    // next press, as it would between two keystrokes of a player.
    while (!pending_.empty() && (keyboard.paused || !keyboard.Full())) {
        const bool asked = keyboard.pauseToggleRequested || keyboard.breakRequested;
        keyboard.Press(pending_.front());
        pending_.pop_front();
        if (!asked && (keyboard.pauseToggleRequested || keyboard.breakRequested)) break;
    }
}

void HeadlessHost::ConsoleOutput(std::string_view bytes) {
    console_.append(bytes);
    if (consoleSink_) consoleSink_(bytes);
}

}  // namespace pelvorin
