#include "platform/sdl/sdl_host.hpp"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string_view>

#include "platform/sdl/sdl_drivers.hpp"
#include "platform/sdl/sdl_events.hpp"
#include "platform/sdl/sdl_signals.hpp"
#include "platform/sdl/sdl_speaker.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "platform/sdl/xlib_errors.hpp"

namespace pelvorin {
namespace {

// SDL from its start to its end.
struct SdlSession {
    ~SdlSession() {
        // SDL wakes its own event wait with a message to the window over a second X
        // connection. One still on its way when the window closed comes back as an error,
        // which SDL_Quit would read after putting Xlib's own handler back in place of the
        // game's, and Xlib's answer to it is to end the process with status 1. The X server
        // tidies up after a client that leaves anyway.
        OpenEventsToSignals(false);
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || std::string_view(driver) != "x11") SDL_Quit();
    }
};

}  // namespace

struct SdlHost::Parts {
    explicit Parts(WindowPlan plan) : window(std::move(plan)) {}

    SdlSession session;  // first made, last ended
    SdlWindow window;
    SdlSpeaker speaker;
    SdlKeys keys;
    // The event that ended a wait, taken with the rest at the next drain.
    std::optional<SDL_Event> waited;
    bool left = false;
};

SdlHost::SdlHost(WindowPlan plan) : parts_(std::make_unique<Parts>(std::move(plan))) {}

SdlHost::~SdlHost() = default;

std::optional<std::string> SdlHost::Start() {
    WatchStopSignals();
    // SDL's own messages go to standard error unless told otherwise; they are not the player's
    // business: what fails for the game the game says itself, from SDL_GetError.
    SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The game waits at its prompts for as long as the player likes; the desktop may sleep.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // A window among others: the desktop's compositor stays on.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    ChooseVideoDrivers();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return NoWindow();
    TakeOverXlibErrors();
    SdlWindow& window = parts_->window;
    auto failure = window.Open();
    // A Wayland display that cannot be drawn on, beside an X display that can.
    const char* x11 = SDL_getenv("DISPLAY");
    if (failure && std::string_view(SDL_GetCurrentVideoDriver()) == "wayland" && x11 && *x11 &&
        !SDL_getenv("SDL_VIDEODRIVER")) {
        window.Close();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return *failure + "; " + NoWindow();
        TakeOverXlibErrors();
        failure = window.Open();
    }
    if (failure) return failure;
    WatchWindowInX(window.Handle());
    OpenEventsToSignals(true);
    SDL_StartTextInput();
    if (window.Plan().sound) parts_->speaker.Open();
    return std::nullopt;
}

void SdlHost::ModeChanged(const Frame& frame) {
    SdlWindow& window = parts_->window;
    if (!window.IsOpen()) return;
    window.NewMode(frame);
    if (!window.Shown()) window.Show();
}

void SdlHost::RestoreStartMode() {
    SDL_StopTextInput();
    parts_->window.Close();
}

TimeOfDay SdlHost::Now() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto second = floor<seconds>(now);
    const std::time_t time = system_clock::to_time_t(second);
    std::tm local{};
    localtime_r(&time, &local);
    return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>((now - second) / milliseconds(10))};
}

WindowLeft SdlHost::Left() const {
    return parts_->window.Left();
}

SdlHost::Time SdlHost::Clock() {
    return SteadyClock();
}

void SdlHost::WaitForEvent(std::optional<Time> until) {
    // A beep that has sounded wakes the wait, to close the speaker.
    if (const std::optional<Time> quiet = parts_->speaker.QuietAt()) {
        const Time wake = std::max(*quiet, Clock() + std::chrono::milliseconds(1));
        until = until ? std::min(*until, wake) : wake;
    }
    int milliseconds = -1;
    if (until)
        milliseconds = static_cast<int>(std::max<std::chrono::milliseconds::rep>(
            0, std::chrono::ceil<std::chrono::milliseconds>(*until - Clock()).count()));
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, milliseconds)) parts_->waited = event;
}

void SdlHost::DrainEvents(KeyTranslator& keys) {
    Parts& p = *parts_;
    if (p.waited && HandleEvent(*p.waited, p.window, p.keys)) p.left = true;
    p.waited.reset();
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (HandleEvent(event, p.window, p.keys)) p.left = true;
    p.keys.EndBatch();
    for (const KeyEvent& key : p.keys.made) keys.Take(key);
    p.keys.made.clear();
    if (StopSignalled() || WindowDestroyedFromOutside()) p.left = true;
    p.window.RepaintIfAsked();
    p.speaker.Quieten();
}

void SdlHost::ShowFrame(const Frame& frame) {
    parts_->window.ShowFrame(frame);
}

bool SdlHost::Visible() {
    return parts_->window.Visible();
}

bool SdlHost::PlayerLeft() const {
    return parts_->left;
}

void SdlHost::ToggleFullscreen() {
    parts_->window.ToggleFullscreen();
}

void SdlHost::SoundBeep() {
    parts_->speaker.Beep();
}

void SdlHost::ShowInTitle(std::string_view note) {
    parts_->window.ShowInTitle(note);
}

}  // namespace pelvorin
