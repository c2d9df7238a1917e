#include "platform/window/window_host.hpp"

#include <algorithm>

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

bool WindowHost::AskedThisPoll(const KeyboardState& keyboard) const {
    return !askedBefore_ && RequestWaiting(keyboard);
}

void WindowHost::Take(KeyboardState& keyboard) {
    DrainEvents(keys_);
    for (; keys_.fullscreenToggles > 0; --keys_.fullscreenToggles) ToggleFullscreen();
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

void WindowHost::WaitUntil(Time due, KeyboardState& keyboard) {
    for (Time now = Clock(); now < due && !PlayerLeft(); now = Clock()) {
        WaitForEvent(due);
        Take(keyboard);
    }
}

void WindowHost::Poll(const Frame& frame, KeyboardState& keyboard) {
    if (keyboard.paused != paused_) PauseChanged(paused_ = keyboard.paused);
    askedBefore_ = RequestWaiting(keyboard);
    Take(keyboard);
    if (!PlayerLeft() && (frame.version != taken_ || (owed_ && Visible()))) {
        taken_ = frame.version;
        if (Visible()) {
            hiddenBeat_.reset();
            const Time due = pacer_.Due(Clock());
            WaitUntil(due, keyboard);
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
            WaitUntil(*hiddenBeat_, keyboard);
            owed_ = true;
        }
    } else if (!PlayerLeft() && keys_.presses.empty() && (keyboard.Empty() || keyboard.paused) &&
               !AskedThisPoll(keyboard)) {
        // Nothing to do: sleep until the window has news.
        WaitForEvent(wakeWithin_ ? std::optional<Time>(Clock() + *wakeWithin_) : std::nullopt);
        Take(keyboard);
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
