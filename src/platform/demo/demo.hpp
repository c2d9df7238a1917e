// pelvorin --play: a replay script shown in the window as a demo, at the player's pace: the
// intro at the window's 35 frames a second, each key line after the script's wait before it,
// and a key every fraction of a second where the script does not say when (ScriptPace). A
// speed other than 1 shortens (or lengthens) the waits and that fraction, never the intro's
// frames. The player's own keys only stop it. Sits between the console and the window.
#pragma once

#include <chrono>

#include "platform/headless/headless_host.hpp"
#include "platform/headless/script_feed.hpp"
#include "platform/headless/script_pace.hpp"
#include "platform/host.hpp"
#include "replay/script.hpp"
#include "screen/device.hpp"
#include "screen/display.hpp"
#include "screen/keyboard.hpp"

namespace pelvorin::replay {

class DemoPlayer final : public Device {
public:
    static constexpr std::chrono::milliseconds keyInterval{150};

    // Plays `script` (which must outlive it) on `window`, `speed` times as fast as it was played
    // (a positive number).
    explicit DemoPlayer(Host& window, const Script& script, std::chrono::milliseconds interval = keyInterval,
                        double speed = 1);
    // The console's display, shown once more when the script has ended, with the stop texts.
    void ShowAtTheEnd(const Display& display) { display_ = &display; }

    // The window shows the frame and takes the player's keys; the script's keys go to the game
    // as pelvorin-replay hands them over. Any key of the player's stops the demo at once.
    void Poll(const Frame& frame, KeyboardState& keyboard) override;
    void ModeChanged(const Frame& frame) override { window_.ModeChanged(frame); }
    // After a stop by the player, at once; at the script's end, the last screen stays up until
    // the player presses a key or closes the window.
    void RestoreStartMode() override;
    TimeOfDay Now() override { return script_.Now(); }
    void Beep() override { window_.Beep(); }
    // The keys are the script's, as in pelvorin-replay: the stops wait for none.
    bool IsConsole() const override { return false; }
    void ConsoleOutput(std::string_view bytes) override { window_.ConsoleOutput(bytes); }
    void Printer(std::string_view bytes) override { window_.Printer(bytes); }

    bool StoppedByPlayer() const { return stopped_; }

private:
    bool PlayerPressed() const;
    // How long the script has nothing for the game's look at `frame`: the window may sleep that long.
    std::chrono::milliseconds Quiet(const Frame& frame) const;

    Host& window_;
    HeadlessHost script_;
    ScriptFeed feed_;
    const Display* display_ = nullptr;
    ScriptPace pace_;
    double speed_;
    KeyboardState playerKeys_;
    bool stopped_ = false;
    std::chrono::steady_clock::time_point lastKeys_{};
};

}  // namespace pelvorin::replay
