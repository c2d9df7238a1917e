#include "platform/sdl/sdl_drivers.hpp"

#include <SDL.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/sdl/wayland.hpp"

namespace pelvorin {
namespace {

// A Wayland display without a keyboard is passed over, and the reason kept for the one line.
std::optional<std::string> waylandUnfit;

// libdecor draws a Wayland window's title bar through a plugin; without one it does nothing
// but complain on standard error.
bool TitleBarsCanBeDrawn() {
    const char* chosen = SDL_getenv("LIBDECOR_PLUGIN_DIR");
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(chosen && *chosen ? chosen : PELVORIN_LIBDECOR_PLUGINS, error))
        if (entry.path().extension() == ".so") return true;
    return false;
}

// SDL's drivers of one kind, in SDL's order, but those passed over: the list for its hint.
template <typename PassOver>
std::string DriverList(int count, const char* (*driver)(int), PassOver passOver) {
    std::string drivers;
    for (int i = 0; i < count; ++i) {
        const std::string_view name = driver(i);
        if (passOver(name)) continue;
        drivers += drivers.empty() ? "" : ",";
        drivers += name;
    }
    return drivers;
}

// A folder libpulse uses as its own: there, and the player's, or one it can make.
bool PulseCanHaveFolder(const std::filesystem::path& folder) {
    struct stat status {};
    if (lstat(folder.c_str(), &status) == 0) return S_ISDIR(status.st_mode) && status.st_uid == getuid();
    return access(folder.parent_path().c_str(), W_OK | X_OK) == 0;
}

// libpulse looks for its server in a folder of its own, which it makes where it is not there
// yet: the one PULSE_RUNTIME_PATH names, else "pulse" in XDG_RUNTIME_DIR, else one in the
// home (which must be the player's, or root's). Where it cannot (a read-only home, a runtime
// folder of another user's) it says so on standard error, and finds no server anyway. A server
// named by PULSE_SERVER needs no folder.
bool PulseCanLook() {
    const auto set = [](const char* name) {
        const char* value = SDL_getenv(name);
        return value && *value ? value : nullptr;
    };
    if (set("PULSE_SERVER")) return true;
    if (const char* runtime = SDL_getenv("PULSE_RUNTIME_PATH")) return PulseCanHaveFolder(runtime);
    if (const char* runtime = SDL_getenv("XDG_RUNTIME_DIR")) {
        struct stat status {};
        if (stat(runtime, &status) == 0 && status.st_uid != getuid()) return false;
        return PulseCanHaveFolder(std::filesystem::path(runtime) / "pulse");
    }
    const char* home = set("HOME");
    if (const passwd* entry = home ? nullptr : getpwuid(getuid())) home = entry->pw_dir;
    struct stat status {};
    if (!home || (stat(home, &status) == 0 && status.st_uid != getuid() && status.st_uid != 0)) return false;
    // An older folder of its own in the home first, then the configuration folder's.
    const std::filesystem::path old = std::filesystem::path(home) / ".pulse";
    std::error_code error;
    if (std::filesystem::exists(old, error)) return PulseCanHaveFolder(old);
    const char* config = set("XDG_CONFIG_HOME");
    return PulseCanHaveFolder(config ? std::filesystem::path(config) / "pulse"
                                     : std::filesystem::path(home) / ".config" / "pulse");
}

}  // namespace

void ChooseVideoDrivers() {
    QuietWaylandLog();
    const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
    const char* socket = SDL_getenv("WAYLAND_DISPLAY");
    bool wayland = (runtime && *runtime) || (socket && socket[0] == '/');
    if (wayland) waylandUnfit = WaylandUnfit();
    if (waylandUnfit) wayland = false;
    if (wayland && !TitleBarsCanBeDrawn()) SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
    const std::string drivers =
        DriverList(SDL_GetNumVideoDrivers(), SDL_GetVideoDriver, [wayland](std::string_view name) {
            return name == "offscreen" || name == "dummy" || name == "evdev" ||
                   (name == "wayland" && !wayland);
        });
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

bool ChooseAudioDrivers() {
    // Without a sound card, ALSA (under sndio too) fills standard error with complaints before it gives
    // up; the player's own SDL_AUDIODRIVER still wins over this list.
    const bool soundCard = std::filesystem::exists("/dev/snd");
    // PipeWire's library, installed without its server running, complains on standard error.
    const char* runtime = SDL_getenv("XDG_RUNTIME_DIR");
    const char* remote = SDL_getenv("PIPEWIRE_REMOTE");
    const bool pipewire =
        (remote && *remote) ||
        (runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "pipewire-0"));
    const bool pulse = PulseCanLook();
    const std::string drivers = DriverList(
        SDL_GetNumAudioDrivers(), SDL_GetAudioDriver, [soundCard, pipewire, pulse](std::string_view name) {
            return name == "disk" || name == "dummy" || ((name == "alsa" || name == "sndio") && !soundCard) ||
                   (name == "pipewire" && !pipewire) || (name == "pulseaudio" && !pulse);
        });
    if (drivers.empty()) return false;
    SDL_SetHint(SDL_HINT_AUDIODRIVER, drivers.c_str());
    return true;
}

std::string NoWindow() {
    std::string failure = "cannot open the game's window: ";
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    if (chosen && *chosen) return failure + SDL_GetError();
    const char* x11 = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    if (x11 && *x11)
        failure += std::string("cannot reach the X display ") + x11;
    else
        failure += "DISPLAY is not set";
    if (waylandUnfit) return failure + "; " + *waylandUnfit;
    if (const auto tooLong = WaylandSocketTooLong()) return failure + ", " + *tooLong;
    if (wayland && *wayland) return failure + ", nor the Wayland display " + wayland;
    // SDL's own words here only list the drivers it tried ("x11,KMSDRM not available").
    return failure + (x11 && *x11 ? "" : ", nor WAYLAND_DISPLAY: there is no display to show it on");
}

}  // namespace pelvorin
