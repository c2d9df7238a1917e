// Apart from the rest of the window: Xlib's headers define names such as KeyPress and None.
#include "platform/sdl/xlib_errors.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string_view>

namespace pelvorin {
namespace {

// Xlib calls its handlers on whichever thread made the call that failed: SDL's wake-ups of
// its event wait are sent from other threads.
std::atomic<unsigned long> watched{0};  // the window's X id
std::atomic<bool> windowGone{false};
std::atomic<bool> refusalSaid{false};

int OnRefusal(Display* display, XErrorEvent* error) {
    // No window of the game's is ever used after it destroys it itself, but for a wake-up still
    // on its way: a window that is not there was destroyed by another program.
    const unsigned long window = watched;
    if (window && error->resourceid == window &&
        (error->error_code == BadWindow || error->error_code == BadDrawable)) {
        windowGone = true;
        return 0;
    }
    if (windowGone || refusalSaid.exchange(true)) return 0;
    char reason[160] = "";
    XGetErrorText(display, error->error_code, reason, sizeof reason);
    std::fprintf(stderr, "pelvorin: the X display refused the window a request: %s; the game plays on\n",
                 reason);
    return 0;
}

// Xlib must not be called again on a display that has gone: the game ends here. The
// recording, if there is one, has reached its file line by line: nothing of it waits in a
// buffer.
int OnDisplayLost(Display* display) {
    std::fprintf(stderr, "pelvorin: lost the connection to the X display %s\n", DisplayString(display));
    _exit(displayLostStatus);
}

}  // namespace

void TakeOverXlibErrors() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string_view(driver) != "x11") return;
    XSetErrorHandler(OnRefusal);
    XSetIOErrorHandler(OnDisplayLost);
}

void WatchWindowInX(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    watched = info.info.x11.window;
    windowGone = false;
    // X's own events come as SDL's, for the window's destruction among them.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool DestroyedFromOutside(const SDL_Event& event) {
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    return x.type == DestroyNotify && watched != 0 && x.xdestroywindow.window == watched;
}

bool WindowDestroyedFromOutside() {
    return windowGone;
}

}  // namespace pelvorin
