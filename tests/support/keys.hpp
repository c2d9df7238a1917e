// Keys as the game reads them, written short for the tests' tables and printed readably, and
// what the game reads of a window's key events.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

#include "platform/window/keys.hpp"
#include "screen/keyboard.hpp"

namespace pelvorin {

// The key of a character (a code page 437 byte, control characters too).
constexpr Key Byte(int code) {
    return Key::Character(static_cast<std::uint8_t>(code));
}
// The key of an extended code.
constexpr Key Ext(int code) {
    return Key::Extended(static_cast<std::uint8_t>(code));
}

inline void PrintTo(const Key& key, std::ostream* out) {
    *out << (key.extended ? "extended " : "character ") << int{key.code};
}

// What a window's translator made of key events, and what the game sees of that: the keys the
// watch queued, as PollKey would return them, and the requests it took out.
struct Watched {
    std::vector<KeyPress> presses;
    std::vector<Key> keys;
    bool breakRequested = false;
    bool pauseRequested = false;
    bool echoRequested = false;
    int fullscreenToggles = 0;
    int screenshots = 0;
};

inline Watched Watch(const KeyTranslator& translator) {
    Watched seen;
    seen.presses.assign(translator.presses.begin(), translator.presses.end());
    KeyboardState keyboard;
    for (const KeyPress& press : seen.presses) keyboard.Press(press);
    for (int i = 0; i < keyboard.count; ++i) {
        const QueuedKey& key = keyboard.queue[(keyboard.head + i) % KeyboardState::queueSize];
        seen.keys.push_back(key.character ? Byte(key.character) : Ext(key.scan));
    }
    seen.breakRequested = keyboard.breakRequested;
    seen.pauseRequested = keyboard.pauseToggleRequested;
    seen.echoRequested = keyboard.echoToggleRequested;
    seen.fullscreenToggles = translator.fullscreenToggles;
    seen.screenshots = translator.screenshots;
    return seen;
}

}  // namespace pelvorin
