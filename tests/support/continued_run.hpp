// A game played whole, and a game continued from a kept recording with a player's keys after it,
// each to its last screen: what a continued game must match.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/game.hpp"
#include "platform/demo/continued.hpp"
#include "platform/headless/headless_host.hpp"
#include "platform/headless/script_feed.hpp"
#include "replay/recorder.hpp"
#include "replay/script.hpp"
#include "screen/console.hpp"
#include "screen/stops.hpp"

namespace pelvorin {

using Pixels = std::vector<std::uint8_t>;

// A host whose last screen is the console's as the game ends, with the stop texts on it.
class LastScreenHost : public HeadlessHost {
public:
    const Display* display = nullptr;
    Pixels last;

    void RestoreStartMode() override {
        const Frame frame = display->View();
        if (frame.pixels) last.assign(frame.pixels, frame.pixels + frame.width * frame.height);
        HeadlessHost::RestoreStartMode();
    }
};

// The last screen of `script` played in one sitting, as pelvorin-replay plays it.
inline Pixels LastScreenOf(const replay::Script& script) {
    LastScreenHost host;
    replay::ScriptFeed feed(script, host, nullptr);
    Console console(host);
    host.display = &console.display;
    RunWithStops(console, PlayGame);
    return host.last;
}

struct ContinuedRun {
    Pixels last;
    std::string appended;  // what the continued game's recorder wrote after the kept recording
    bool wentLive = false;
};

// `kept` (whose recording is `keptBytes` long) continued, and `player` played on it as the
// player's keys, recorded as a quick player's: no wait lines.
inline ContinuedRun Continue(const replay::KeptGame& kept, std::size_t keptBytes,
                             const replay::Script& player) {
    ContinuedRun run;
    LastScreenHost live;
    // The player's clock says what the kept game's last said, as the whole game's would, until
    // the player's keys set another time.
    const replay::RecordedSoFar written = replay::RecordedIn(kept.script, keptBytes);
    live.SetClock(written.clock);
    replay::ScriptFeed feed(player, live, nullptr);
    replay::Recorder recorder(
        live,
        [&](std::string_view line) {
            run.appended += std::string(line) + "\n";
            return true;
        },
        [] { return std::chrono::steady_clock::time_point{}; }, written);
    replay::ContinuedGame playing(kept.script, [&]() -> Device& { return recorder; });
    Console console(playing);
    live.display = &console.display;
    RunWithStops(console, PlayGame);
    run.last = live.last;
    run.wentLive = playing.Live();
    return run;
}

}  // namespace pelvorin
