// The game in a web page: the canvas shows the screen, the page's key events are the keyboard,
// Web Audio sounds the beep. Built with emscripten, a thin backend of the paced loop every
// window shares; the game's waiting loops stay as they are, and the host gives the browser
// its turn whenever the game looks for a key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/window_host.hpp"

namespace pelvorin {

class WebHost final : public WindowHost {
public:
    std::optional<std::string> Start() override { return std::nullopt; }
    void ModeChanged(const Frame&) override {}
    // The picture stays, with the stop texts on it; the page offers to play again.
    void RestoreStartMode() override;

    TimeOfDay Now() override;
    // The page reads every text from the screen itself; there is no printer.
    void ConsoleOutput(std::string_view) override {}
    void Printer(std::string_view) override {}

private:
    Time Clock() override;
    // Gives the browser its turn, until the time (or, without one, until the page has news
    // for the game: a key, or the tab shown again) or sooner when news comes.
    void WaitForEvent(std::optional<Time> until) override;
    void DrainEvents(KeyTranslator& keys) override;
    void ShowFrame(const Frame& frame) override;
    // Not in a hidden tab.
    bool Visible() override;
    // Closing the tab ends everything; the page leaves a game for a demo it was given.
    bool PlayerLeft() const override;
    void ToggleFullscreen() override;
    void SoundBeep() override;
    void PauseChanged(bool paused) override;
    // The page says so, and its next key plays a game.
    void DemoOver() override;
    void Settled(const Frame& frame) override;
    // Hands the screen's text to the page, where it changed.
    void TellText(const Frame& frame);

    std::vector<std::uint32_t> rgba_;
    std::string text_;
    // While pictures come quickly (the intro) the text is read a few times a second; the last
    // picture's is read once the screen settles.
    std::optional<Time> textReadAt_;
    bool textOwed_ = false;
};

}  // namespace pelvorin
