/*
 * Turns SDL's event stream into whole key events and passes window changes to the window. A
 * key-down is held in `waiting_` until its text arrives or something shows that it typed none, and
 * then moves to `made`, which keeps the order of arrival. The caller must call `EndBatch` once the
 * queue is empty, before it reads and clears `made`, or the last key pressed stays behind.
 */
#include "platform/sdl/sdl_events.hpp"

#include <utility>

#include "platform/sdl/xlib_errors.hpp"

namespace pelvorin {
namespace {

// The key tables go by USB HID usage, which is what SDL's scancodes number.
static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_RETURN == 0x28 && SDL_SCANCODE_PAUSE == 0x48 &&
              SDL_SCANCODE_KP_ENTER == 0x58 && SDL_SCANCODE_LALT == 0xE2 && SDL_SCANCODE_RALT == 0xE6);

KeyModifiers ModifiersOf(Uint16 mod) {
    KeyModifiers modifiers;
    modifiers.ctrl = (mod & KMOD_CTRL) != 0;
    modifiers.leftAlt = (mod & KMOD_LALT) != 0;
    // AltGr, which SDL can report as KMOD_MODE, counts as the right Alt.
    modifiers.rightAlt = (mod & (KMOD_RALT | KMOD_MODE)) != 0;
    modifiers.shift = (mod & KMOD_SHIFT) != 0;
    return modifiers;
}

}  // namespace

void SdlKeys::Take(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // An earlier key-down goes out first: a new key-down would overwrite it, and a key-up
            // would get ahead of its own press.
            EndBatch();
            KeyEvent key;
            key.down = event.type == SDL_KEYDOWN;
            key.usage = event.key.keysym.scancode;
            key.modifiers = ModifiersOf(event.key.keysym.mod);
            // The letter the layout puts on the key, for Ctrl and Alt with a letter.
            const SDL_Keycode symbol = event.key.keysym.sym;
            // SDL's codes for a to z are their ASCII values, so Shift with A still gives 'a' here
            // and the capital comes in `text`; any other key gives 0.
            key.letter = symbol >= SDLK_a && symbol <= SDLK_z ? static_cast<char>(symbol) : 0;
            key.repeat = event.key.repeat != 0;
            if (key.down)
                waiting_ = std::move(key);
            else
                made.push_back(std::move(key));
            break;
        }
        case SDL_TEXTINPUT:
            // Text with no key-down before it, as from an input method, or a second text after one
            // key, gets an event of its own.
            if (!waiting_) waiting_ = KeyEvent{};
            waiting_->text = event.text.text;
            // The exchange empties `waiting_`, so the next `EndBatch` does not send the same key
            // twice.
            made.push_back(*std::exchange(waiting_, std::nullopt));
            break;
        default:
            break;
    }
}

void SdlKeys::EndBatch() {
    if (waiting_) made.push_back(*std::exchange(waiting_, std::nullopt));
}

bool HandleEvent(const SDL_Event& event, SdlWindow& window, SdlKeys& keys) {
    switch (event.type) {
        case SDL_QUIT:
            return true;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    return true;
                // Sent for the game's own size changes too, not only the player's.
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    window.Resized({event.window.data1, event.window.data2});
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                    window.Repaint();
                    break;
                default:
                    break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
            window.Repaint();
            break;
        case SDL_KEYDOWN:
            window.KeyPressed();
            keys.Take(event);
            break;
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
            keys.Take(event);
            break;
        case SDL_SYSWMEVENT:
            // Another program destroyed the window: the player has lost it as by closing it.
            return DestroyedFromOutside(event);
        default:
            break;
    }
    return false;
}

}  // namespace pelvorin
