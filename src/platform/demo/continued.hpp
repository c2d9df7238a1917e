// A game continued from its recording: the recording played through unseen and unheard, then the
// game handed, on that very screen, to a live device (a window, through a recorder that appends
// to the same recording). The game never knows: it is the same game the same keys at the same
// times would have played in one sitting.
//
// A recording ends where the player left. Closing the window leaves nothing in it, so the game
// goes on after its last line; the closing break (Ctrl+Break, or Ctrl+C at a prompt) and the key
// for "Hit any key" are in it, and are left out: the game goes on from just before the press
// that stopped it.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/headless/headless_host.hpp"
#include "platform/headless/script_feed.hpp"
#include "replay/script.hpp"
#include "screen/console.hpp"
#include "screen/device.hpp"
#include "screen/keyboard.hpp"

namespace pelvorin::replay {

// A recording without its closing keys, ready to be continued.
struct KeptGame {
    Script script;
    // The first line left out of the recording's text (0: none is), and what stands in its
    // place: the key line's presses before the one that stopped the game, where it has any.
    int firstLineLeftOut = 0;
    std::optional<std::string> keptPartOfLine;
    // Why the game in it cannot go on (it ended with an error report), in one line.
    std::string error;
};

// Finds where the game in `recording` stopped by playing it with `program` (the game) on a
// headless host, without the intro's frames (the game after the intro is the same without
// them), and cuts the recording before the press that stopped it.
KeptGame PrepareToContinue(const Script& recording, const std::function<void(Console&)>& program);

// The number of key presses in `script` before `press` are kept, the rest of the script
// dropped: the key line of that press keeps the presses before it.
KeptGame CutBefore(const Script& script, long long press);

// The text of `recording` as `kept` keeps it, each line ended, for more lines to follow.
std::string KeptText(std::string_view recording, const KeptGame& kept);

class ContinuedGame final : public Device {
public:
    // Gives the live device when the recording has been played through: called once.
    using GoLive = std::function<Device&()>;

    // Plays `script` (which must outlive it), then the game goes on with what `goLive` gives.
    ContinuedGame(const Script& script, GoLive goLive);
    ContinuedGame(const ContinuedGame&) = delete;
    ContinuedGame& operator=(const ContinuedGame&) = delete;

    // The script's keys as pelvorin-replay hands them over, until it has nothing more to give:
    // at that look the live device gets the screen as a new mode (a window opens on it) and the
    // game's looks from then on.
    void Poll(const Frame& frame, KeyboardState& keyboard) override;
    void ModeChanged(const Frame& frame) override;
    void RestoreStartMode() override;
    // The script's clock, and, once live, the times it still holds for reads after its last
    // keys (a catch roll the player had seen); then the live device's.
    TimeOfDay Now() override;
    void Beep() override;
    // Not while the recording plays: a stop there waits for no key.
    bool IsConsole() const override { return live_ && live_->IsConsole(); }
    void ConsoleOutput(std::string_view bytes) override;
    void Printer(std::string_view bytes) override;

    bool Live() const { return live_ != nullptr; }

private:
    HeadlessHost script_;
    ScriptFeed feed_;
    GoLive goLive_;
    Device* live_ = nullptr;
};

}  // namespace pelvorin::replay
