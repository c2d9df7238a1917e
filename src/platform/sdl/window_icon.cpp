// Apart from the rest of the window: Xlib's headers define names such as KeyPress and None.
#include "platform/sdl/window_icon.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace pelvorin {

void SetWindowIcons(SDL_Window* window) {
    // SDL gives a window one icon; elsewhere than on X that is all there is.
    constexpr int sdlSize = 64;
    const std::uint32_t* pixels = windowIconPixels;
    for (const int size : kWindowIconSizes) {
        if (size == sdlSize) {
            if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
                    const_cast<std::uint32_t*>(pixels), size, size, 32, size * 4, SDL_PIXELFORMAT_ARGB8888)) {
                SDL_SetWindowIcon(window, icon);
                SDL_FreeSurface(icon);
            }
        }
        pixels += size * size;
    }
    // On X every size goes into _NET_WM_ICON, in place of SDL's one: the window manager takes
    // the one that fits its title bar, task bar or switcher. Xlib hands over format 32 as longs.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    std::vector<long> words;
    words.reserve(2 * kWindowIconSizes.size() + kWindowIconWords);
    pixels = windowIconPixels;
    for (const int size : kWindowIconSizes) {
        words.push_back(size);
        words.push_back(size);
        words.insert(words.end(), pixels, pixels + size * size);
        pixels += size * size;
    }
    Display* display = info.info.x11.display;
    XChangeProperty(display, info.info.x11.window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(words.data()),
                    static_cast<int>(words.size()));
    XFlush(display);
}

}  // namespace pelvorin
