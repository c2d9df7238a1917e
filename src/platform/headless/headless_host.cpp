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
    // watch takes every press, so reading goes on. Keys pressed ahead come at once.
    const bool ready = keyboard.Empty() || keyboard.paused;
    if (pending_.empty() && (ready || (idlePolls_ == 0 && ahead_ && ahead_()))) {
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
    HandOver(pending_, keyboard);
}

TimeOfDay HeadlessHost::Now() {
    if (pending_.empty() && idlePolls_ == 0 && clockReader_) clockReader_(*this);
    return clock_;
}

void HeadlessHost::ConsoleOutput(std::string_view bytes) {
    console_.append(bytes);
    if (consoleSink_) consoleSink_(bytes);
}

}  // namespace pelvorin
