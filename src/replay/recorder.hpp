// pelvorin --record: the game as it is played, written as a replay script that pelvorin-replay
// plays back to the same screens. Sits between the console and the real device.
#pragma once

#include <chrono>
#include <cstddef>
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
// Why the recording `text` is not one this very game (`version`, as --version prints it) wrote:
// another version may play the same keys otherwise. Nothing for one it wrote.
std::optional<std::string> NotRecordedBy(std::string_view text, std::string version);

// A recording that goes on from where another stopped (a continued game): what is written
// already, counted against a script's limits, and the time of day a replay of it ends with.
struct RecordedSoFar {
    std::size_t bytes = 0;
    int idleLooks = 0;
    int waitHundredths = 0;
    TimeOfDay clock{};
};
// What `script`, `bytes` long, holds already.
RecordedSoFar RecordedIn(const Script& script, std::size_t bytes);

class Recorder final : public Device {
public:
    // Takes one line at a time, without its line end; false when it could not be written, and
    // nothing more is given to it.
    using LineSink = std::function<bool(std::string_view line)>;

    // How long the player takes between keys: the steady clock, or a test's.
    using Stopwatch = std::function<std::chrono::steady_clock::time_point()>;
    // Pauses shorter than this are the game's own pace, not the player's: no wait line.
    static constexpr int shortestWaitHundredths = 5;

    Recorder(Device& device, LineSink sink, Stopwatch stopwatch = std::chrono::steady_clock::now,
             const RecordedSoFar& written = {})
        : device_(device),
          sink_(std::move(sink)),
          stopwatch_(std::move(stopwatch)),
          lastKeys_(stopwatch_()),
          bytes_(written.bytes),
          idleWritten_(written.idleLooks),
          waitWritten_(written.waitHundredths),
          clock_(written.clock) {}

    // Told once for each of a script's limits the recording reaches, in a sentence for the
    // player: at 1 MiB it stops growing (a replay of it ends there), past an hour of the intro's
    // frames or of waits it leaves the rest of them out (the game's screens are the same).
    void TellLimitsTo(std::function<void(const std::string&)> tell) { tellLimit_ = std::move(tell); }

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
    void Reached(bool& told, const char* what);
    void WriteCommand(const Command& command);
    void WriteIdle();
    void WriteWait(std::chrono::steady_clock::duration since);

    Device& device_;
    LineSink sink_;
    bool failed_ = false;
    std::vector<KeyPress> presses_;
    int idleLooks_ = 0;
    Stopwatch stopwatch_;
    std::chrono::steady_clock::time_point lastKeys_;
    std::size_t bytes_;
    int idleWritten_;
    int waitWritten_;  // hundredths
    TimeOfDay clock_;  // what a replay's clock says until told otherwise
    std::function<void(const std::string&)> tellLimit_;
    bool full_ = false, introFull_ = false, waitsFull_ = false;
};

}  // namespace pelvorin::replay
