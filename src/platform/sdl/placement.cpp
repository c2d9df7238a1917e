// Apart from the rest of the window: Xlib's headers define names such as KeyPress and None.
#include "platform/sdl/placement.hpp"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/window/placement.hpp"

namespace pelvorin {

// Takes the position flags out of the window's size hints, so the window manager picks the place
// itself. The hints are read first and written back whole, which keeps the others, such as size
// limits, as they were. Outside X11, or where the window has no such hints, nothing changes.
void LeavePlacingToWindowManager(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads the version from the struct to know its layout, so it is set before the call.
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

bool LandsOnDisplays(int x, int y, int width, int height) {
    std::vector<ScreenRect> screens;
    // The usable bounds leave out panels and docks; the full bounds are asked for only when those
    // fail, and a display that gives neither is passed over.
    for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display)
        if (SDL_Rect bounds{};
            SDL_GetDisplayUsableBounds(display, &bounds) == 0 || SDL_GetDisplayBounds(display, &bounds) == 0)
            screens.push_back({bounds.x, bounds.y, bounds.w, bounds.h});
    return LandsOnScreen({x, y, width, height}, screens);
}

namespace {

// Reads the four frame widths from a window's property. A property that is not there yet, or has
// another type, format or count, gives nullopt, so a caller can simply ask again.
std::optional<FrameExtents> FrameExtentsOf(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<FrameExtents> frame;
    if (XGetWindowProperty(display, window, property, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data && format == 32 && count == 4) {
        // Xlib hands over format 32 data as an array of long, even where a long has 64 bits, so it
        // must not be read as 32-bit integers.
        const auto* values = reinterpret_cast<const long*>(data);
        frame = FrameExtents{static_cast<int>(values[0]), static_cast<int>(values[1]),
                             static_cast<int>(values[2]), static_cast<int>(values[3])};
    }
    // Freed outside the check above, as a property of the wrong shape can come with memory too.
    if (data) XFree(data);
    return frame;
}

// The window the running window manager names on the root window as its own; none where no
// window manager runs.
std::optional<Window> WindowManagerCheck(Display* display) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<Window> check;
    if (XGetWindowProperty(display, DefaultRootWindow(display),
                           XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        data && format == 32 && count == 1)
        check = *reinterpret_cast<const Window*>(data);
    if (data) XFree(data);
    return check;
}

// Looks for an atom in the list the window manager keeps on the root window. The length in the
// request counts 32-bit units, so up to 4096 atoms are read; with no list the answer is false.
bool Supported(Display* display, Atom wanted) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
    if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == wanted;
    }
    if (data) XFree(data);
    return found;
}

}  // namespace

// Asks the window manager how wide a frame it would put round a window not yet shown, then waits
// for the answer. Gives nullopt outside X11, where the request is not supported, or when no answer
// comes in time.
std::optional<FrameExtents> FrameBeforeShowing(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    Display* display = info.info.x11.display;
    const Window x11 = info.info.x11.window;
    const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    // Without this, a window manager that ignores the request would cost the full wait below.
    if (!Supported(display, request)) return std::nullopt;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = x11;
    event.xclient.message_type = request;
    event.xclient.format = 32;
    // The message goes to the root window with the masks a window manager listens on; the window
    // it is about is named in the event itself.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XFlush(display);
    // The answer is a property on the window; a window manager that says it gives one does so
    // at once, so a tenth of a second is plenty.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    for (;;) {
        // Looked at before the deadline is checked, so the property is read at least once, and
        // once more after the last sleep.
        if (const auto frame = FrameExtentsOf(display, x11, extents)) return frame;
        if (std::chrono::steady_clock::now() > giveUp) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool WindowManagerDoesFullscreen(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Outside X11 there is no such window manager to ask, and the answer is yes.
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    // Both are needed: a running window manager that names its check window, and full screen in
    // its list.
    return WindowManagerCheck(display) &&
           Supported(display, XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
}

}  // namespace pelvorin
