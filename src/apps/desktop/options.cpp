#include "apps/desktop/options.hpp"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

#include "screen/codepage.hpp"

namespace pelvorin {
namespace {

enum OptionId {
    Help = 256,
    Version,
    Fullscreen,
    Window,
    Scale,
    NoSound,
    Filtering,
    WholeSizes,
    Record,
    Play,
    Speed,
    Continue
};

struct OptionRow {
    const char* name;
    OptionId id;
    char letter;        // the short form's letter, 0 for an option without one
    const char* value;  // the value's name in --help, nullptr for an option without one; in
                        // brackets, an argument after it that may be left out
    const char* help;
    bool repeatable = false;  // may be given more than once (it changes nothing the second time)
};

bool TakesValue(const OptionRow& row) {
    return row.value && row.value[0] != '[';
}

// Every option, in the order --help lists them.
constexpr OptionRow optionRows[] = {
    {"fullscreen", Fullscreen, 0, nullptr, "start in full screen"},
    {"window", Window, 0, nullptr, "start in a window"},
    {"scale", Scale, 0, "N", "open the window at N times 640x480 (N from 1 to 16)"},
    {"no-sound", NoSound, 0, nullptr, "no beeps"},
    {"filter", Filtering, 0, "NAME", "scale the picture by nearest, sharp (the default) or smooth"},
    {"whole-sizes", WholeSizes, 0, nullptr, "show the picture only at whole multiples of 640x480"},
    {"record", Record, 0, "FILE", "write the game to FILE as it is played, a replay script"},
    {"play", Play, 0, "FILE", "show the replay script FILE as a demo; any key stops it"},
    {"speed", Speed, 0, "FACTOR", "play the demo FACTOR times as fast as it was played (0.1 to 100)"},
    {"continue", Continue, 0, "[FILE]", "play on the game last left, or the one kept in FILE"},
    {"help", Help, 'h', nullptr, "show this help and exit", true},
    {"version", Version, 'V', nullptr, "show the version and exit", true},
};

// Options that say opposite things, or that one game cannot do together.
constexpr OptionId contradictions[][2] = {
    {Fullscreen, Window}, {Record, Play}, {Continue, Record}, {Continue, Play}};

const OptionRow* RowOf(int id) {
    for (const OptionRow& row : optionRows)
        if (row.id == id || (row.letter && row.letter == id)) return &row;
    return nullptr;
}

std::string LongName(const OptionRow& row) {
    return std::string("--") + row.name;
}

// The options whose names begin with what was typed after "--", where more than one does:
// getopt_long takes none of them, and says only that it knows no such option.
std::vector<std::string> Choices(std::string_view typed) {
    std::vector<std::string> choices;
    if (!typed.starts_with("--") || typed.size() == 2) return choices;
    for (const OptionRow& row : optionRows)
        if (std::string_view(row.name).starts_with(typed.substr(2))) choices.push_back(LongName(row));
    std::sort(choices.begin(), choices.end());
    if (choices.size() < 2) choices.clear();
    return choices;
}

OptionError Wrong(std::string what) {
    return {std::move(what) + "; see 'pelvorin --help'"};
}

// What the player typed, in a message: a terminal shows it, whatever it holds, and no more of
// it than names it.
std::string Typed(std::string_view text) {
    return Quoted(text, '\'');
}

// from_chars skips no blanks and takes no plus sign, and the number has to fill the text: "2x"
// stops before the x, and an empty text or one too big for an int fails outright. "-1" reads well
// but falls below minimumScale.
std::optional<int> ScaleOf(std::string_view text) {
    int scale = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), scale);
    if (failure != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    if (scale < minimumScale || scale > maximumScale) return std::nullopt;
    return scale;
}

// A plain decimal number within the demo's speeds, of ten characters at most: 2, 0.5, 1.25.
std::optional<double> SpeedOf(std::string_view text) {
    if (text.empty() || text.size() > 10 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; }))
        return std::nullopt;
    // Its digits as a whole number over a power of ten, one rounding: not every standard library
    // reads a double with from_chars (the web build's does not), and strtod would go by the
    // locale's decimal point.
    const std::size_t point = text.find('.');
    if (point != text.rfind('.') || text == ".") return std::nullopt;
    double digits = 0, below = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == point) continue;
        digits = digits * 10 + (text[i] - '0');
        if (point != std::string_view::npos && i > point) below *= 10;
    }
    // With ten characters at most both numbers are exact in a double, so only this division
    // rounds. "1.25" gives 125 / 100; "0.1" gives 1 / 10, the same double as minimumSpeed, and is
    // let in.
    const double speed = digits / below;
    if (!(speed >= minimumSpeed && speed <= maximumSpeed)) return std::nullopt;
    return speed;
}

}  // namespace

