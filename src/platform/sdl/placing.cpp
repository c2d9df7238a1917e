// Apart from the rest of the window: Xlib's headers define names such as KeyPress and None.
#include "platform/sdl/placing.hpp"

#include <SDL_syswm.h>
#include <X11/Xutil.h>

namespace pelvorin {

// Reads the window's WM_NORMAL_HINTS, clears the two position flags and writes the rest back, so
// that other hints, such as the smallest size set before this call, survive. Without hints to
// read, nothing is written.
void LeavePlacingToWindowManager(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo checks this version and fails if it is not filled in first.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    long supplied = 0;
    if (XGetWMNormalHints(info.info.x11.display, info.info.x11.window, hints, &supplied)) {
        hints->flags &= ~(USPosition | PPosition);
        XSetWMNormalHints(info.info.x11.display, info.info.x11.window, hints);
    }
    XFree(hints);
}

}  // namespace pelvorin
