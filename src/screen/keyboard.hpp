// The keyboard: the watch on arriving keys, the key queue, PollKey and CheckBreak's requests.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "screen/pc_keyboard.hpp"

namespace pelvorin {

struct Console;

// One key as the PC keyboard gives it. `character` is what the key types with the layout and
// Shift applied (code page 437), 0 for keys without a character. Keys of the cursor block come
// with the keypad's scan codes; `keypad` tells a keypad key (digits for Alt+keypad entry).
// Only the release of Alt matters to the watch (it completes an Alt+keypad number).
struct KeyPress {
    std::uint8_t scan = 0;
    std::uint8_t character = 0;
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool keypad = false;
    bool released = false;

    friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// A key as the game reads it: a character (code page 437, the control characters of
// pc_keyboard.hpp's `character` among them), or the extended code of a key without one.
struct Key {
    std::uint8_t code = 0;
    bool extended = false;

    static constexpr Key Character(std::uint8_t c) { return {c, false}; }
    static constexpr Key Extended(std::uint8_t c) { return {c, true}; }
    friend bool operator==(const Key&, const Key&) = default;
};

// An entry of the key queue as the PC's keyboard buffer holds it: the character, or 0 and the
// extended code.
struct QueuedKey {
    std::uint8_t character = 0;
    std::uint8_t scan = 0;
};

struct KeyboardState {
    static constexpr int queueSize = 32;

    bool paused = false;
    bool breakRequested = false;
    bool pauseToggleRequested = false;
    bool echoToggleRequested = false;
    // The player left (window closed, SIGINT/SIGTERM): the stops do not wait for a key.
    bool leaving = false;

    std::array<QueuedKey, queueSize> queue{};
    int head = 0;
    int count = 0;
    int altKeypadValue = -1;  // digits typed on the keypad while Alt is held, -1 for none
    // While set, every press the watch is given is also added here (a recording of the game).
    std::vector<KeyPress>* witness = nullptr;

    // The keyboard watch: takes out the break, pause and echo keys, queues the rest.
    void Press(const KeyPress& key);
    // The player leaves the game: a break that even the pause cannot swallow.
    void Leave();
    bool Full() const { return count == queueSize; }
    bool Empty() const { return count == 0; }
    void Discard() { head = count = 0; }
    bool Pending() const { return paused | breakRequested | pauseToggleRequested | echoToggleRequested; }
};

// The press of the PC's Pause key with these modifiers held, as the PC gives it: alone (or with
// Shift or Alt) it is the pause key, Ctrl+Num Lock; with Ctrl it is Break, Ctrl+Scroll Lock, and
// Alt then stays held (Ctrl+Alt+Break, which the watch passes over).
KeyPress PauseKeyPress(bool ctrl, bool alt, bool shift);

// Hands a device's presses to the watch as a player's keystrokes reach it: in order, while
// the queue has room (in the pause the watch queues nothing, so always), and none after one
// that asks for the pause or the break, so that the game takes the request before the next
// keystroke, as it does between two keystrokes of a player's hand.
void HandOver(std::deque<KeyPress>& presses, KeyboardState& keyboard);

// The next key, none when the queue is empty (or the run has stopped). Never waits.
std::optional<Key> PollKey(Console& console);

// The slow half of CheckBreak (console.hpp): takes the requests until none is left, holds
// while paused, and runs the break stop after Ctrl+Break. False once the run has stopped.
bool ServiceKeyboardRequests(Console& console);

}  // namespace pelvorin
