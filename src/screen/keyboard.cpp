/*
 * Device key presses become queued PC key codes, and the break, pause and echo keys become request
 * flags. A poll of the device feeds the watch, which sets flags at once, drops what the pause or a
 * full queue shuts out, and puts the rest through the Alt, Ctrl or plain translation into a ring
 * buffer. The game takes keys from the other end of that ring. Flags are only raised on arrival;
 * the service loop acts on them later and does the waiting while paused. A queued character of 0
 * means that the other byte is an extended code.
 */
#include "screen/keyboard.hpp"

#include <optional>

#include "screen/console.hpp"
#include "screen/pc_keyboard.hpp"
#include "screen/stops.hpp"

namespace pelvorin {
namespace {

// These keys queue nothing by themselves and leave a half-typed Alt+keypad number as it is.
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

// Keypad 5 is left out, so it queues something only when it comes with a character.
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

// A function key's extended code in the set that begins at `f1` (F11 and F12 at `f11`).
std::uint8_t FunctionCode(int index, std::uint8_t f1, std::uint8_t f11) {
    // With the Alt set, index 9 (F10) gives 104 + 9 = 113, and index 11 (F12) gives 139 + 1 = 140.
    return static_cast<std::uint8_t>(index < 10 ? f1 + index : f11 + (index - 10));
}

QueuedKey ExtendedKey(std::uint8_t code) {
    return {0, code};
}

// The scan code of the US keyboard's key of a character.
constexpr std::uint8_t ScanOf(char c) {
    // The character must be on a US key or be the space, because the result is dereferenced
    // unchecked. Being constexpr lets it serve in case labels.
    return KeyOf(c)->scan;
}

std::optional<QueuedKey> TranslateAlt(const KeyPress& key) {
    if (LetterOf(key.scan)) return ExtendedKey(key.scan);
    // The main row's scan codes run without a gap from 1 to =, so Alt+3 gives 120 + 2 = 122.
    if (key.scan >= ScanOf('1') && key.scan <= ScanOf('='))
        return ExtendedKey(static_cast<std::uint8_t>(extended::AltOne + (key.scan - ScanOf('1'))));
    if (const int f = FunctionKeyOf(key.scan); f >= 0)
        return ExtendedKey(FunctionCode(f, extended::AltF1, extended::AltF11));
    return std::nullopt;
}

// Keys without a Ctrl meaning here, such as Tab, give nothing and are not queued.
std::optional<QueuedKey> TranslateCtrl(const KeyPress& key) {
    const auto control = [&](std::uint8_t character) { return QueuedKey{character, key.scan}; };
    if (const char letter = LetterOf(key.scan)) return control(ControlOf(letter));
    if (const int f = FunctionKeyOf(key.scan); f >= 0)
        return ExtendedKey(FunctionCode(f, extended::CtrlF1, extended::CtrlF11));
    switch (key.scan) {
        case scan::Left:
            return ExtendedKey(extended::CtrlLeft);
        case scan::Right:
            return ExtendedKey(extended::CtrlRight);
        case scan::End:
            return ExtendedKey(extended::CtrlEnd);
        case scan::PgDn:
            return ExtendedKey(extended::CtrlPgDn);
        case scan::Home:
            return ExtendedKey(extended::CtrlHome);
        case scan::PgUp:
            return ExtendedKey(extended::CtrlPgUp);
        // The echo keys: the code the printer echo is known by.
        case scan::PrintScreen:
        case scan::KeypadStar:
            return ExtendedKey(extended::CtrlPrintScreen);
        case scan::Enter:
            return control(character::LineFeed);
        case scan::Backspace:
            return control(character::Delete);
        case scan::Esc:
            return control(character::Esc);
        case scan::Space:
            return control(character::Space);
        // Ctrl+2 would be character 0, which in the queue marks an extended code, so it has to go
        // in that form.
        case ScanOf('2'):
            return ExtendedKey(extended::CtrlTwo);
        // The key is named unshifted but the control code comes from its shifted character: '^' is
        // 0x5E, and its low five bits give 30.
        case ScanOf('6'):
            return control(ControlOf('^'));
        case ScanOf('-'):
            return control(ControlOf('_'));
        case ScanOf('['):
            return control(ControlOf('['));
        case ScanOf(']'):
            return control(ControlOf(']'));
        case ScanOf('\\'):
            return control(ControlOf('\\'));
        default:
            return std::nullopt;
    }
}

std::optional<QueuedKey> Translate(const KeyPress& key) {
    // Ctrl and Alt together queue nothing, even when the press carries a character.
    if (key.ctrl && key.alt) return std::nullopt;
    if (key.alt) return TranslateAlt(key);
    if (key.ctrl) return TranslateCtrl(key);
    if (const int f = FunctionKeyOf(key.scan); f >= 0)
        return ExtendedKey(key.shift ? FunctionCode(f, extended::ShiftF1, extended::ShiftF11)
                                     : FunctionCode(f, extended::F1, extended::F11));
    switch (key.scan) {
        case scan::Enter:
            return QueuedKey{character::Enter, key.scan};
        case scan::Esc:
            return QueuedKey{character::Esc, key.scan};
        case scan::Backspace:
            return QueuedKey{character::Backspace, key.scan};
        case scan::Tab:
            return key.shift ? ExtendedKey(extended::ShiftTab) : QueuedKey{character::Tab, key.scan};
        default:
            break;
    }
    // The cursor block never types a digit, whatever the host made of it; its extended codes are
    // its scan codes.
    if (IsCursorKey(key.scan) && (!key.keypad || key.character == 0)) return ExtendedKey(key.scan);
    // Keypad digits arrive here: the 7 key with character '7' queues '7' with scan code 0x47.
    if (key.character != 0) return QueuedKey{key.character, key.scan};
    return std::nullopt;
}

// The queue must not be empty: nothing is checked here, and the count would go below zero.
QueuedKey TakeKey(KeyboardState& keyboard) {
    const QueuedKey key = keyboard.queue[keyboard.head];
    keyboard.head = (keyboard.head + 1) % KeyboardState::queueSize;
    --keyboard.count;
    return key;
}

}  // namespace

void KeyboardState::Press(const KeyPress& key) {
    // Recorded before any filtering, so presses that are ignored or dropped below are in the
    // recording too.
    if (witness) witness->push_back(key);
    if (key.released) {
        // Releasing Alt ends the number whether or not it can be queued. Alt with 6 and 5 queues
        // character 65; a value of 0, or no digits, queues nothing.
        if (key.scan != scan::Alt) return;
        const int value = altKeypadValue;
        altKeypadValue = -1;
        if (value > 0 && !paused && !Full()) {
            queue[(head + count) % queueSize] = {static_cast<std::uint8_t>(value), 0};
            ++count;
        }
        return;
    }

    // Tested ahead of the modifier filter, which would otherwise swallow both lock keys. During
    // the pause, Break only ends the pause and the pause key does nothing.
    const bool breakKey = key.scan == scan::ScrollLock, pauseKey = key.scan == scan::NumLock;
    if (key.ctrl && (breakKey || pauseKey)) {
        if (key.alt) return;
        if (breakKey) {
            if (paused)
                pauseToggleRequested = true;
            else
                breakRequested = true;
        } else if (!paused) {
            pauseToggleRequested = true;
        }
        return;
    }
    // There is no return here: the press goes on to end a pause, or to be queued as an ordinary
    // key.
    if (key.ctrl && (key.scan == scan::PrintScreen || key.scan == scan::KeypadStar))
        echoToggleRequested = true;

    // The press that ends the pause is used up by it and never reaches the queue. Modifiers, and
    // Ins with them, leave the pause standing.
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
                pauseToggleRequested = true;
        }
        return;
    }
    if (IsModifier(key.scan)) return;

    if (key.alt && !key.ctrl && key.keypad) {
        if (const int digit = KeypadDigitOf(key.scan); digit >= 0) {
            // The number wraps at 256: 3, 2, 1 gives 321 % 256 = 65.
            altKeypadValue = ((altKeypadValue < 0 ? 0 : altKeypadValue) * 10 + digit) % 256;
            return;
        }
    }
    // Any other key that is not a modifier abandons the number begun.
    altKeypadValue = -1;

    // A full queue drops the key, but the requests above have already been noted.
    if (Full()) return;
    if (const std::optional<QueuedKey> queued = Translate(key)) {
        // The free slot lies count places after the head, wrapping round: head 30 with 3 keys held
        // writes slot 1.
        queue[(head + count) % queueSize] = *queued;
        ++count;
    }
}

