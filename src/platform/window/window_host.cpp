#include "platform/window/window_host.hpp"

#include <algorithm>
#include <string_view>

#include "platform/window/beep.hpp"
#include "screen/keyboard.hpp"

namespace pelvorin {
namespace {

// A hidden window may be woken seldom (a browser wakes a hidden tab about once a second): the
// beats it missed are made up, but never more than this.
constexpr auto longestCatchUp = std::chrono::seconds(60);

bool RequestWaiting(const KeyboardState& keyboard) {
    return keyboard.pauseToggleRequested || keyboard.breakRequested;
}

}  // namespace

void WindowHost::Retitle() {
    std::string title;
    for (const std::string_view part :
         {std::string_view(demo_ ? "demo" : ""), std::string_view(paused_ || demoPaused_ ? "paused" : ""),
          std::string_view(note_)})
        if (!part.empty()) title += (title.empty() ? "" : ", ") + std::string(part);
    if (title == title_) return;
    title_ = title;
    ShowInTitle(title_);
}

void WindowHost::ShowDemo(bool playing, bool paused) {
    demo_ = playing;
    demoPaused_ = playing && paused;
    Retitle();
}

bool WindowHost::AskedThisPoll(const KeyboardState& keyboard) const {
    return !askedBefore_ && RequestWaiting(keyboard);
}

void WindowHost::Take(const Frame& frame, KeyboardState& keyboard) {
    DrainEvents(keys_);
    for (; keys_.fullscreenToggles > 0; --keys_.fullscreenToggles) ToggleFullscreen();
    for (; keys_.screenshots > 0; --keys_.screenshots) {
        if (screenshotTaker_) ShowNote(screenshotTaker_(frame));
    }
    if (noteEnds_ && Clock() >= *noteEnds_) {
        noteEnds_.reset();
        note_.clear();
        Retitle();
    }
    if (PlayerLeft()) {
        if (!leaveSent_) keyboard.Leave();
        leaveSent_ = true;
        keys_.presses.clear();
        return;
    }
    // A pause or a break the keys asked for in this poll is taken by the game before the next
    // keystroke, however many have come by now.
    if (!AskedThisPoll(keyboard)) HandOver(keys_.presses, keyboard);
}

void WindowHost::ShowNote(std::string_view note, std::chrono::milliseconds shown) {
    note_ = note;
    Retitle();
    noteEnds_ = Clock() + shown;
}

void WindowHost::WaitUntil(Time due, const Frame& frame, KeyboardState& keyboard) {
    for (Time now = Clock(); now < due && !PlayerLeft(); now = Clock()) {
        WaitForEvent(due);
        Take(frame, keyboard);
    }
}

std::optional<WindowHost::Time> WindowHost::SleepUntil() {
    std::optional<Time> until;
    if (wakeWithin_) until = Clock() + *wakeWithin_;
    if (noteEnds_) until = until ? std::min(*until, *noteEnds_) : *noteEnds_;
    return until;
}

void WindowHost::Poll(const Frame& frame, KeyboardState& keyboard) {
    if (keyboard.paused != paused_) {
        PauseChanged(paused_ = keyboard.paused);
        Retitle();
    }
    askedBefore_ = RequestWaiting(keyboard);
    Take(frame, keyboard);
    if (!PlayerLeft() && (frame.version != taken_ || (owed_ && Visible()))) {
        taken_ = frame.version;
        if (Visible()) {
            hiddenBeat_.reset();
            const Time due = pacer_.Due(Clock());
            WaitUntil(due, frame, keyboard);
            if (!PlayerLeft()) {
                owed_ = !Visible();
                if (!owed_) ShowFrame(frame);
                pacer_.Shown(due, Clock());
            }
        } else {
            // The beat goes on unseen: the intro runs at its pace, and is drawn once the window
            // is seen again.
            const Time now = Clock();
            hiddenBeat_ = hiddenBeat_ ? std::max(*hiddenBeat_ + pacingInterval, now - longestCatchUp) : now;
            WaitUntil(*hiddenBeat_, frame, keyboard);
            owed_ = true;
        }
    } else if (!PlayerLeft() && keys_.presses.empty() && (keyboard.Empty() || keyboard.paused) &&
               !AskedThisPoll(keyboard)) {
        // Nothing to do: sleep until the window has news.
        if (!owed_) Settled(frame);
        WaitForEvent(SleepUntil());
        Take(frame, keyboard);
    }
    wakeWithin_.reset();
}

void WindowHost::WakeWithin(std::chrono::milliseconds limit) {
    wakeWithin_ = std::max(limit, std::chrono::milliseconds(0));
}

void WindowHost::Beep() {
    const Time now = Clock();
    if (beepEnds_ && now < *beepEnds_) return;
    beepEnds_ = now + beepOver;
    SoundBeep();
}

}  // namespace pelvorin
