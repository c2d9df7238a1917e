// Apart from the rest of the window: Xlib's headers define names such as KeyPress and None.
#include "platform/sdl/x11_title.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace pelvorin {

void GiveXTheTitle(SDL_Window* window, const std::string& title) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    Display* display = info.info.x11.display;
    XChangeProperty(display, info.info.x11.window, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    XFlush(display);
}

}  // namespace pelvorin
