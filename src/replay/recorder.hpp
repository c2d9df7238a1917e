// pelvorin --record: the game as it is played, written as a replay script that pelvorin-replay
// plays back to the same screens. Sits between the console and the real device.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "replay/script.hpp"
#include "screen/device.hpp"
#include "screen/keyboard.hpp"

namespace pelvorin::replay {

// A recording's first line, after its "# ": which game (`version`, as --version prints it) and
// when, for whoever reads it with a bug report.
std::string RecordingHeader(std::string version);

class Recorder final : public Device {
public:
    // Takes one line at a time, without its line end; false when it could not be written, and
    // nothing more is given to it.
    using LineSink = std::function<bool(std::string_view line)>;

    // How long the player takes between keys: the steady clock, or a test's.
    using Stopwatch = std::function<std::chrono::steady_clock::time_point()>;
    // Pauses shorter than this are the game's own pace, not the player's: no wait line.
    static constexpr int shortestWaitHundredths = 5;

    Recorder(Device& device, LineSink sink, Stopwatch stopwatch = std::chrono::steady_clock::now)
        : device_(device),
          sink_(std::move(sink)),
          stopwatch_(std::move(stopwatch)),
          lastKeys_(stopwatch_()) {}

    // Every press the device hands over in one look is one line, written at once; the looks
    // that find nothing are counted only in the intro, where each is a frame of the tunnel, up
    // to the maxIdlePolls a script may hold. After the intro, a key line the player took a
    // while to press comes after a wait line with the time since the key line before it, up
    // to the maxWaitHundredths a script may hold.
    void Poll(const Frame& frame, KeyboardState& keyboard) override;
    void ModeChanged(const Frame& frame) override { device_.ModeChanged(frame); }
    void RestoreStartMode() override;
    // A time of day the game has not read before is written as it is read.
    TimeOfDay Now() override;
    void Beep() override { device_.Beep(); }
    bool IsConsole() const override { return device_.IsConsole(); }
    void ConsoleOutput(std::string_view bytes) override { device_.ConsoleOutput(bytes); }
    void Printer(std::string_view bytes) override { device_.Printer(bytes); }

private:
    void Write(const std::string& line);
    void WriteCommand(const Command& command);
    void WriteIdle();
    void WriteWait(std::chrono::steady_clock::duration since);

    Device& device_;
    LineSink sink_;
    bool failed_ = false;
    std::vector<KeyPress> presses_;
    int idleLooks_ = 0;
    int idleWritten_ = 0;
    Stopwatch stopwatch_;
    std::chrono::steady_clock::time_point lastKeys_;
    int waitWritten_ = 0;  // hundredths
    TimeOfDay clock_{};    // what a replay's clock says until told otherwise
};

}  // namespace pelvorin::replay
