// Replay scripts: what the player did, line by line. pelvorin-replay and pelvorin --play read
// them; pelvorin --record writes them.
//
//   key NAME...        presses keys: Enter Esc Backspace Tab Space Left Right Up Down Home End
//                      PgUp PgDn Ins Del F1..F12 CapsLock NumLock ScrollLock Ctrl Alt Shift, a
//                      single character (a, A, 7, &), or a combination with + (Ctrl+C,
//                      Ctrl+Left, Ctrl+Break, Ctrl+NumLock, Ctrl+PrtSc, Ctrl+Alt+NumLock,
//                      Shift+Tab, Alt+X, Alt+Keypad130 ...). ScanHH is the key with the PC scan
//                      code HH (hex) exactly as a keyboard gave it: only the modifiers written
//                      are held, Keypad+ marks a key of the numeric keypad, Release+ the key let
//                      go, and :NNN is the code page 437 character it typed (Keypad+Scan47:55,
//                      Release+Scan38, Scan27:132).
//   type TEXT          the text as character keys (UTF-8 is typed as its code page 437 bytes);
//                      the blanks around it are not part of it
//   type "TEXT"        the same, exactly what stands between the quotes: blanks and # too;
//                      \" is a quote and \\ a backslash
//   ahead key ...      keys pressed while the game still had keys to read: handed over at
//   ahead type ...     its next look even then, where other keys wait until it has read them
//   idle N             the game finds no key at this and the next N-1 looks
//   snap FILE          the screen as it stands, as PNG
//   clock HH:MM:SS.CC  the time of day from now on (12:00:00.00 at start); after the keys that
//                      lead to a catch roll, the time the roll reads
//
// On every line, # at its start or after a blank begins a comment; blank lines are skipped.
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
    std::vector<KeyPress> keys{};
    bool ahead = false;
    int idlePolls = 0;
    std::string file{};
    TimeOfDay time{};
};

struct Script {
    std::vector<Command> commands;
    std::string error;  // "line N: ..." when the script cannot be run
};

Script ParseScript(std::string_view text);

// The line that stands for `command` (without its line end), as ParseScript reads it back:
// key presses as a `type` line where they are all typed characters, else as key names.
std::string FormatCommand(const Command& command);
// The time of day as a clock line writes it: HH:MM:SS.CC.
std::string FormatClock(const TimeOfDay& time);

// The presses of one key name; nullopt when the name is unknown.
std::optional<std::vector<KeyPress>> KeyNamed(std::string_view name);
// The name that KeyNamed reads back as `press`, and as nothing else.
std::string NameOf(const KeyPress& press);
// The presses that type `text` (UTF-8); nullopt, with the offending character in `bad`, when a
// character has no code page 437 byte or no key.
std::optional<std::vector<KeyPress>> TypedKeys(std::string_view text, std::string* bad = nullptr);

}  // namespace pelvorin::replay
