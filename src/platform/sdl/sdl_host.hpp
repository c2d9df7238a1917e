// The game in a window: SDL2 shows the screen, reads the keyboard and sounds the beep.
#pragma once

#include <memory>

#include "platform/host.hpp"

namespace pelvorin {

class SdlHost final : public Host {
public:
    SdlHost();
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Opens the display and makes the window, still hidden; with no display, says why.
    std::optional<std::string> Start() override;
    // Shows a changed frame on the next beat of the pacing, hands the keys over, and sleeps on
    // the window's events while nothing changes.
    void Poll(const Frame& frame, KeyboardState& keyboard) override;
    // The first mode shows the window.
    void ModeChanged(const Frame& frame) override;
    // Closes the window.
    void RestoreStartMode() override;

    TimeOfDay Now() override;
    void Beep() override;
    // Until the player has left (closed the window, or the process was told to stop): the
    // stops then end without waiting for a key nobody will press.
    bool IsConsole() const override;
    // The game writes nothing to standard output, and there is no printer.
    void ConsoleOutput(std::string_view) override {}
    void Printer(std::string_view) override {}

private:
    struct Window;
    std::unique_ptr<Window> window_;
};

}  // namespace pelvorin
