// The game's command line from arbitrary bytes: the arguments are the input split at its zero
// bytes, after the program's name. The parser must take or refuse every such command line
// without a fault, and agree with a plain reading of the GNU rules the game's --help promises:
// long options, each abbreviated to any prefix (no two of the game's options share a first
// letter), a value after "=" or as the next argument whatever it is, "--" ending the options,
// no short options, no other arguments but the FILE of --continue, the last of an option given
// twice counting, --record, --play and --continue none with another, --scale from 1 to 16. What it takes must
// be that reading's options; what it refuses, that reading must refuse too, in one line that points to
// --help. Leaves the arguments as they were.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "apps/desktop/options.hpp"
#include "screen/codepage.hpp"

namespace {

using namespace pelvorin;

constexpr std::size_t maxArguments = 64;

// Outside bytes escaped for a report, all of them.
std::string Shown(std::string_view text) {
    return Printable(text, text.size());
}

[[noreturn]] void Fail(const char* what, const std::vector<std::string>& arguments,
                       std::string_view detail = {}) {
    std::fprintf(stderr, "command line: %s\n", what);
    for (const std::string& argument : arguments)
        std::fprintf(stderr, "  argument \"%s\"\n", Shown(argument).c_str());
    if (!detail.empty()) std::fprintf(stderr, "  %s\n", Shown(detail).c_str());
    std::abort();
}

enum class Takes { Nothing, Value };

struct Known {
    const char* name;
    Takes takes;
};

constexpr Known known[] = {
    {"fullscreen", Takes::Nothing}, {"window", Takes::Nothing},      {"scale", Takes::Value},
    {"no-sound", Takes::Nothing},   {"record", Takes::Value},        {"play", Takes::Value},
    {"filter", Takes::Value},       {"whole-sizes", Takes::Nothing}, {"speed", Takes::Value},
    {"help", Takes::Nothing},       {"version", Takes::Nothing},     {"continue", Takes::Nothing},
};

// A whole number from 1 to 16, leading zeros allowed, nothing else around it.
std::optional<int> ScaleOf(std::string_view text) {
    if (text.empty()) return std::nullopt;
    long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = std::min(value * 10 + (c - '0'), 1000L);
    }
    if (value < minimumScale || value > maximumScale) return std::nullopt;
    return static_cast<int>(value);
}

