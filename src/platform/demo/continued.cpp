#include "platform/demo/continued.hpp"

#include <deque>
#include <new>
#include <vector>

#include "runtime/errors.hpp"
#include "screen/stops.hpp"

namespace pelvorin::replay {
namespace {

// How often a cut recording is played again: each cut leaves out a press, and a second one is
// needed only where a look held Ctrl+C and the break together.
constexpr int mostCuts = 4;

// The headless host under the game, watching which script press each key the game reads came
// from, and which press asked for the break.
class StopWatch final : public Device {
public:
    explicit StopWatch(const Script& script) : feed_(script, host_, nullptr) {}

    void Poll(const Frame& frame, KeyboardState& keyboard) override {
        // Between two looks the game only takes keys from the queue's front.
        for (int taken = countAfter_ - keyboard.count; taken > 0 && !queued_.empty(); --taken)
            queued_.pop_front();
        // The same presses on a copy of the watch tell what each did.
        KeyboardState watch = keyboard;
        std::vector<KeyPress> given;
        keyboard.witness = &given;
        host_.Poll(frame, keyboard);
        keyboard.witness = nullptr;
        // Once the script is used up, the host's own break ends the game.
        const bool hostsBreak = host_.Exhausted();
        for (const KeyPress& press : given) {
            const int before = watch.count;
            const bool asked = watch.breakRequested;
            watch.Press(press);
            if (watch.count > before) queued_.push_back(pressed_);
            if (!asked && watch.breakRequested && !hostsBreak && !breakPress_) breakPress_ = pressed_;
            ++pressed_;
        }
        countAfter_ = keyboard.count;
    }
    void ModeChanged(const Frame& frame) override { host_.ModeChanged(frame); }
    void RestoreStartMode() override { host_.RestoreStartMode(); }
    TimeOfDay Now() override { return host_.Now(); }
    void Beep() override {}
    bool IsConsole() const override { return false; }
    void ConsoleOutput(std::string_view) override {}
    void Printer(std::string_view) override {}

    // The press that stopped the game with a break: the one that asked for it, or else the key
    // the game read last (Ctrl+C at a prompt); nothing when the script had ended.
    std::optional<long long> BreakingPress() const {
        if (breakPress_) return breakPress_;
        if (host_.Exhausted() || queued_.empty()) return std::nullopt;
        return queued_.front();
    }
    int KeyLinesGiven() const { return feed_.KeyLinesGiven(); }
    // The break was asked for with no key left for the game to read: the game had read every
    // key before it, and without the break plays to its end.
    bool BrokenWithNothingToRead() const { return breakPress_ && queued_.empty(); }

private:
    HeadlessHost host_;
    ScriptFeed feed_;
    std::deque<long long> queued_;  // the script press of each key in the game's queue
    int countAfter_ = 0;
    long long pressed_ = 0;
    std::optional<long long> breakPress_;
};

// The line of the `n`th key line (from 1), for a message.
int LineOfKeys(const Script& script, int n) {
    for (const Command& command : script.commands)
        if (command.kind == Command::Kind::Keys && --n == 0) return command.line;
    return 0;
}

}  // namespace

KeptGame CutBefore(const Script& script, long long press) {
    KeptGame kept;
    long long pressed = 0;
    for (const Command& command : script.commands) {
        const long long keys =
            command.kind == Command::Kind::Keys ? static_cast<long long>(command.keys.size()) : 0;
        if (pressed + keys <= press) {
            kept.script.commands.push_back(command);
            pressed += keys;
            continue;
        }
        kept.firstLineLeftOut = command.line;
        if (press > pressed) {
            Command part = command;
            part.keys.resize(static_cast<std::size_t>(press - pressed));
            kept.keptPartOfLine = FormatCommand(part);
            kept.script.commands.push_back(std::move(part));
        }
        break;
    }
    return kept;
}

KeptGame PrepareToContinue(const Script& recording, const std::function<void(Console&)>& program) {
    KeptGame kept;
    kept.script = recording;
    for (int cut = 0; cut < mostCuts; ++cut) {
        Script quick;
        for (const Command& command : kept.script.commands)
            if (command.kind != Command::Kind::Idle) quick.commands.push_back(command);
        StopWatch watch(quick);
        Console console(watch);
        bool broken = false, failed = false;
        RunWithStops(console, [&](Console& game) {
            try {
                program(game);
            } catch (const std::bad_alloc&) {
                failed = true;
                throw;
            }
            broken = StopReached() && StopReached()->IsBreak();
            failed = StopReached() && !StopReached()->IsBreak();
        });
        const std::optional<long long> press = broken ? watch.BreakingPress() : std::nullopt;
        if (failed) {
            kept.error = "the game in it ended with an error report at line " +
                         std::to_string(LineOfKeys(quick, watch.KeyLinesGiven())) + ": it cannot go on";
            return kept;
        }
        if (!press) return kept;
        // A cut of a cut recording leaves out a line no later than the cut before it.
        KeptGame shorter = CutBefore(kept.script, *press);
        kept.firstLineLeftOut = shorter.firstLineLeftOut;
        kept.keptPartOfLine = std::move(shorter.keptPartOfLine);
        kept.script = std::move(shorter.script);
        if (watch.BrokenWithNothingToRead()) return kept;
    }
    kept.error = "it does not replay: the game in it stops again and again";
    return kept;
}

std::string KeptText(std::string_view recording, const KeptGame& kept) {
    std::size_t end = recording.size();
    if (kept.firstLineLeftOut > 0) {
        end = 0;
        for (int line = 1; line < kept.firstLineLeftOut && end < recording.size(); ++line) {
            const std::size_t lineEnd = recording.find('\n', end);
            end = lineEnd == std::string_view::npos ? recording.size() : lineEnd + 1;
        }
    }
    std::string text(recording.substr(0, end));
    if (!text.empty() && text.back() != '\n') text += '\n';
    if (kept.keptPartOfLine) text += *kept.keptPartOfLine + '\n';
    return text;
}

ContinuedGame::ContinuedGame(const Script& script, GoLive goLive)
    // A continued game writes no pictures: snap lines are passed over.
    : feed_(script, script_, nullptr), goLive_(std::move(goLive)) {}

void ContinuedGame::Poll(const Frame& frame, KeyboardState& keyboard) {
    if (!live_ && script_.Waiting() && !feed_.Upcoming()) {
        live_ = &goLive_();
        live_->ModeChanged(frame);
    }
    if (live_)
        live_->Poll(frame, keyboard);
    else
        script_.Poll(frame, keyboard);
}

void ContinuedGame::ModeChanged(const Frame& frame) {
    if (live_) live_->ModeChanged(frame);
}

void ContinuedGame::RestoreStartMode() {
    if (live_) live_->RestoreStartMode();
}

TimeOfDay ContinuedGame::Now() {
    if (!live_ || feed_.ClockAhead()) return script_.Now();
    return live_->Now();
}

void ContinuedGame::Beep() {
    if (live_) live_->Beep();
}

void ContinuedGame::ConsoleOutput(std::string_view bytes) {
    if (live_) live_->ConsoleOutput(bytes);
}

void ContinuedGame::Printer(std::string_view bytes) {
    if (live_) live_->Printer(bytes);
}

}  // namespace pelvorin::replay
