// The game in a web page: the canvas shows the screen, the page's key events are the keyboard,
// Web Audio sounds the beep. Built with emscripten; the game's waiting loops stay as they are,
// and the host gives the browser its turn whenever the game looks for a key.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.hpp"
#include "platform/window/keys.hpp"
#include "platform/window/pacing.hpp"

namespace pelvorin {

class WebHost final : public Host {
public:
    std::optional<std::string> Start() override { return std::nullopt; }
    // Shows a changed frame on the next beat of the pacing and hands the keys over. With nothing
    // to show and no key, it sleeps until the page has a key event for it: nothing runs meanwhile.
    // In a hidden tab the frames keep their beat but are not drawn.
    void Poll(const Frame& frame, KeyboardState& keyboard) override;
    // The next wait for a key ends after `limit` at the latest.
    void WakeWithin(std::chrono::milliseconds limit) override { wakeWithin_ = limit; }
    void ModeChanged(const Frame&) override {}
    // The picture stays, with the stop texts on it; the page offers to play again.
    void RestoreStartMode() override;

    TimeOfDay Now() override;
    void Beep() override;
    bool IsConsole() const override { return true; }
    // The page reads every text from the screen itself; there is no printer.
    void ConsoleOutput(std::string_view) override {}
    void Printer(std::string_view) override {}

private:
    void TakeKeys(KeyboardState& keyboard);
    void Show(const Frame& frame);
    void Sleep(Pacer::Time until, KeyboardState& keyboard);

    KeyTranslator keys_;
    Pacer pacer_;
    std::optional<std::uint64_t> shownVersion_;
    bool showWhenVisible_ = false;
    std::optional<Pacer::Time> hiddenBeat_;
    std::optional<std::chrono::milliseconds> wakeWithin_;
    std::vector<std::uint32_t> rgba_;
    std::string text_;
};

}  // namespace pelvorin
