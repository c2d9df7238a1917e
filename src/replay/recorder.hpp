// pelvorin --record: the game as it is played, written as a replay script that pelvorin-replay
// plays back to the same screens. Sits between the console and the real device.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

    Recorder(Device& device, LineSink sink) : device_(device), sink_(std::move(sink)) {}

    // Every press the device hands over in one look is one line, written at once; the looks
    // that find nothing are counted only in the intro, where each is a frame of the tunnel.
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
    void WriteIdle();

    Device& device_;
    LineSink sink_;
    bool failed_ = false;
    std::vector<KeyPress> presses_;
    int idleLooks_ = 0;
    TimeOfDay clock_{};  // what a replay's clock says until told otherwise
};

}  // namespace pelvorin::replay
