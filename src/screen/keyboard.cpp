/*
 * Turns key presses into queued key codes and into requests to pause, break or toggle the printer
 * echo. HandOver feeds waiting presses to Press, which either queues a translated key in a ring
 * buffer or just raises a flag. PollKey polls the device and takes the oldest key out, while
 * ServiceKeyboardRequests acts on the flags and holds the program while it is paused. All of them
 * share the one KeyboardState.
 */
#include "screen/keyboard.hpp"

#include <optional>

#include "screen/console.hpp"
#include "screen/pc_keyboard.hpp"
#include "screen/stops.hpp"

namespace pelvorin {
namespace {

bool IsModifier(std::uint8_t scanCode) {
    switch (scanCode) {
        case scan::Ctrl:
        case scan::LeftShift:
        case scan::RightShift:
        case scan::Alt:
        case scan::CapsLock:
        case scan::NumLock:
        case scan::ScrollLock:
            return true;
        default:
            return false;
    }
}

bool IsCursorKey(std::uint8_t scanCode) {
    switch (scanCode) {
        case scan::Home:
        case scan::Up:
        case scan::PgUp:
        case scan::Left:
        case scan::Right:
        case scan::End:
        case scan::Down:
        case scan::PgDn:
        case scan::Ins:
        case scan::Del:
            return true;
        default:
            return false;
    }
}

// F1..F10, F11, F12 as 0..11, -1 for the other keys.
int FunctionKeyOf(std::uint8_t scanCode) {
    if (scanCode >= scan::F1 && scanCode <= scan::F10) return scanCode - scan::F1;
    if (scanCode == scan::F11) return 10;
    if (scanCode == scan::F12) return 11;
    return -1;
}

// The extended codes of the function keys, plain and with Shift, Ctrl or Alt.
std::uint8_t FunctionCode(int index, int firstTen, int eleven) {
    // Index 0 (F1) with 59 and 133 gives 59, index 11 (F12) gives 134.
    return static_cast<std::uint8_t>(index < 10 ? firstTen + index : eleven + (index - 10));
}

// Character 0 marks an extended key; PollKey then returns a 0 byte followed by this code.
QueuedKey ExtendedKey(std::uint8_t code) {
    return {0, code};
}

std::optional<QueuedKey> TranslateAlt(const KeyPress& key) {
    if (LetterOf(key.scan)) return ExtendedKey(key.scan);
    // The twelve scan codes 0x02..0x0D become 0x78..0x83 (120..131).
    if (key.scan >= 0x02 && key.scan <= 0x0D) return ExtendedKey(static_cast<std::uint8_t>(key.scan + 0x76));
    if (const int f = FunctionKeyOf(key.scan); f >= 0) return ExtendedKey(FunctionCode(f, 104, 139));
    return std::nullopt;
}

std::optional<QueuedKey> TranslateCtrl(const KeyPress& key) {
    // Letters become 1 to 26, so Ctrl+C is 3, which the line editor takes as a break.
    if (const char letter = LetterOf(key.scan))
        return QueuedKey{static_cast<std::uint8_t>(letter - 'a' + 1), key.scan};
    if (const int f = FunctionKeyOf(key.scan); f >= 0) return ExtendedKey(FunctionCode(f, 94, 137));
    switch (key.scan) {
        case scan::Left:
            return ExtendedKey(115);
        case scan::Right:
            return ExtendedKey(116);
        case scan::End:
            return ExtendedKey(117);
        case scan::PgDn:
            return ExtendedKey(118);
        case scan::Home:
            return ExtendedKey(119);
        case scan::PgUp:
            return ExtendedKey(132);
        // The echo keys: the code the printer echo is known by.
        case scan::PrintScreen:
        // Press has already raised the echo request for these keys; the code is queued besides.
        case scan::KeypadStar:
            return ExtendedKey(114);
        case scan::Enter:
            return QueuedKey{10, key.scan};
        case scan::Backspace:
            return QueuedKey{127, key.scan};
        case scan::Esc:
            return QueuedKey{27, key.scan};
        case scan::Space:
            return QueuedKey{32, key.scan};
        case 0x03:
            return ExtendedKey(3);  // Ctrl+2: the NUL character, which only the extended form can carry
        case 0x07:
            return QueuedKey{30, key.scan};
        case 0x0C:
            return QueuedKey{31, key.scan};
        case 0x1A:
            return QueuedKey{27, key.scan};
        case 0x1B:
            return QueuedKey{29, key.scan};
        case 0x2B:
            return QueuedKey{28, key.scan};
        default:
            return std::nullopt;
    }
}

std::optional<QueuedKey> Translate(const KeyPress& key) {
    if (key.ctrl && key.alt) return std::nullopt;
    if (key.alt) return TranslateAlt(key);
    if (key.ctrl) return TranslateCtrl(key);
    if (const int f = FunctionKeyOf(key.scan); f >= 0)
        return ExtendedKey(key.shift ? FunctionCode(f, 84, 135) : FunctionCode(f, 59, 133));
    switch (key.scan) {
        case scan::Enter:
            return QueuedKey{13, key.scan};
        case scan::Esc:
            return QueuedKey{27, key.scan};
        case scan::Backspace:
            return QueuedKey{8, key.scan};
        case scan::Tab:
            return key.shift ? ExtendedKey(15) : QueuedKey{9, key.scan};
        default:
            break;
    }
    // The cursor block never types a digit, whatever the host made of it.
    if (IsCursorKey(key.scan) && (!key.keypad || key.character == 0)) return ExtendedKey(key.scan);
    // A keypad key that carries a character gets past the cursor test and types it here.
    if (key.character != 0) return QueuedKey{key.character, key.scan};
    return std::nullopt;
}

// The queue must not be empty: head and count move without a check, which PollKey makes first.
QueuedKey TakeKey(KeyboardState& keyboard) {
    const QueuedKey key = keyboard.queue[keyboard.head];
    keyboard.head = (keyboard.head + 1) % KeyboardState::queueSize;
    --keyboard.count;
    return key;
}

}  // namespace

void KeyboardState::Press(const KeyPress& key) {
    // Recorded before any test, so presses dropped further down are in the record too.
    if (witness) witness->push_back(key);
    if (key.released) {
        if (key.scan != scan::Alt) return;
        // The number is cleared before the tests, so one refused by a pause or a full queue does
        // not linger into the next Alt entry. Both -1 (no digits) and 0 queue nothing.
        const int value = altKeypadValue;
        altKeypadValue = -1;
        if (value > 0 && !paused && !Full()) {
            queue[(head + count) % queueSize] = {static_cast<std::uint8_t>(value), 0};
            ++count;
        }
        return;
    }

    const bool breakKey = key.scan == scan::ScrollLock, pauseKey = key.scan == scan::NumLock;
    if (key.ctrl && (breakKey || pauseKey)) {
        if (key.alt) return;
        if (breakKey) {
            // During a pause the break key only ends the pause; the program is not stopped.
            if (paused)
                pauseToggleRequested = true;
            else
                breakRequested = true;
        } else if (!paused) {
            // Pressed again during the pause this key does nothing, so its repeats cannot end the
            // pause it began.
            pauseToggleRequested = true;
        }
        return;
    }
    // There is no return here: the press goes on to be queued or, during a pause, to end it.
    if (key.ctrl && (key.scan == scan::PrintScreen || key.scan == scan::KeypadStar))
        echoToggleRequested = true;

    if (paused) {
        switch (key.scan) {
            case scan::Ctrl:
            case scan::LeftShift:
            case scan::RightShift:
            case scan::Ins:
            case scan::CapsLock:
            case scan::NumLock:
            case scan::ScrollLock:
            case scan::Alt:
                break;
            default:
                // The key that ends the pause is used up by that and never reaches the queue.
                pauseToggleRequested = true;
        }
        return;
    }
    // Returning before the reset below lets a modifier go down without losing an Alt number in
    // progress.
    if (IsModifier(key.scan)) return;

    if (key.alt && !key.ctrl && key.keypad) {
        if (const int digit = KeypadDigitOf(key.scan); digit >= 0) {
            // Digits 1, 3, 0 build 130; 3, 0, 0 wrap to 44, so the value fits a byte.
            altKeypadValue = ((altKeypadValue < 0 ? 0 : altKeypadValue) * 10 + digit) % 256;
            return;
        }
    }
    altKeypadValue = -1;

    // When the queue is full the new key is lost and the older ones stay.
    if (Full()) return;
    if (const std::optional<QueuedKey> queued = Translate(key)) {
        queue[(head + count) % queueSize] = *queued;
        ++count;
    }
}

// Ctrl is set in both cases because Press knows these keys only with it. Alt is passed on only
// with a real Ctrl, since Press drops Ctrl+Alt and Alt alone would otherwise lose the pause.
KeyPress PauseKeyPress(bool ctrl, bool alt, bool shift) {
    return {
        .scan = ctrl ? scan::ScrollLock : scan::NumLock, .ctrl = true, .alt = ctrl && alt, .shift = shift};
}

void KeyboardState::Leave() {
    leaving = true;
    // Set directly rather than through a key, so it also works during a pause, when the break key
    // would merely resume.
    breakRequested = true;
}

void HandOver(std::deque<KeyPress>& presses, KeyboardState& keyboard) {
    while (!presses.empty() && (keyboard.paused || !keyboard.Full())) {
        const bool asked = keyboard.pauseToggleRequested || keyboard.breakRequested;
        keyboard.Press(presses.front());
        presses.pop_front();
        // Stops at the press that raises a pause or break, leaving the rest for after it is
        // served. Otherwise a letter following the pause key would be queued instead of ending the
        // pause.
        if (!asked && (keyboard.pauseToggleRequested || keyboard.breakRequested)) break;
    }
}

std::string PollKey(Console& console) {
    console.device.Poll(console.display.View(), console.keyboard);
    if (console.keyboard.Empty()) return {};
    const QueuedKey key = TakeKey(console.keyboard);
    if (key.character != 0) return std::string(1, static_cast<char>(key.character));
    // The braces list two characters; a C string would end at the 0.
    return std::string{'\0', static_cast<char>(key.scan)};
}

void ServiceKeyboardRequests(Console& console) {
    KeyboardState& keyboard = console.keyboard;
    // One request is served per turn, and the loop ends only with none pending and no pause.
    for (;;) {
        if (keyboard.echoToggleRequested) {
            keyboard.echoToggleRequested = false;
            console.text.printerEcho = !console.text.printerEcho;
        } else if (keyboard.pauseToggleRequested) {
            keyboard.pauseToggleRequested = false;
            keyboard.paused = !keyboard.paused;
        } else if (keyboard.breakRequested) {
            keyboard.breakRequested = false;
            // Cleared before BreakStop, as control need not come back here.
            keyboard.paused = false;
            BreakStop(console);
        } else if (keyboard.paused) {
            // The pause waits here: a press that arrives through the poll raises a flag, which the
            // next turn serves.
            console.device.Poll(console.display.View(), keyboard);
        } else {
            return;
        }
    }
}

}  // namespace pelvorin
