// The game in a window: SDL2 shows the screen, reads the keyboard and sounds the beep, a thin
// backend of the paced loop every window shares.
#pragma once

#include <memory>
#include <optional>

#include "platform/sdl/window_plan.hpp"
#include "platform/window/window_host.hpp"

namespace pelvorin {

class SdlHost final : public WindowHost {
public:
    explicit SdlHost(WindowPlan plan = {});
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // Opens the display and makes the window, still hidden; with no display, says why.
    std::optional<std::string> Start() override;
    // The first mode shows the window.
    void ModeChanged(const Frame& frame) override;
    // Closes the window.
    void RestoreStartMode() override;

    TimeOfDay Now() override;
    // The game writes nothing to standard output, and there is no printer.
    void ConsoleOutput(std::string_view) override {}
    void Printer(std::string_view) override {}

    // Once the window has closed.
    WindowLeft Left() const;

private:
    Time Clock() override;
    void WaitForEvent(std::optional<Time> until) override;
    void DrainEvents(KeyTranslator& keys) override;
    void ShowFrame(const Frame& frame) override;
    bool Visible() override;
    bool PlayerLeft() const override;
    void ToggleFullscreen() override;
    void SoundBeep() override;
    void ShowInTitle(std::string_view note) override;

    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace pelvorin
