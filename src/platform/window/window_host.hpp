// The one paced loop of every window onto the game: a changed frame shown on the beat, the keys
// handed over by the watch's rules, a sleep on the window's events while nothing changes, the
// beat kept unseen while the window is hidden, the beep, the window's own keys (full screen,
// the screenshot, whose note stays a while in the title), and the title telling a pause and a
// demo. A window (SDL, the web page) is a thin
// backend of it: a clock, a wait, its events, a picture, a speaker and a title.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host.hpp"
#include "platform/window/keys.hpp"
#include "platform/window/pacing.hpp"

namespace pelvorin {

// How long a note stays in the window's title.
inline constexpr std::chrono::seconds noteShown{2};

class WindowHost : public Host {
public:
    // Shows a changed frame on the next beat of the pacing, hands the keys over as they arrive,
    // and sleeps on the window's events while nothing changes. A hidden window keeps the beat
    // but draws nothing, and shows the frame once it is seen again.
    void Poll(const Frame& frame, KeyboardState& keyboard) final;
    // The next poll's sleep ends after `limit` at the latest.
    void WakeWithin(std::chrono::milliseconds limit) final;
    // A beep already sounding is not lengthened: a held key must not queue up seconds of tone.
    void Beep() final;
    // Until the player has left (closed the window, or the process was told to stop): the stops
    // then end without waiting for a key nobody will press.
    bool IsConsole() const final { return !PlayerLeft(); }

    using Time = Pacer::Time;
    // What the screenshot key does with the screen: saves it, and says in a few words what
    // became of it, for the window's title. Without one the key does nothing.
    using ScreenshotTaker = std::function<std::string(const Frame&)>;
    void TakeScreenshotsWith(ScreenshotTaker taker) { screenshotTaker_ = std::move(taker); }
    // Shows `note` in the title beside the game's name for `shown`, as the screenshot key's
    // note is shown: for something the player should know of at once.
    void ShowNote(std::string_view note, std::chrono::milliseconds shown = noteShown);

    // The title says "demo" while one plays, and "paused" while its game is; ShowInTitle gets
    // them before the screenshot's note: "demo, paused, saved ...".
    void ShowDemo(bool playing, bool paused) final;

private:
    // --- the backend ---
    // A steady clock, from any fixed start.
    virtual Time Clock() = 0;
    // Sleeps until the window has an event, or until `until` (none: however long it takes).
    virtual void WaitForEvent(std::optional<Time> until) = 0;
    // Takes every event that is waiting, its keys into `keys`.
    virtual void DrainEvents(KeyTranslator& keys) = 0;
    virtual void ShowFrame(const Frame& frame) = 0;
    // The player can see the window: it is not minimised, not hidden, not in a hidden tab.
    virtual bool Visible() = 0;
    // The window was closed, or the process told to stop.
    virtual bool PlayerLeft() const = 0;
    virtual void ToggleFullscreen() = 0;
    // Starts the beep (beep.hpp), where there is a speaker.
    virtual void SoundBeep() = 0;
    // Shows the note beside the game's name in the window's title; an empty one: the name
    // alone. A window without a title of its own (the page) shows none.
    virtual void ShowInTitle(std::string_view /*note*/) {}
    // The game was paused or resumed (by Pause or Ctrl+Num Lock): a window may say so.
    virtual void PauseChanged(bool /*paused*/) {}
    // The screen has stopped changing for now: the window is about to sleep on its events with
    // `frame` shown. A window may finish here what it put off while frames came quickly.
    virtual void Settled(const Frame& /*frame*/) {}

    // Drains the events and does the window's own keys with the game's screen, then hands the
    // keys over (or, once the player has left, the leave).
    void Take(const Frame& frame, KeyboardState& keyboard);
    void WaitUntil(Time due, const Frame& frame, KeyboardState& keyboard);
    // The sleep's end: the wake the game asked for, or the note's, whichever is first.
    std::optional<Time> SleepUntil();
    // The keys of this poll asked for the pause or the break.
    bool AskedThisPoll(const KeyboardState& keyboard) const;
    // The title's note from the game's state and the screenshot's note, where it has changed.
    void Retitle();

    KeyTranslator keys_;
    Pacer pacer_;
    // The last frame taken: shown, or passed over unseen.
    std::optional<std::uint64_t> taken_;
    // A frame was passed over unseen: shown as soon as the window is seen again.
    bool owed_ = false;
    // The beat while the window is hidden.
    std::optional<Time> hiddenBeat_;
    std::optional<std::chrono::milliseconds> wakeWithin_;
    bool leaveSent_ = false;
    bool askedBefore_ = false;  // a pause or break was asked for before this poll
    std::optional<Time> beepEnds_;
    ScreenshotTaker screenshotTaker_;
    // A note is in the title until then.
    std::optional<Time> noteEnds_;
    std::string note_;
    bool paused_ = false;  // as last said to PauseChanged
    bool demo_ = false, demoPaused_ = false;
    std::string title_;  // as last given to ShowInTitle
};

}  // namespace pelvorin