// The options as the rules read them; nullopt for a command line they refuse.
std::optional<Options> Reading(const std::vector<std::string>& arguments) {
    Options options;
    bool speedGiven = false;
    // The arguments that are no options, in order: --continue's FILE, and nothing else.
    std::vector<std::string_view> others;
    // Each option once, but --help and --version, which change nothing the second time.
    std::vector<std::string_view> given;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--") {
            others.insert(others.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                          arguments.end());
            break;
        }
        if (!argument.starts_with('-') || argument == "-") {
            others.push_back(argument);  // the parser looks on past it for options
            continue;
        }
        if (!argument.starts_with("--")) {
            // Short options, one letter each, several after one dash: -h and -V.
            for (const char letter : argument.substr(1)) {
                if (letter == 'h')
                    options.help = true;
                else if (letter == 'V')
                    options.version = true;
                else
                    return std::nullopt;
            }
            continue;
        }
        const std::size_t equals = argument.find('=');
        const std::string_view name =
            argument.substr(2, equals == std::string_view::npos ? equals : equals - 2);
        const Known* match = nullptr;
        int matches = 0;
        for (const Known& option : known)
            if (std::string_view(option.name).starts_with(name)) {
                match = &option;
                ++matches;
            }
        if (matches != 1) return std::nullopt;
        std::string value;
        if (match->takes == Takes::Nothing) {
            if (equals != std::string_view::npos) return std::nullopt;
        } else if (equals != std::string_view::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            return std::nullopt;
        }
        const std::string_view option = match->name;
        if (option != "help" && option != "version" &&
            std::find(given.begin(), given.end(), option) != given.end())
            return std::nullopt;
        given.push_back(option);
        if (option == "fullscreen") options.fullscreen = true;
        if (option == "window") options.fullscreen = false;
        if (option == "no-sound") options.sound = false;
        if (option == "whole-sizes") options.wholeSizes = true;
        if (option == "speed") {
            // A plain decimal, its digits and at most one point, ten characters at most, from
            // 0.1 to 100.
            if (value.empty() || value.size() > 10 || value == "." ||
                std::count(value.begin(), value.end(), '.') > 1 ||
                value.find_first_not_of("0123456789.") != std::string::npos)
                return std::nullopt;
            const double speed = std::strtod(value.c_str(), nullptr);
            if (!(speed >= 0.1 && speed <= 100)) return std::nullopt;
            options.speed = speed;
            speedGiven = true;
        }
        if (option == "filter") {
            options.filter = value == "nearest"  ? std::optional(PictureFilter::Nearest)
                             : value == "sharp"  ? std::optional(PictureFilter::Sharp)
                             : value == "smooth" ? std::optional(PictureFilter::Smooth)
                                                 : std::nullopt;
            if (!options.filter) return std::nullopt;
        }
        if (option == "help") options.help = true;
        if (option == "version") options.version = true;
        if (option == "record") options.record = value;
        if (option == "play") options.play = value;
        if (option == "continue") options.continueGame = true;
        if (option == "scale") {
            options.scale = ScaleOf(value);
            if (!options.scale) return std::nullopt;
        }
    }
    const auto wasGiven = [&given](std::string_view option) {
        return std::find(given.begin(), given.end(), option) != given.end();
    };
    if (options.continueGame && !others.empty()) options.continueFile = std::string(others.front());
    if (others.size() > (options.continueGame ? 1u : 0u) || (options.record && options.play) ||
        (options.continueGame && (options.record || options.play)) || (speedGiven && !options.play) ||
        (wasGiven("fullscreen") && wasGiven("window")))
        return std::nullopt;
    return options;
}

void CheckRefusal(const OptionError& error, const std::vector<std::string>& arguments) {
    const std::string_view message = error.message;
    if (!message.ends_with("; see 'pelvorin --help'"))
        Fail("a refusal that does not point to --help", arguments, message);
    for (const char c : message)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            Fail("a refusal that is not one line", arguments, message);
}

}  // namespace

// The rules above are GNU's own order of things; POSIXLY_CORRECT would stop at the first
// argument that is not an option.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    unsetenv("POSIXLY_CORRECT");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> arguments{"pelvorin"};
    std::string argument;
    for (std::size_t i = 0; i < size && arguments.size() < maxArguments; ++i) {
        if (data[i] == 0) {
            arguments.push_back(argument);
            argument.clear();
        } else {
            argument += static_cast<char>(data[i]);
        }
    }
    if (size > 0 && arguments.size() < maxArguments) arguments.push_back(argument);

    std::vector<const char*> argv;
    for (const std::string& text : arguments) argv.push_back(text.c_str());
    argv.push_back(nullptr);
    const std::vector<const char*> before = argv;

    const std::variant<Options, OptionError> parsed =
        ParseOptions(static_cast<int>(arguments.size()), argv.data());
    if (argv != before) Fail("the arguments were moved", arguments);
    for (std::size_t i = 0; i < arguments.size(); ++i)
        if (std::string_view(argv[i]) != arguments[i]) Fail("an argument was changed", arguments);

    const std::optional<Options> expected = Reading(arguments);
    if (const OptionError* error = std::get_if<OptionError>(&parsed)) {
        CheckRefusal(*error, arguments);
        if (expected) Fail("a command line the rules take was refused", arguments, error->message);
        return 0;
    }
    const Options& options = std::get<Options>(parsed);
    if (!expected) Fail("a command line the rules refuse was taken", arguments);
    if (options != *expected) Fail("the options differ from the rules' reading", arguments);
    if (options.scale && (*options.scale < minimumScale || *options.scale > maximumScale))
        Fail("a scale out of its range", arguments);
    if (options.record && options.play) Fail("--record and --play together", arguments);
    return 0;
}