// Alt is dropped unless Ctrl is held, since the watch ignores both lock keys with Ctrl+Alt and
// Alt+Pause would then not pause.
KeyPress PauseKeyPress(bool ctrl, bool alt, bool shift) {
    return {
        .scan = ctrl ? scan::ScrollLock : scan::NumLock, .ctrl = true, .alt = ctrl && alt, .shift = shift};
}

// The flag is set directly, because a Ctrl+Break press during the pause would only end the pause.
void KeyboardState::Leave() {
    leaving = true;
    breakRequested = true;
}

void HandOver(std::deque<KeyPress>& presses, KeyboardState& keyboard) {
    while (!presses.empty() && (keyboard.paused || !keyboard.Full())) {
        // Only a press that newly raises a request stops the loop; one already standing does not,
        // and an echo request never does.
        const bool asked = keyboard.pauseToggleRequested || keyboard.breakRequested;
        keyboard.Press(presses.front());
        presses.pop_front();
        if (!asked && (keyboard.pauseToggleRequested || keyboard.breakRequested)) break;
    }
}

std::optional<Key> PollKey(Console& console) {
    if (Stopping()) return std::nullopt;
    // Polling comes before the empty test, so a key that arrives in this very call can be returned
    // by it.
    console.device.Poll(console.display.View(), console.keyboard);
    if (console.keyboard.Empty()) return std::nullopt;
    const QueuedKey key = TakeKey(console.keyboard);
    if (key.character != 0) return Key::Character(key.character);
    return Key::Extended(key.scan);
}

// One request is taken a turn, and the run's state is looked at again before the next. Pause goes
// before break, so with both waiting the break has the last word and clears the pause. While
// paused with no request left, the loop keeps polling, since only a new press or the player
// leaving can end it.
bool ServiceKeyboardRequests(Console& console) {
    KeyboardState& keyboard = console.keyboard;
    while (!Stopping()) {
        if (keyboard.echoToggleRequested) {
            keyboard.echoToggleRequested = false;
            console.text.printerEcho = !console.text.printerEcho;
        } else if (keyboard.pauseToggleRequested) {
            keyboard.pauseToggleRequested = false;
            keyboard.paused = !keyboard.paused;
        } else if (keyboard.breakRequested) {
            keyboard.breakRequested = false;
            keyboard.paused = false;
            BreakStop(console);
        } else if (keyboard.paused) {
            console.device.Poll(console.display.View(), keyboard);
        } else {
            return true;
        }
    }
    return false;
}

}  // namespace pelvorin
