// The game in a window: SDL2 shows the screen, reads the keyboard and sounds the beep.
#pragma once

#include <memory>
#include <optional>

#include "platform/host.hpp"
#include "platform/window/picture.hpp"

namespace pelvorin {

// How the window opens: from the command line, or as the player left it last time.
struct WindowPlan {
    bool fullscreen = false;
    // Whole multiples of 640 x 480, whatever the desktop's size.
    std::optional<int> scale;
    // A size to open at where the desktop holds it.
    std::optional<WindowSize> size;
    // Where to open; without it the window manager places the window.
    std::optional<int> x, y;
    bool sound = true;
};

// What the player made of the window by the time it closed.
struct WindowLeft {
    // Full screen was switched on or off; `fullscreen` is how it was left.
    bool fullscreenSwitched = false;
    bool fullscreen = false;
    // The window's size, where the player changed it.
    std::optional<WindowSize> resized;
};

class SdlHost final : public Host {
public:
    explicit SdlHost(WindowPlan plan = {});
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Opens the display and makes the window, still hidden; with no display, says why.
    std::optional<std::string> Start() override;
    void WakeWithin(std::chrono::milliseconds limit) override;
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

    // Once the window has closed.
    WindowLeft Left() const;

private:
    struct Window;
    std::unique_ptr<Window> window_;
};

}  // namespace pelvorin
