// Replay scripts: what the player does, line by line, for pelvorin-replay.
//
//   key NAME...        presses keys: Enter Esc Backspace Tab Space Left Right Up Down Home End
//                      PgUp PgDn Ins Del F1..F12 CapsLock NumLock ScrollLock Ctrl Alt Shift, a
//                      single character (a, A, 7, &), or a combination with + (Ctrl+C,
//                      Ctrl+Left, Ctrl+Break, Ctrl+NumLock, Ctrl+PrtSc, Ctrl+Alt+NumLock,
//                      Shift+Tab, Alt+X, Alt+Keypad130 ...)
//   type TEXT          the rest of the line after one blank, as character keys (UTF-8 is typed
//                      as its code page 437 bytes)
//   idle N             the game finds no key at this and the next N-1 looks
//   snap FILE          the screen as it stands, as PNG
//   clock HH:MM:SS.CC  the time of day from now on (12:00:00.00 at start)
//
// '#' starts a comment, except on a type line, which is taken whole; blank lines are skipped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/device.hpp"
#include "screen/keyboard.hpp"

namespace pelvorin::replay {

struct Command {
    enum class Kind { Keys, Idle, Snap, Clock };
    Kind kind = Kind::Keys;
    int line = 0;
    std::vector<KeyPress> keys;
    int idlePolls = 0;
    std::string file;
    TimeOfDay time;
};

struct Script {
    std::vector<Command> commands;
    std::string error;  // "line N: ..." when the script cannot be run
};

Script ParseScript(std::string_view text);

// The presses of one key name; nullopt when the name is unknown.
std::optional<std::vector<KeyPress>> KeyNamed(std::string_view name);
// The presses that type `text` (UTF-8); nullopt, with the offending character in `bad`, when a
// character has no code page 437 byte or no key.
std::optional<std::vector<KeyPress>> TypedKeys(std::string_view text, std::string* bad = nullptr);

}  // namespace pelvorin::replay
