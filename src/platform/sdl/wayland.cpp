/*
 * Looks at a Wayland display over a short connection of its own, closed before the answer is
 * given. WaylandUnfit hands a Look on its stack to the registry and seat listeners, and two round
 * trips let them fill it in. WaylandSocketTooLong goes by the environment alone and connects to
 * nothing.
 */
#include "platform/sdl/wayland.hpp"

#include <sys/un.h>
#include <wayland-client.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace pelvorin {
namespace {

struct Look {
    wl_seat* seat = nullptr;
    bool keyboard = false;
};

void OnCapabilities(void* data, wl_seat*, uint32_t capabilities) {
    if (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) static_cast<Look*>(data)->keyboard = true;
}
void OnSeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener seatListener{OnCapabilities, OnSeatName};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* look = static_cast<Look*>(data);
    // Further seats are passed over, so there is one proxy at most to destroy.
    if (look->seat || std::strcmp(interface, wl_seat_interface.name) != 0) return;
    // At version 1 a seat tells its capabilities but not its name, an event that came with version
    // 2.
    look->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    wl_seat_add_listener(look->seat, &seatListener, look);
}
void OnGlobalRemoved(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registryListener{OnGlobal, OnGlobalRemoved};

void Unsaid(const char*, va_list) {}

}  // namespace

void QuietWaylandLog() {
    wl_log_set_handler_client(Unsaid);
}

std::optional<std::string> WaylandSocketTooLong() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name) name = "wayland-0";
    std::string socket = name;
    if (socket.front() != '/') {
        if (!runtime || !*runtime) return std::nullopt;
        // "/run/user/1000" and "wayland-0" make a path of 24 bytes; Linux's sun_path of 108 takes
        // up to 107.
        socket = std::string(runtime) + "/" + socket;
    }
    // The path and its terminating zero in sun_path.
    if (socket.size() < sizeof(sockaddr_un::sun_path)) return std::nullopt;
    return std::string("nor the Wayland display ") + name + ", whose socket's path of " +
           std::to_string(socket.size()) + " bytes is longer than a socket can take (" +
           std::to_string(sizeof(sockaddr_un::sun_path) - 1) + ")";
}

std::optional<std::string> WaylandUnfit() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return std::nullopt;
    Look look;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &look);
    // One round for the globals, one for the seat's capabilities.
    wl_display_roundtrip(display);
    // The seat is bound while the first round's events are handled, so its capabilities cannot
    // arrive before this one.
    wl_display_roundtrip(display);
    if (look.seat) wl_seat_destroy(look.seat);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (look.keyboard) return std::nullopt;
    // A display that announced no seat ends here too.
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return std::string("the Wayland display ") + (name && *name ? name : "wayland-0") + " has no keyboard";
}

}  // namespace pelvorin
