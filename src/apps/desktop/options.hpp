// The game's command line: what the player asked for when starting it.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "apps/desktop/settings.hpp"

namespace pelvorin {

struct Options {
    bool help = false;
    bool version = false;
    // --fullscreen (true) or --window (false), for this run only; unset: as remembered.
    std::optional<bool> fullscreen;
    // --scale N: a window N times 640 x 480, for this run only; unset: as remembered, or as
    // the desktop allows.
    std::optional<int> scale;
    bool sound = true;
    // --filter NAME: the picture scaled so, for this run only; unset: as the settings say.
    std::optional<PictureFilter> filter;
    // --whole-sizes: the picture only at whole multiples of 640 x 480, for this run only.
    bool wholeSizes = false;
    // --record FILE: the game written to FILE as a replay script while it is played.
    std::optional<std::string> record;
    // --play FILE: the replay script FILE shown as a demo.
    std::optional<std::string> play;
    // --speed FACTOR: the demo's waits FACTOR times as short (2: twice as fast).
    double speed = 1;
    // --continue [FILE]: the game kept in FILE, or the newest kept game, played on.
    bool continueGame = false;
    std::optional<std::string> continueFile;

    friend bool operator==(const Options&, const Options&) = default;
};

inline constexpr int minimumScale = 1, maximumScale = 16;
inline constexpr double minimumSpeed = 0.1, maximumSpeed = 100;

// What is wrong with a command line, in one line for standard error (without the program's
// name), pointing the player to --help.
struct OptionError {
    std::string message;
};

// The options in argv[1] to argv[argc - 1], GNU style: --scale 2 and --scale=2, unambiguous
// abbreviations (an ambiguous one names the options it could be), "--" ends the options. An
// option is given once (--help and --version may come again, to no effect), and never with one
// it contradicts (--fullscreen with --window, --record with --play, --continue with either).
// The game takes no other arguments but the FILE of --continue. Leaves argv as it was; not for two threads at
// once (getopt_long's state is global).
std::variant<Options, OptionError> ParseOptions(int argc, const char* const argv[]);

// The text of --help, every option on it.
std::string HelpText();
// The text of --version.
std::string VersionText();

// The exit status after a bad command line.
inline constexpr int badCommandLineStatus = 2;

}  // namespace pelvorin