std::variant<Options, OptionError> ParseOptions(int argc, const char* const argv[]) {
    // getopt_long reorders what it is given: it gets copies.
    std::vector<std::string> texts(argv, argv + argc);
    std::vector<char*> arguments;
    for (std::string& text : texts) arguments.push_back(text.data());
    arguments.push_back(nullptr);

    std::vector<option> table;
    std::string letters = ":";  // ':' first: a missing value is told apart from an unknown option
    for (const OptionRow& row : optionRows) {
        table.push_back({row.name, TakesValue(row) ? required_argument : no_argument, nullptr, row.id});
        if (row.letter) letters += row.letter;
    }
    table.push_back({});

    Options options;
    std::vector<const OptionRow*> given;
    optind = 0;  // starts getopt_long afresh, for every call
    opterr = 0;  // the complaints are ours, one line each
    for (;;) {
        const int id = getopt_long(argc, arguments.data(), letters.c_str(), table.data(), nullptr);
        if (id == -1) break;
        // The option as typed, without a value given with "=".
        const std::string_view typed = argv[optind - 1];
        const std::string_view name = typed.substr(0, typed.find('='));
        if (const OptionRow* row = id == ':' || id == '?' ? nullptr : RowOf(id)) {
            if (!row->repeatable && std::find(given.begin(), given.end(), row) != given.end())
                return Wrong("option " + Typed(LongName(*row)) + " is given twice");
            given.push_back(row);
        }
        switch (id) {
            case Help:
            case 'h':
                options.help = true;
                break;
            case Version:
            case 'V':
                options.version = true;
                break;
            case Fullscreen:
                options.fullscreen = true;
                break;
            case Window:
                options.fullscreen = false;
                break;
            case Scale:
                options.scale = ScaleOf(optarg);
                if (!options.scale)
                    return Wrong("--scale takes a whole number from " + std::to_string(minimumScale) +
                                 " to " + std::to_string(maximumScale) + ", not " + Typed(optarg));
                break;
            case NoSound:
                options.sound = false;
                break;
            case Filtering:
                options.filter = FilterNamed(optarg);
                if (!options.filter)
                    return Wrong("--filter takes " + std::string(filterNames) + ", not " + Typed(optarg));
                break;
            case WholeSizes:
                options.wholeSizes = true;
                break;
            case Record:
                options.record = optarg;
                break;
            case Play:
                options.play = optarg;
                break;
            case Continue:
                options.continueGame = true;
                break;
            case Speed: {
                const std::optional<double> speed = SpeedOf(optarg);
                if (!speed) return Wrong("--speed takes a number from 0.1 to 100, not " + Typed(optarg));
                options.speed = *speed;
                break;
            }
            case ':':
                return Wrong("option " + Typed(name) + " needs a value");
            default:
                if (const OptionRow* row = RowOf(optopt); row && !TakesValue(*row))
                    return Wrong("option " + Typed(std::string("--") + row->name) + " takes no value");
                if (optopt != 0 && optopt < 256)
                    return Wrong("unknown option " + Typed(std::string("-") + static_cast<char>(optopt)));
                if (const std::vector<std::string> choices = Choices(name); !choices.empty()) {
                    std::string listed;
                    for (const std::string& choice : choices) listed += (listed.empty() ? "" : ", ") + choice;
                    return Wrong(Typed(name) + " is ambiguous: " + listed);
                }
                return Wrong("unknown option " + Typed(name));
        }
    }
    if (options.continueGame && optind < argc) options.continueFile = arguments[optind++];
    if (optind < argc) return Wrong("unexpected argument " + Typed(arguments[optind]));
    const auto wasGiven = [&given](OptionId id) {
        return std::find(given.begin(), given.end(), RowOf(id)) != given.end();
    };
    for (const auto& [one, other] : contradictions)
        if (wasGiven(one) && wasGiven(other))
            return Wrong(LongName(*RowOf(one)) + " and " + LongName(*RowOf(other)) +
                         " cannot be given together");
    if (wasGiven(Speed) && !options.play) return Wrong("--speed is the demo's: it goes with --play");
    return options;
}

std::string HelpText() {
    std::string text =
        "Usage: pelvorin [OPTION]...\n"
        "A small retro fishing game: a tunnel of rings, then a lake where you cast and reel.\n\n";
    // Each option's help in one column, two blanks past the longest option.
    std::vector<std::string> lefts;
    std::size_t widest = 0;
    for (const OptionRow& row : optionRows) {
        std::string left = row.letter ? std::string("  -") + row.letter + ", " : std::string(6, ' ');
        left += std::string("--") + row.name + (row.value ? std::string(" ") + row.value : "");
        widest = std::max(widest, left.size());
        lefts.push_back(std::move(left));
    }
    for (std::size_t i = 0; i < lefts.size(); ++i) {
        lefts[i].resize(widest + 2, ' ');
        text += lefts[i] + optionRows[i].help + "\n";
    }
    text +=
        "\nFull screen or window, and the window's size, are remembered from one game to the next in\n"
        "$XDG_CONFIG_HOME/pelvorin/settings (~/.config/pelvorin/settings without it), where the\n"
        "filter and whole sizes can be written in too; the options above change only the game they\n"
        "are given to. An option may be given once.\n"
        "\nEvery game is kept, for --continue, in $XDG_STATE_HOME/pelvorin/games\n"
        "(~/.local/state/pelvorin/games without it): the newest 10, or as many as keep-games = N in\n"
        "the settings says; keep-games = 0 keeps none.\n"
        "\nIn the window:\n"
        "  Ctrl+Break          stop the game (Ctrl+Alt+B without a Pause key); any key then closes\n"
        "                      the window, and so does its close button at any time\n"
        "  Pause               hold the game; the next key goes on\n"
        "  Alt+Enter           switch between the window and the full screen\n"
        "  Ctrl+Alt+S          save a screenshot in the pictures folder\n"
        "\nMore in the manual: man 6 pelvorin (in the source tree: man -l data/pelvorin.6)\n";
    return text;
}

std::string VersionText() {
    return "pelvorin " PELVORIN_VERSION "\n";
}

}  // namespace pelvorin
