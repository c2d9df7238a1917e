// What the game remembers from one game to the next: full screen or a window, and the window's
// size, in a small text file of the player's configuration folder; and how the picture is
// scaled, which the player writes in.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/desktop/kept_games.hpp"
#include "platform/window/picture.hpp"

namespace pelvorin {

// A filter (how the picture is stretched to the window) by its name in the settings and on the command line,
// "nearest", "sharp" or "smooth".
std::optional<PictureFilter> FilterNamed(std::string_view name);
std::string_view NameOf(PictureFilter filter);
// The names, for a message: "nearest, sharp or smooth".
inline constexpr std::string_view filterNames = "nearest, sharp or smooth";

struct Settings {
    bool fullscreen = false;
    // The window's size as the player last left it; 0 x 0 for none.
    int width = 0, height = 0;
    // Where the window opens; only the player writes it in (the window manager places the
    // window otherwise).
    std::optional<int> x, y;
    // The picture's scaling, and whether it is shown only at whole multiples of 640 x 480: only
    // the player writes them in.
    PictureFilter filter = PictureFilter::Sharp;
    bool wholeSizes = false;
    // How many games are kept for --continue (keep-games = N), 0 for none: only the player
    // writes it in.
    int keepGames = keptGamesByDefault;

    friend bool operator==(const Settings&, const Settings&) = default;
};

// The file: $XDG_CONFIG_HOME/pelvorin/settings, or ~/.config/pelvorin/settings where that is
// unset, empty or not an absolute path; none without a home either.
std::optional<std::filesystem::path> SettingsFile(const char* xdgConfigHome, const char* home);

// Settings read, and a line for each thing that could not be read.
struct ReadSettings {
    Settings settings;
    std::vector<std::string> complaints;
    // False for a file that is there but could not be read whole (unreadable, too long, not
    // text): it may hold what the player wants kept, so the game never writes over it.
    bool mayRewrite = true;
};

// The most bad lines of a file named one by one; the rest are counted in one more line.
inline constexpr std::size_t mostLinesNamed = 5;

// The file's text: "name = value" lines, "#" to the end of a line a comment. A line that is
// not a known setting with a good value is skipped, and the setting keeps its default; each
// complaint names the line, what it holds, and what is wrong with it ("line 3: unknown setting
// "fulscreen""), up to mostLinesNamed of them, then "and N more bad lines".
ReadSettings ParseSettings(std::string_view text);
std::string FormatSettings(const Settings& settings);
// The file's text with its settings set to `settings`: a setting's line that already says so
// stays as it is, one that says otherwise gets the new value (its comment kept), one for a
// setting now gone is dropped, and a setting the text lacks is added at the end; the player's
// comments, blank lines and lines the game cannot take stay where they are, byte for byte. An
// empty text is a new file, FormatSettings's.
std::string RewriteSettings(std::string_view text, const Settings& settings);

// Defaults, without a word, for a file that is not there; defaults and one line for one that
// cannot be read (and why), which is then never written over (mayRewrite); the file's name
// before every line about it. Never waits: a pipe or a device in the file's place is no file.
ReadSettings LoadSettings(const std::filesystem::path& file);
// The file as it is now, rewritten with `settings` (RewriteSettings), written whole beside the
// old one and renamed into place, so the file is always either the old or the new one, whole;
// says why where it could not. Where `before` is given (the settings the game read as it
// started), only the settings that differ from it are written: what the player wrote into the
// file meanwhile stays. A file there that cannot be read whole is left as it is. A symbolic
// link stays one: the file at the end of its links is the one written (made where it is not
// there yet). The file keeps its mode; a new one gets what the umask gives any new file.
std::optional<std::string> SaveSettings(const std::filesystem::path& file, const Settings& settings,
                                        const std::optional<Settings>& before = std::nullopt);

}  // namespace pelvorin
