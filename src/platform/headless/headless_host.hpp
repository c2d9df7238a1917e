// A host without a window or a clock of its own: key presses come from a list (or a feeder
// such as the replay tool's script), the time of day is set from outside, beeps are counted,
// the picture is never shown, and it is not the console.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/host.hpp"
#include "screen/keyboard.hpp"

namespace pelvorin {

class HeadlessHost : public Host {
public:
    // Called at a poll when no presses and no idle polls are left. It may push keys or idle
    // polls; it returns false when it has nothing more to give, and Ctrl+Break is pressed.
    using Feeder = std::function<bool(HeadlessHost&)>;

    void PushKeys(const std::vector<KeyPress>& keys) {
        pending_.insert(pending_.end(), keys.begin(), keys.end());
    }
    void PushKey(const KeyPress& key) { pending_.push_back(key); }
    // The next `polls` polls find no key.
    void PushIdle(std::int64_t polls) { idlePolls_ += polls; }
    void SetFeeder(Feeder feeder) { feeder_ = std::move(feeder); }
    // Asked at a look while keys still wait in the game's queue: true when the feeder's next
    // keys were pressed ahead of them, and are to be fetched at once.
    void SetAhead(std::function<bool()> ahead) { ahead_ = std::move(ahead); }
    // Called when the game reads the time of day after every key given has been handed over:
    // it may set the clock from what the feeder has next (the time that read saw).
    void SetClockReader(std::function<void(HeadlessHost&)> reader) { clockReader_ = std::move(reader); }
    // No keys and no idle looks are left: the next look that can take keys asks the feeder.
    bool Waiting() const { return pending_.empty() && idlePolls_ == 0; }
    // The feeder has nothing more: Ctrl+Break has been pressed.
    bool Exhausted() const { return exhausted_; }
    void SetClock(TimeOfDay time) { clock_ = time; }

    // What the game did to the outside world.
    // Counted in 64 bits: a host that polls a million times a second counts for 290,000 years.
    std::int64_t Beeps() const { return beeps_; }
    std::int64_t Polls() const { return polls_; }
    bool Restored() const { return restored_; }
    const std::string& ConsoleText() const { return console_; }
    const std::string& PrinterText() const { return printer_; }
    // The screen as the last poll saw it (empty before the first).
    const Frame& LastFrame() const { return lastFrame_; }
    // Copies of the console teletype's output also go here (the replay tool prints them).
    void SetConsoleSink(std::function<void(std::string_view)> sink) { consoleSink_ = std::move(sink); }

    std::optional<std::string> Start() override { return std::nullopt; }
    // It never sleeps.
    void WakeWithin(std::chrono::milliseconds) override {}
    void Poll(const Frame& frame, KeyboardState& keyboard) override;
    void ModeChanged(const Frame& frame) override { lastFrame_ = frame; }
    void RestoreStartMode() override { restored_ = true; }
    TimeOfDay Now() override;
    void Beep() override { ++beeps_; }
    bool IsConsole() const override { return false; }
    void ConsoleOutput(std::string_view bytes) override;
    void Printer(std::string_view bytes) override { printer_.append(bytes); }

private:
    std::deque<KeyPress> pending_;
    std::int64_t idlePolls_ = 0;
    Feeder feeder_;
    std::function<bool()> ahead_;
    std::function<void(HeadlessHost&)> clockReader_;
    bool exhausted_ = false;
    TimeOfDay clock_{};
    std::int64_t beeps_ = 0;
    std::int64_t polls_ = 0;
    bool restored_ = false;
    std::string console_;
    std::string printer_;
    Frame lastFrame_{};
    std::function<void(std::string_view)> consoleSink_;
};

// The key press of Ctrl+Break (Ctrl with the Scroll Lock / Break key).
KeyPress CtrlBreakPress();

}  // namespace pelvorin
