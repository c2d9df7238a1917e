// Replay scripts: what the player did, line by line. pelvorin-replay and pelvorin --play read
// them; pelvorin --record writes them. A script is data: it names keys, pauses, times of day and
// snapshot files, and nothing it says reaches outside the game, the snapshot folder or the time
// limits below. Scripts are passed around (bug reports), so every mistake is reported with the
// script's own bytes shown escaped and cut short (Printable).
//
//   key NAME...        presses keys, by names read in any case: Enter Esc Backspace Tab Space
//                      Left Right Up Down Home End PgUp PgDn Ins Del F1..F12 CapsLock NumLock
//                      ScrollLock Ctrl Alt Shift PrtSc; Return Escape Insert Delete PageUp
//                      PageDown PrintScreen Control for the same; Pause as the window gives it
//                      (Ctrl+NumLock), Break for Ctrl+Break, SysRq for Alt+PrtSc; a single
//                      character (a, A, 7, &), or a combination with + (Ctrl+C, Ctrl+Left,
//                      Ctrl+Break, Ctrl+NumLock, Ctrl+PrtSc, Ctrl+Alt+NumLock, Shift+Tab, Alt+X,
//                      Alt+Keypad130 ...), a modifier key after the others held (Ctrl+Alt: the
//                      Alt key with Ctrl held). ScanHH is the key with the PC scan code HH (hex)
//                      exactly as a keyboard gave it: only the modifiers written are held,
//                      Keypad+ marks a key of the numeric keypad, Release+ the key let go, and
//                      :NNN is the code page 437 character it typed (Keypad+Scan47:55,
//                      Release+Scan38, Scan27:132). The manual page pelvorin-replay(6) lists
//                      them under KEY NAMES, where an unknown name's message points.
//   type TEXT          the text as character keys (UTF-8 is typed as its code page 437 bytes);
//                      the blanks around it are not part of it
//   type "TEXT"        the same, exactly what stands between the quotes: blanks and # too;
//                      \" is a quote and \\ a backslash (never empty: "" types no key)
//   ahead key ...      keys pressed while the game still had keys to read: handed over at
//   ahead type ...     its next look even then, where other keys wait until it has read them
//   idle N             the game finds no key at this and the next N-1 looks
//   snap FILE          the screen as it stands, as PNG: FILE is a path inside the folder the
//                      run writes into, never absolute, never with a .. in it, of printable
//                      characters (the replay tool also refuses one that goes through a
//                      symbolic link, or is one)
//   clock HH:MM:SS.CC  the time of day from now on (12:00:00.00 at start); after the keys that
//                      lead to a catch roll, the time the roll reads
//   wait SECONDS       the player thought this long before the next key line (2, 2.5, 2.35:
//                      hundredths at most): pelvorin --play and the shared GIF and video keep
//                      the pause; the game's screens are the same without it
//
// On every line, # at its start or after a blank begins a comment; blank lines are skipped.
// Lines end in LF or CR LF; a UTF-8 byte order mark at the start is passed over; a carriage
// return elsewhere, or a NUL byte, is a mistake.
//
// The limits, so that no script makes the replay tool read or play for long (its worst
// case takes seconds, not hours): a script of at most 1 MiB, lines of at most 4096 bytes, at
// most 126,000 idle looks in all and on one line (an hour of the intro at 35 frames a second),
// at most an hour (3600 seconds) of waits in all and on one line, and at most 100 snap lines.
// A recorded hour of play is some tens of kilobytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/device.hpp"
#include "screen/keyboard.hpp"

namespace pelvorin::replay {

constexpr std::size_t maxScriptBytes = 1 << 20;
constexpr std::size_t maxLineBytes = 4096;
constexpr int maxIdlePolls = 126'000;
constexpr int maxSnaps = 100;
// Waits are counted in hundredths of a second: an hour on one line and in all.
constexpr int maxWaitHundredths = 360'000;
// A key line of this many presses always fits in a line, whatever the keys.
constexpr std::size_t maxKeysOnALine = 64;

struct Command {
    enum class Kind { Keys, Idle, Snap, Clock, Wait };
    Kind kind = Kind::Keys;
    int line = 0;  // at most maxScriptBytes + 1: ParseScript reads no longer text
    std::vector<KeyPress> keys{};
    bool ahead = false;
    int idlePolls = 0;
    std::string file{};
    TimeOfDay time{};
    int waitHundredths = 0;
};

struct Script {
    std::vector<Command> commands;
    std::string error;  // "line N: ..." when the script cannot be run
};

Script ParseScript(std::string_view text);

// The line that stands for `command` (without its line end), as ParseScript reads it back:
// key presses as a `type` line where they are all typed characters, else as key names.
// nullopt for a command that no line the reader takes stands for: keys without any, idle
// looks outside 0..maxIdlePolls, a wait outside 0..maxWaitHundredths, a snapshot name the reader refuses or
// reads otherwise, a time of day out of range, or more keys than a line holds.
std::optional<std::string> FormatCommand(const Command& command);
// Why `name` cannot be a snap line's file: empty, absolute, with a .. in it, a folder's name,
// with characters a terminal would act on or that change how it reads, with a file or folder
// whose name begins with a dot (other than . itself), or not ending in .png; nullopt for a good
// name.
std::optional<std::string> SnapNameMistake(std::string_view name);
// The number with at least `width` digits, zeros after any sign, hexadecimal in capitals: what
// "%02d" and "%04X" write, without the C library's formatting for so little.
std::string ZeroPadded(long long value, std::size_t width, unsigned base = 10);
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
