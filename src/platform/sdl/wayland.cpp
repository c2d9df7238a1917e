/*
 * Opens a short-lived connection of its own, binds the first seat announced and turns a missing
 * keyboard into a reason. The callbacks fill one Look on the caller's stack, and run only while
 * the round trips dispatch events.
 */
#include "platform/sdl/wayland.hpp"

#include <wayland-client.h>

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
// Bound at version 1, a seat sends no name; the listener's slot is filled all the same.
void OnSeatName(void*, wl_seat*, const char*) {}
const wl_seat_listener seatListener{OnCapabilities, OnSeatName};

void OnGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* look = static_cast<Look*>(data);
    // Later seats are passed over, which leaves a single proxy to destroy.
    if (look->seat || std::strcmp(interface, wl_seat_interface.name) != 0) return;
    look->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    wl_seat_add_listener(look->seat, &seatListener, look);
}
void OnGlobalRemoved(void*, wl_registry*, uint32_t) {}
const wl_registry_listener registryListener{OnGlobal, OnGlobalRemoved};

}  // namespace

std::optional<std::string> WaylandUnfit() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return std::nullopt;
    Look look;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &look);
    // One round for the globals, one for the seat's capabilities.
    wl_display_roundtrip(display);
    wl_display_roundtrip(display);
    // Without a seat `keyboard` stays false, and the display is refused too. Proxies go before
    // their connection.
    if (look.seat) wl_seat_destroy(look.seat);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (look.keyboard) return std::nullopt;
    // With the variable unset, libwayland itself falls back to wayland-0.
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return std::string("the Wayland display ") + (name && *name ? name : "wayland-0") + " has no keyboard";
}

}  // namespace pelvorin
