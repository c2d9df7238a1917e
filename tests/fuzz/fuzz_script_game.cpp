// Whole games from arbitrary scripts: the text is read as a replay script and, when the reader
// takes it, played from the intro on through the script feed on the headless host, as
// pelvorin-replay plays it (its snap lines look at the screen and write nothing). The idle
// lines are cut short here and the script after its first commands and key presses, so that a
// run measures what the game does, not how long it can wait. Every game must end through a
// stop, with exit status 0, soon after the script's last line: a game that keeps polling
// without taking the keys is a hang. The only error report keys can bring is the function-key
// label line's "Illegal function call", and that only with a press that can give Ctrl+T. And a
// game is its script's alone: played again, it polls, beeps, prints and shows the same.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "game/game.hpp"
#include "platform/headless/headless_host.hpp"
#include "platform/headless/script_feed.hpp"
#include "replay/script.hpp"
#include "screen/console.hpp"
#include "screen/keyboard.hpp"
#include "screen/stops.hpp"

namespace {

using namespace pelvorin;
using replay::Command;

constexpr std::size_t maxCommands = 400;
constexpr std::size_t maxPresses = 1500;
constexpr int maxIdleLine = 40;
constexpr int maxIdleTotal = 2000;
// As in the replay target: a full screen's worth of polls for every press or idle line, and
// the end of a game after the keys run out.
constexpr long pollsPerStep = 64;
constexpr int pollsAfterTheEnd = 256;

[[noreturn]] void Fail(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "script game: %s%s%.*s\n", what, detail.empty() ? "" : ": ",
                 static_cast<int>(detail.size()), detail.data());
    std::abort();
}

std::size_t PictureDigest(const Frame& frame) {
    if (!frame.pixels) return 0;
    const std::string_view pixels(reinterpret_cast<const char*>(frame.pixels),
                                  static_cast<std::size_t>(frame.width) * frame.height);
    return std::hash<std::string_view>{}(pixels) ^ static_cast<std::size_t>(frame.mode);
}

class FuzzHost : public HeadlessHost {
public:
    const replay::ScriptFeed* feed = nullptr;
    long pollLimit = 0;
    // The picture as the game left it, before the common end puts the start-up display back.
    std::size_t lastPicture = 0;

    void RestoreStartMode() override {
        lastPicture = PictureDigest(LastFrame());
        HeadlessHost::RestoreStartMode();
    }

    void Poll(const Frame& frame, KeyboardState& keyboard) override {
        ++polls_;
        // Nothing left to give: from now on every look finds Ctrl+Break.
        inputOver_ = inputOver_ || (Waiting() && feed && !feed->Upcoming());
        if (inputOver_ && ++pollsSinceTheEnd_ > pollsAfterTheEnd) Fail("the game goes on after the script");
        if (polls_ > pollLimit) Fail("the game keeps polling without taking the keys");
        HeadlessHost::Poll(frame, keyboard);
    }

private:
    bool inputOver_ = false;
    long polls_ = 0;
    int pollsSinceTheEnd_ = 0;
};

// Whether a press can bring the byte 20 (Ctrl+T, the label line) to the line editor: Ctrl with
// the T key, a key given that character, or any digit of an Alt+keypad code.
bool MayBringCtrlT(const KeyPress& press) {
    return (press.ctrl && press.scan == 0x14) || press.character == 20 || (press.alt && press.keypad);
}

struct Played {
    replay::Script script;
    long steps = 0;
    bool mayBringCtrlT = false;
};

// The script as played: its idle lines cut short, and as many commands as the limits allow.
Played Limited(const replay::Script& read) {
    Played played;
    std::size_t presses = 0;
    int idle = 0;
    for (const Command& command : read.commands) {
        if (played.script.commands.size() == maxCommands) break;
        Command taken = command;
        if (taken.kind == Command::Kind::Keys) {
            if (presses + taken.keys.size() > maxPresses) break;
            presses += taken.keys.size();
            played.steps += static_cast<long>(taken.keys.size()) + 1;
            for (const KeyPress& press : taken.keys) played.mayBringCtrlT |= MayBringCtrlT(press);
        } else if (taken.kind == Command::Kind::Idle) {
            taken.idlePolls = std::min({taken.idlePolls, maxIdleLine, maxIdleTotal - idle});
            idle += taken.idlePolls;
            played.steps += 1;
        }
        played.script.commands.push_back(std::move(taken));
    }
    played.steps += idle;
    return played;
}

void CheckFrame(const Frame& frame) {
    if (!frame.pixels) return;
    if (frame.width <= 0 || frame.height <= 0 || frame.width > 640 || frame.height > 480 || !frame.palette)
        Fail("a snap saw a screen of no shape");
    // Under AddressSanitizer a screen that is gone shows in its first and last bytes.
    const std::size_t last = static_cast<std::size_t>(frame.width) * frame.height - 1;
    volatile std::uint8_t touched = frame.pixels[0];
    touched = frame.pixels[last];
    (void)touched;
}

// What a game did to the outside world.
struct Outcome {
    int status = 0;
    int polls = 0;
    int beeps = 0;
    std::string console, printer;
    std::vector<std::size_t> snaps;
    std::size_t lastPicture = 0;
    bool restored = false;

    friend bool operator==(const Outcome&, const Outcome&) = default;
};

Outcome Play(const Played& played) {
    FuzzHost host;
    host.pollLimit = (played.steps + 1) * pollsPerStep + pollsAfterTheEnd;
    Console console(host);
    Outcome outcome;
    replay::ScriptFeed feed(played.script, host, [&outcome](const Command&, const Frame& frame) {
        CheckFrame(frame);
        outcome.snaps.push_back(PictureDigest(frame));
        return true;
    });
    host.feed = &feed;
    outcome.status = RunWithStops(console, PlayGame);
    outcome.polls = host.Polls();
    outcome.beeps = host.Beeps();
    outcome.console = host.ConsoleText();
    outcome.printer = host.PrinterText();
    outcome.lastPicture = host.lastPicture;
    outcome.restored = host.Restored();
    return outcome;
}

void PlayScript(const replay::Script& read) {
    const Played played = Limited(read);
    const Outcome outcome = Play(played);
    if (Play(played) != outcome) Fail("the same script played again gives another game");
    if (outcome.status != 0) Fail("exit status not 0");
    if (!outcome.restored) Fail("the start-up display was never restored");
    std::string said;
    for (const char c : outcome.console) said += c == '\n' ? std::string("\\n") : std::string(1, c);
    const std::string_view labelLineReport =
        "\\nIllegal function call in line 1 of module PELVORIN at address ";
    if (said.starts_with("\\n") &&
        said.find(" in line 1 of module PELVORIN at address ") != std::string::npos) {
        if (!said.starts_with(labelLineReport)) Fail("an error report that keys alone cannot bring", said);
        if (!played.mayBringCtrlT) Fail("the label line's error report without Ctrl+T", said);
    } else if (!said.starts_with("*Break*")) {
        Fail("the game ended without a stop text", said);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const replay::Script script =
        replay::ParseScript(std::string_view(reinterpret_cast<const char*>(data), size));
    if (script.error.empty()) PlayScript(script);
    return 0;
}
