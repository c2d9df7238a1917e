/*
 * Times the screens and beeps of a run and feeds them to the clip writers, cut between two points.
 * A poll goes through Show, which files the frame under the current time, then Polled, where time
 * moves on. Until the start of the cut is reached, frames and beeps are held; Begin then gives
 * them out, and later ones pass through Deliver and DeliverBeep to Each, which turns run time into
 * clip time and applies the limits. Cut and Add belong before the first Show; Finish comes last
 * and closes what is still open.
 */
#include "apps/replay/shared_run.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <utility>

namespace pelvorin {

namespace {

std::string SecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

double ProcessorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

// Splits at the first point, so a second one lands in the fraction and fails the digit test.
// "12.5" gives 12, then adds 5 * 0.1; "5." and ".5" pass, while a lone "." and the empty text do
// not.
std::optional<ClipPoint> ParseClipPoint(std::string_view text) {
    if (text == "intro-end") return ClipPoint{ClipPoint::Kind::IntroEnd, 0};
    if (text == "end") return ClipPoint{ClipPoint::Kind::End, 0};
    // Digits with at most one point among them: no sign, no exponent, nothing after.
    const std::size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view part =
        point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    const auto digits = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (text.empty() || text.size() > 16 || !digits(whole) || !digits(part) ||
        (whole.empty() && part.empty()))
        return std::nullopt;
    double seconds = 0;
    for (const char c : whole) seconds = seconds * 10 + (c - '0');
    double scale = 0.1;
    for (const char c : part) seconds += (c - '0') * scale, scale /= 10;
    return ClipPoint{ClipPoint::Kind::Seconds, seconds};
}

void SharedRun::Cut(std::optional<ClipPoint> from, std::optional<ClipPoint> to) {
    // With only an end given, the clip starts at 0 rather than at the default point before the
    // intro's end; with only a start, it runs to the end of the recording.
    defaultCut_ = !from && !to;
    if (from || to) from_ = from.value_or(ClipPoint{ClipPoint::Kind::Seconds, 0});
    if (to) to_ = *to;
}

void SharedRun::Add(std::string name, std::unique_ptr<ClipSink> sink) {
    clips_.push_back({std::move(name), std::move(sink)});
}

// Nothing while the intro's end is still unknown, and for a start at the recording's end. The
// offset is negative by default: an intro ending at 12 s gives 7, one ending at 3 s gives 0.
std::optional<double> SharedRun::From() const {
    switch (from_.kind) {
        case ClipPoint::Kind::Seconds:
            return from_.seconds;
        case ClipPoint::Kind::IntroEnd:
            if (introEnd_) return std::max(0.0, *introEnd_ + from_.seconds);
            return std::nullopt;
        case ClipPoint::Kind::End:
            break;
    }
    return std::nullopt;
}

void SharedRun::Hold(const Frame& frame, double seconds) {
    // What may still be the clip's start: the frames after the start's earliest possible time,
    // and the last one before it, shown from the start.
    const double earliest = from_.kind == ClipPoint::Kind::IntroEnd ? seconds + from_.seconds : from_.seconds;
    // The intro ends now at the earliest, so with the default cut at 20 s the start cannot lie
    // before 15. Of frames held at 14, 14.8 and 15.3 the first goes, but 14.8 stays: it is the
    // screen still showing at 15.
    while (held_.size() > 1 && held_[1].seconds <= earliest) {
        spare_ = std::move(held_.front().pixels);
        held_.pop_front();
    }
    Held held;
    held.pixels = std::move(spare_);
    held.Take(frame, seconds);
    held_.push_back(std::move(held));
    // A beep does not last as a screen does, so none from before the earliest start is kept.
    heldBeeps_.erase(
        std::remove_if(heldBeeps_.begin(), heldBeeps_.end(), [&](double at) { return at < earliest; }),
        heldBeeps_.end());
}

void SharedRun::Held::Take(const Frame& from, double at) {
    pixels.assign(from.pixels, from.pixels + static_cast<std::size_t>(from.width) * from.height);
    palette = *from.palette;
    // This copies the source's pointers too; View replaces them with this object's own buffers.
    frame = from;
    seconds = at;
}

// The pointers are set on each call because a Held is moved about, which would leave a stored
// palette address behind. The view holds only until this Held is moved or taken into again.
Frame SharedRun::Held::View() const {
    Frame view = frame;
    view.pixels = pixels.data();
    view.palette = &palette;
    return view;
}

void SharedRun::Begin() {
    begun_ = true;
    const double start = From().value_or(0);
    if (start > 0) {
        std::string comment = "pelvorin-replay: the recording from " + SecondsText(start) + " on";
        if (defaultCut_)
            comment += " (the intro's last " + SecondsText(introKeptSeconds) +
                       " before the first key; --whole keeps it all)";
        // The comment goes to the sinks before any frame does.
        for (Clip& clip : clips_) clip.sink->Describe(comment);
    }
    std::deque<Held> held = std::move(held_);
    std::vector<double> beeps = std::move(heldBeeps_);
    held_.clear();
    heldBeeps_.clear();
    std::size_t first = 0;
    while (first + 1 < held.size() && held[first + 1].seconds <= start) ++first;
    // The first frame given may be older than the start and is then timed at the start, so that
    // the clip opens with a picture at 0. A beep already given is set to -1, which keeps the last
    // loop from giving it again.
    for (std::size_t i = first; i < held.size(); ++i) {
        // The beeps before this frame first, so that the times given never go back.
        for (double& beep : beeps)
            if (beep >= start && beep < held[i].seconds) DeliverBeep(std::exchange(beep, -1.0));
        Deliver(held[i].View(), std::max(start, held[i].seconds));
    }
    for (const double beep : beeps)
        if (beep >= start) DeliverBeep(beep);
}

template <typename Call>
void SharedRun::Each(double seconds, Call call) {
    if (!clock) clock = ProcessorSeconds;
    const double start = From().value_or(0);
    for (Clip& clip : clips_) {
        if (!clip.open) continue;
        call(*clip.sink, seconds - start);
        // Looked at after the call, so a file can pass the limit by what that one call wrote.
        if (clip.sink->Bytes() >= clipBytesLimit)
            Stop(clip, seconds - start,
                 "its file has reached " + std::to_string(clipBytesLimit >> 20) +
                     " MiB, the most a clip may hold");
    }
    // Processor time is shared by the whole run, so reaching this limit ends the clips still open
    // together, not just one.
    if (clock() < clipProcessorSecondsLimit) return;
    for (Clip& clip : clips_)
        if (clip.open)
            Stop(clip, seconds - start,
                 "the run has taken " + SecondsText(clipProcessorSecondsLimit) +
                     " of processor time, the most a run with clips may");
}

// The file is closed properly at its present length, yet failed makes the run's Finish return
// false. If closing fails, that error is told in place of the limit.
void SharedRun::Stop(Clip& clip, double seconds, const std::string& why) {
    clip.open = false;
    clip.failed = true;
    std::string error;
    if (!clip.sink->Finish(seconds, &error)) {
        if (say) say(clip.name + ": " + error);
        return;
    }
    if (say)
        say(clip.name + ": the clip ends at " + SecondsText(seconds) + ": " + why +
            " (see LIMITS in pelvorin-replay(6))");
}

void SharedRun::AdvanceTo(double seconds) {
    advanced_ = std::max(advanced_, From().value_or(0));
    // From 7 to 9.5 this steps to 8 and 9; the remainder is left to the caller's own frame, beep
    // or finish. The next step is then never earlier than the time just reached, so sinks do not
    // see time go back. A step may close the last clip, hence the test on each round.
    while (advanced_ + stepSeconds < seconds && AnyOpen()) {
        advanced_ += stepSeconds;
        Each(advanced_, [](ClipSink& sink, double at) { sink.Advance(at); });
    }
}

void SharedRun::Deliver(const Frame& frame, double seconds) {
    if (to_.kind == ClipPoint::Kind::Seconds && seconds >= to_.seconds) return;
    // While the intro's end is unknown nothing is dropped here, as the run has not come to it yet.
    if (to_.kind == ClipPoint::Kind::IntroEnd && introEnd_ && seconds >= *introEnd_) return;
    AdvanceTo(seconds);
    // A writer that failed tells why when it is finished.
    Each(seconds, [&](ClipSink& sink, double at) { sink.AddFrame(frame, at); });
}

void SharedRun::DeliverBeep(double seconds) {
    if (to_.kind == ClipPoint::Kind::Seconds && seconds >= to_.seconds) return;
    if (to_.kind == ClipPoint::Kind::IntroEnd && introEnd_ && seconds >= *introEnd_) return;
    AdvanceTo(seconds);
    Each(seconds, [&](ClipSink& sink, double at) { sink.AddBeep(at); });
}

void SharedRun::GiveLatest() {
    if (!latestAny_) return;
    latestAny_ = false;
    Deliver(latest_.View(), latest_.seconds);
}

bool SharedRun::AnyOpen() const {
    return std::any_of(clips_.begin(), clips_.end(), [](const Clip& clip) { return clip.open; });
}

void SharedRun::Show(const Frame& frame, bool lasting) {
    // The second test lets the first frame through whatever its version number.
    if (frame.version == shownVersion_ && shownAny_) return;
    if (!AnyOpen()) return;  // every clip has ended: the rest of the game costs nothing more
    shownVersion_ = frame.version;
    shownAny_ = true;
    if (!frame.pixels || !frame.palette) {
        liveAny_ = false;  // the text mode has no picture to show, and the display is another
        return;
    }
    const double seconds = Seconds();
    if (!begun_) {
        const std::optional<double> from = From();
        // A frame exactly at the start is held too, since another at the same time may still
        // replace it.
        if (!from || seconds <= *from) return Hold(frame, seconds);
        Begin();
    }
    if (latestAny_ && latest_.seconds < seconds) GiveLatest();
    latestAny_ = liveAny_ = false;  // both at this time, or given already
    if (lasting) {
        // Only the pointers are copied here. Time moves on in Polled alone, which gives this frame
        // out before the game can draw again.
        live_ = frame;
        liveSeconds_ = seconds;
        liveAny_ = true;
    } else {
        latest_.Take(frame, seconds);
        latestAny_ = true;
    }
}

void SharedRun::Beep() {
    if (!AnyOpen()) return;
    const double seconds = Seconds();
    if (!begun_) return heldBeeps_.push_back(seconds);
    // A beep at the latest frame's own time leaves it waiting for the frames after it.
    if (latestAny_ && latest_.seconds < seconds) GiveLatest();
    DeliverBeep(seconds);
}

void SharedRun::Polled(const Frame& frame, bool handed, std::chrono::milliseconds pause) {
    const bool intro = frame.mode == ScreenMode::Title;
    const double before = Seconds();
    if (intro) ++introPolls_;
    // Both additions come before the comparison below, so an intro poll or a pause above zero
    // releases the pending frame under its old time.
    if (handed) paused_ += pause;
    // The time moves on: the display this poll showed is the last at the time before.
    if (liveAny_ && Seconds() > before) {
        liveAny_ = false;
        Deliver(live_, liveSeconds_);
    }
    if (!handed) return;
    if (intro && !introEnd_) {
        // Taken after the pause was added, so the player's wait before the first key still counts
        // as intro. That may settle the start at a time already past, and what was held is then
        // given at once.
        introEnd_ = Seconds();
        const std::optional<double> from = From();
        if (!begun_ && from && *from <= *introEnd_) Begin();
    }
}

bool SharedRun::Finish() {
    const double end = Seconds() + finalSeconds;
    if (!introEnd_) introEnd_ = Seconds();  // a run that never left the intro: it ends with the run
    const std::optional<double> from = From();
    bool written = true;
    // Also taken when the start is the recording's end, for which From has no time.
    if (!from || *from >= end) {
        for (Clip& clip : clips_)
            if (clip.open) {
                clip.open = false;
                if (say)
                    say(clip.name + ": nothing to show: the recording lasts " + SecondsText(end) +
                        ", the clip starts at " + SecondsText(from.value_or(end)));
            }
        return false;
    }
    if (!begun_) Begin();
    // A display a poll showed may be gone by now (the start-up display is back): only a copy is
    // given. The tool shows the last display, as a copy, before it goes.
    liveAny_ = false;
    GiveLatest();
    double last = end;
    if (to_.kind == ClipPoint::Kind::Seconds) last = std::min(last, to_.seconds);
    if (to_.kind == ClipPoint::Kind::IntroEnd) last = std::min(last, *introEnd_);
    // A run at 40 s ends at 43; with a cut from 7 to 30, last is 30 and the clip lasts 23 s. These
    // steps can still hit a limit, so failed is read only afterwards.
    AdvanceTo(last);
    for (Clip& clip : clips_) {
        written = written && !clip.failed;
        if (!clip.open) continue;
        clip.open = false;
        std::string error;
        if (last <= *from) {
            if (say)
                say(clip.name + ": nothing to show from " + SecondsText(*from) + " to " + SecondsText(last));
            written = false;
        } else if (!clip.sink->Finish(last - *from, &error)) {
            if (say) say(clip.name + ": " + error);
            written = false;
        }
    }
    return written;
}

void ReplayHost::Poll(const Frame& frame, KeyboardState& keyboard) {
    if (!shared || !pace) return HeadlessHost::Poll(frame, keyboard);
    shared->Show(frame);
    const std::chrono::milliseconds pause = pace->PauseBeforeLook(frame);
    // A changed count after the base poll is how a handed key line or closing break is noticed.
    // Show has to come first, while the time is still that of this display.
    const std::int64_t handed = pace->Handed();
    HeadlessHost::Poll(frame, keyboard);
    shared->Polled(frame, pace->Handed() != handed, pause);
}

void ReplayHost::Beep() {
    HeadlessHost::Beep();
    if (shared) shared->Beep();
}

void ReplayHost::RestoreStartMode() {
    if (beforeRestore) beforeRestore();
    HeadlessHost::RestoreStartMode();
}

}  // namespace pelvorin
