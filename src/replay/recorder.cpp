#include "replay/recorder.hpp"

#include <ctime>

#include "replay/script.hpp"

namespace pelvorin::replay {

std::string RecordingHeader(std::string version) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
    if (!version.empty() && version.back() == '\n') version.pop_back();
    return version + ", recorded " + date + "; play it back with pelvorin-replay or pelvorin --play";
}

void Recorder::Write(const std::string& line) {
    if (!failed_ && !sink_(line)) failed_ = true;
}

void Recorder::WriteIdle() {
    if (idleLooks_ > 0) Write(FormatCommand({.kind = Command::Kind::Idle, .idlePolls = idleLooks_}));
    idleLooks_ = 0;
}

void Recorder::Poll(const Frame& frame, KeyboardState& keyboard) {
    // A replay hands keys over at a look that finds the queue used up (or the game paused);
    // keys that came while the game still had some to read are marked as pressed ahead.
    const bool ready = keyboard.Empty() || keyboard.paused;
    presses_.clear();
    keyboard.witness = &presses_;
    device_.Poll(frame, keyboard);
    keyboard.witness = nullptr;
    if (presses_.empty()) {
        if (ready && frame.mode == ScreenMode::Title) ++idleLooks_;
        return;
    }
    WriteIdle();
    Write(FormatCommand({.kind = Command::Kind::Keys, .keys = presses_, .ahead = !ready}));
}

void Recorder::RestoreStartMode() {
    // A game left in the intro by closing the window: its last frames.
    WriteIdle();
    device_.RestoreStartMode();
}

TimeOfDay Recorder::Now() {
    const TimeOfDay now = device_.Now();
    if (!(now == clock_)) Write(FormatCommand({.kind = Command::Kind::Clock, .time = now}));
    clock_ = now;
    return now;
}

}  // namespace pelvorin::replay
