// A device for the tests of the console's services and the pictures (screen, scene, intro),
// standing on screen/ alone: key presses from a list or a feeder, idle looks, a clock set from
// outside, beeps counted, the console's and the printer's bytes kept, and not the console.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/device.hpp"
#include "screen/display.hpp"
#include "screen/keyboard.hpp"

namespace pelvorin {

// The press of Ctrl+Break: Ctrl with the Pause key.
inline KeyPress BreakPress() {
    return PauseKeyPress(true, false, false);
}

class FakeDevice : public Device {
public:
    // Called at a look when no presses and no idle looks are left; it may push either. It
    // returns false when it has nothing more, and Ctrl+Break is pressed.
    using Feeder = std::function<bool(FakeDevice&)>;

    void PushKeys(const std::vector<KeyPress>& keys) {
        pending_.insert(pending_.end(), keys.begin(), keys.end());
    }
    void PushKey(const KeyPress& key) { pending_.push_back(key); }
    // The next `looks` looks find no key.
    void PushIdle(std::int64_t looks) { idleLooks_ += looks; }
    void SetFeeder(Feeder feeder) { feeder_ = std::move(feeder); }
    void SetClock(TimeOfDay time) { clock_ = time; }

    std::int64_t Beeps() const { return beeps_; }
    std::int64_t Polls() const { return polls_; }
    bool Restored() const { return restored_; }
    const std::string& ConsoleText() const { return console_; }
    const std::string& PrinterText() const { return printer_; }
    // The screen as the last look saw it (empty before the first).
    const Frame& LastFrame() const { return lastFrame_; }

    // Keys handed over earlier are read first; in the pause the watch takes every press. With
    // nothing left, and no feeder or one that has nothing more, the look presses Ctrl+Break.
    void Poll(const Frame& frame, KeyboardState& keyboard) override {
        ++polls_;
        lastFrame_ = frame;
        if (pending_.empty() && (keyboard.Empty() || keyboard.paused)) {
            while (pending_.empty() && idleLooks_ == 0 && !exhausted_)
                if (!feeder_ || !feeder_(*this)) exhausted_ = true;
            if (pending_.empty() && idleLooks_ > 0) {
                --idleLooks_;
                return;
            }
            if (pending_.empty()) pending_.push_back(BreakPress());
        }
        HandOver(pending_, keyboard);
    }
    void ModeChanged(const Frame& frame) override { lastFrame_ = frame; }
    void RestoreStartMode() override { restored_ = true; }
    TimeOfDay Now() override { return clock_; }
    void Beep() override { ++beeps_; }
    bool IsConsole() const override { return false; }
    void ConsoleOutput(std::string_view bytes) override { console_.append(bytes); }
    void Printer(std::string_view bytes) override { printer_.append(bytes); }

private:
    std::deque<KeyPress> pending_;
    std::int64_t idleLooks_ = 0;
    Feeder feeder_;
    bool exhausted_ = false;
    TimeOfDay clock_{};
    std::int64_t beeps_ = 0;
    std::int64_t polls_ = 0;
    bool restored_ = false;
    std::string console_;
    std::string printer_;
    Frame lastFrame_{};
};

}  // namespace pelvorin
