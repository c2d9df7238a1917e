#include "replay/recorder.hpp"

#include <algorithm>
#include <ctime>

#include "replay/script.hpp"
#include "screen/codepage.hpp"

namespace pelvorin::replay {

std::string RecordingHeader(std::string version) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Written field by field: the page's C library would bring a whole strftime into its glue,
    // and its printf into the page, for this one line.
    const std::string date = ZeroPadded(local.tm_year + 1900, 4) + "-" + ZeroPadded(local.tm_mon + 1, 2) +
                             "-" + ZeroPadded(local.tm_mday, 2) + " " + ZeroPadded(local.tm_hour, 2) + ":" +
                             ZeroPadded(local.tm_min, 2) + ":" + ZeroPadded(local.tm_sec, 2);
    if (!version.empty() && version.back() == '\n') version.pop_back();
    return version + ", recorded " + date + "; play it back with pelvorin-replay or pelvorin --play";
}

RecordedSoFar RecordedIn(const Script& script, std::size_t bytes) {
    RecordedSoFar written{.bytes = bytes};
    for (const Command& command : script.commands) {
        written.idleLooks += command.idlePolls;
        written.waitHundredths += command.waitHundredths;
        if (command.kind == Command::Kind::Clock) written.clock = command.time;
    }
    return written;
}

void Recorder::Reached(bool& told, const char* what) {
    if (told) return;
    told = true;
    if (tellLimit_) tellLimit_(what);
}

std::optional<std::string> NotRecordedBy(std::string_view text, std::string version) {
    if (!version.empty() && version.back() == '\n') version.pop_back();
    const std::string_view first = text.substr(0, text.find('\n'));
    if (first.starts_with("# " + version + ",")) return std::nullopt;
    const std::string game = version.substr(0, version.find(' ') + 1);
    if (first.starts_with("# ") && first.substr(2).starts_with(game))
        return "it was kept by another version of the game (" +
               Printable(first.substr(2, first.find(',') - 2)) + "), which may play otherwise; this is " +
               version;
    return "it is not a game pelvorin kept: its first line is not the game's";
}

void Recorder::Write(const std::string& line) {
    // A line past the limit would make the whole script one that no replay reads.
    if (full_ || bytes_ + line.size() + 1 > maxScriptBytes) {
        Reached(full_, "the recording is full (1 MiB): the rest of this game is not kept");
        return;
    }
    bytes_ += line.size() + 1;
    if (!failed_ && !sink_(line)) failed_ = true;
}

void Recorder::WriteCommand(const Command& command) {
    if (const std::optional<std::string> line = FormatCommand(command)) Write(*line);
}

void Recorder::WriteIdle() {
    if (idleLooks_ > 0) WriteCommand({.kind = Command::Kind::Idle, .idlePolls = idleLooks_});
    idleWritten_ += idleLooks_;
    idleLooks_ = 0;
}

void Recorder::WriteWait(std::chrono::steady_clock::duration since) {
    using Hundredths = std::chrono::duration<long long, std::ratio<1, 100>>;
    const long long hundredths = std::chrono::round<Hundredths>(since).count();
    if (hundredths < shortestWaitHundredths) return;
    // A script holds at most an hour of waits: a longer game keeps the rest at the demo's pace.
    const int wait = static_cast<int>(std::min<long long>(hundredths, maxWaitHundredths - waitWritten_));
    if (wait < hundredths)
        Reached(waitsFull_, "the recording holds an hour of pauses: the later ones are left out");
    if (wait <= 0) return;
    WriteCommand({.kind = Command::Kind::Wait, .waitHundredths = wait});
    waitWritten_ += wait;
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
        // A script holds at most an hour of the intro: the frames after it are not written, and
        // the game after the intro is the same without them.
        if (ready && frame.mode == ScreenMode::Title) {
            if (idleWritten_ + idleLooks_ < maxIdlePolls)
                ++idleLooks_;
            else
                Reached(introFull_, "the recording holds an hour of the intro: the rest of it is not kept");
        }
        return;
    }
    WriteIdle();
    // In the intro the idle looks already tell the time; keys pressed ahead come at once.
    const std::chrono::steady_clock::time_point now = stopwatch_();
    if (ready && frame.mode != ScreenMode::Title) WriteWait(now - lastKeys_);
    lastKeys_ = now;
    // So many keys in one look that a line cannot hold them: the rest follow as pressed ahead,
    // each line at the next look.
    for (std::size_t from = 0; from < presses_.size(); from += maxKeysOnALine) {
        const auto begin = presses_.begin() + static_cast<std::ptrdiff_t>(from);
        const auto end =
            presses_.begin() + static_cast<std::ptrdiff_t>(std::min(presses_.size(), from + maxKeysOnALine));
        WriteCommand({.kind = Command::Kind::Keys, .keys = {begin, end}, .ahead = !ready || from > 0});
    }
}

void Recorder::RestoreStartMode() {
    // A game left in the intro by closing the window: its last frames.
    WriteIdle();
    device_.RestoreStartMode();
}

TimeOfDay Recorder::Now() {
    const TimeOfDay now = device_.Now();
    if (!(now == clock_)) WriteCommand({.kind = Command::Kind::Clock, .time = now});
    clock_ = now;
    return now;
}

}  // namespace pelvorin::replay
