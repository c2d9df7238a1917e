// The game's command line: each option, its value, and every way it can be wrong.
#include "apps/desktop/options.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace pelvorin {
namespace {

// Builds a command line for ParseOptions from the arguments alone, with "pelvorin" in front as the
// program name, so the rows list only what a player would type after it. Both option tables go
// through here, while the repeat test below calls ParseOptions itself.
std::variant<Options, OptionError> Parse(std::initializer_list<const char*> arguments) {
    std::vector<const char*> argv{"pelvorin"};
    argv.insert(argv.end(), arguments);
    // No null pointer follows the last argument, unlike in main's argv, so the count alone marks
    // the end. The array is gone once this returns, but the words it pointed to are string
    // literals and outlive it.
    return ParseOptions(static_cast<int>(argv.size()), argv.data());
}

// One command line that must parse. The initializer_list owns nothing: its backing array lives as
// long as the row only because the row is brace-initialised in place, so write rows directly in
// the table and don't copy them out of it.
struct Accepted {
    std::initializer_list<const char*> arguments;
    // A plain function pointer, so the lambdas in the rows cannot capture anything. Each gets a
    // default-constructed Options and sets only the fields that its line should change.
    void (*expected)(Options&);  // what the line changes from the defaults
};

TEST(Options, AcceptedCommandLines) {
    // The first row has no arguments and an empty function: a bare command line must give exactly
    // the defaults.
    const Accepted cases[] = {
        {{}, [](Options&) {}},
        {{"--help"}, [](Options& o) { o.help = true; }},
        {{"--version"}, [](Options& o) { o.version = true; }},
        {{"-h"}, [](Options& o) { o.help = true; }},
        {{"-V"}, [](Options& o) { o.version = true; }},
        {{"--window", "-hV"},
         [](Options& o) {
             o.fullscreen = false;
             // Short options can share one dash: "-hV" counts as -h followed by -V.
             o.help = true;
             o.version = true;
         }},
        // Asking twice for the help or the version is asking once.
        {{"-h", "--help", "--he"}, [](Options& o) { o.help = true; }},
        {{"-V", "--version", "-hV"},
         [](Options& o) {
             // The last word repeats V but brings in h for the first time, so help has to be set
             // as well.
             o.help = true;
             o.version = true;
         }},
        {{"--fullscreen"}, [](Options& o) { o.fullscreen = true; }},
        {{"--window"}, [](Options& o) { o.fullscreen = false; }},
        {{"--scale", "2"}, [](Options& o) { o.scale = 2; }},
        {{"--scale=1"}, [](Options& o) { o.scale = 1; }},
        {{"--scale=16"}, [](Options& o) { o.scale = 16; }},
        {{"--no-sound"}, [](Options& o) { o.sound = false; }},
        {{"--record", "bug.replay"}, [](Options& o) { o.record = "bug.replay"; }},
        {{"--play=demo.replay", "--scale", "1"},
         [](Options& o) {
             // A value may be joined with "=" or stand as the next word, and one line may mix the
             // two forms.
             o.play = "demo.replay";
             o.scale = 1;
         }},
        {{"--play", "d.replay", "--speed", "2"},
         [](Options& o) {
             o.play = "d.replay";
             o.speed = 2;
         }},
        {{"--speed=0.1", "--play=d.replay"},
         [](Options& o) {
             // The speed comes before the --play it depends on, so whether the two go together can
             // be judged only after the whole line is read. 0.1 is the lowest speed taken; 0.09 is
             // refused in the other table.
             o.play = "d.replay";
             o.speed = 0.1;
         }},
        {{"--full", "--sc=2", "--no"},
         [](Options& o) {
             // A long option may be cut to any beginning that no other option shares, with or
             // without "=value". "--sc" is enough for --scale because --speed parts from it at the
             // second letter, while "--s" fits both and is refused below.
             o.fullscreen = true;
             o.scale = 2;
             o.sound = false;
         }},
        {{"--filter", "nearest"}, [](Options& o) { o.filter = PictureFilter::Nearest; }},
        {{"--filter=smooth"}, [](Options& o) { o.filter = PictureFilter::Smooth; }},
        {{"--whole-sizes"}, [](Options& o) { o.wholeSizes = true; }},
        {{"--continue"}, [](Options& o) { o.continueGame = true; }},
        {{"--cont", "old.replay", "--scale", "2"},
         [](Options& o) {
             // The file after --continue is optional and must be a separate word. A following
             // option is not taken for it: "--continue --record x" is refused below for the pair,
             // and "--continue=a" for having a value.
             o.continueGame = true;
             o.continueFile = "old.replay";
             o.scale = 2;
         }},
        {{"--fi", "smooth", "--wh", "--wi"},
         [](Options& o) {
             // One letter more than the ambiguous "--f" and "--w" settles each of these.
             o.filter = PictureFilter::Smooth;
             o.wholeSizes = true;
             o.fullscreen = false;
         }},
        {{"--no-sound", "--window", "--scale", "4", "--"},
         [](Options& o) {
             // A closing "--" with nothing after it is accepted. Words behind it are no longer
             // read as options, which is why "-- --window" is refused below as an unexpected
             // argument.
             o.fullscreen = false;
             o.scale = 4;
             o.sound = false;
         }},
    };
    for (const Accepted& c : cases) {
        const auto parsed = Parse(c.arguments);
        // Keeps the refusal's message so that a failing row can say why it was refused. The
        // alternative is tested first because std::get throws on the wrong one.
        const std::string line = std::holds_alternative<OptionError>(parsed)
                                     ? std::get<OptionError>(parsed).message
                                     : std::string("accepted");
        // The size is checked before the first element is read, as the row without arguments has
        // none.
        const std::string first = c.arguments.size() ? *c.arguments.begin() : "(nothing)";
        // ASSERT leaves the whole test here, so std::get below is reached only when there are
        // Options to get. The rows after a refused one are not tried.
        ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << first << ": " << line;
        // The row's changes are laid over fresh defaults and the two objects compared as a whole,
        // so a row can also catch a field that the line should have left alone.
        Options expected;
        c.expected(expected);
        EXPECT_TRUE(expected == std::get<Options>(parsed)) << first;
    }
}

struct Refused {
    // A std::string and not a const char* because one row puts its message together at run time,
    // from forty 9s and the text around them.
    std::string expected;
    std::initializer_list<const char*> arguments;
};

TEST(Options, RefusedCommandLinesSayWhyInOneLine) {
    // Messages give an option's full name even when it was typed short, as "--no" shows. A
    // required value takes the next word even if it starts with a dash, so "--scale -2" is a bad
    // number and not an unknown option. Speeds are judged by spelling as well as size: "1e1" and
    // "1.000000000" lie in range and are still refused. In quoted words, control bytes and bytes
    // above ASCII appear as \x and two hex digits. The literal before "2J" is split because a hex
    // escape would otherwise swallow the 2.
    const Refused cases[] = {
        {"unknown option '--bogus'; see 'pelvorin --help'", {"--bogus"}},
        {"unknown option '--bogus'; see 'pelvorin --help'", {"--bogus=7"}},
        {"unknown option '-x'; see 'pelvorin --help'", {"-x"}},
        {"unknown option '-v'; see 'pelvorin --help'", {"--window", "-v"}},
        {"unknown option '-s'; see 'pelvorin --help'", {"-hs"}},
        {"option '--scale' needs a value; see 'pelvorin --help'", {"--scale"}},
        {"option '--fullscreen' takes no value; see 'pelvorin --help'", {"--fullscreen=yes"}},
        {"--scale takes a whole number from 1 to 16, not '0'; see 'pelvorin --help'", {"--scale", "0"}},
        {"--scale takes a whole number from 1 to 16, not '17'; see 'pelvorin --help'", {"--scale=17"}},
        {"--scale takes a whole number from 1 to 16, not '-2'; see 'pelvorin --help'", {"--scale", "-2"}},
        {"--scale takes a whole number from 1 to 16, not '1.5'; see 'pelvorin --help'", {"--scale", "1.5"}},
        {"--scale takes a whole number from 1 to 16, not '2x'; see 'pelvorin --help'", {"--scale", "2x"}},
        {"--scale takes a whole number from 1 to 16, not ''; see 'pelvorin --help'", {"--scale="}},
        {"--scale takes a whole number from 1 to 16, not '99999999999'; see 'pelvorin --help'",
         {"--scale", "99999999999"}},
        {"option '--filter' needs a value; see 'pelvorin --help'", {"--filter"}},
        {"--filter takes nearest, sharp or smooth, not 'blur'; see 'pelvorin --help'", {"--filter", "blur"}},
        {"--filter takes nearest, sharp or smooth, not 'Nearest'; see 'pelvorin --help'",
         {"--filter=Nearest"}},
        {"--filter takes nearest, sharp or smooth, not ''; see 'pelvorin --help'", {"--filter="}},
        {"option '--whole-sizes' takes no value; see 'pelvorin --help'", {"--whole-sizes=yes"}},
        // Abbreviated so that two options share it: neither is guessed, and both are named.
        {"'--w' is ambiguous: --whole-sizes, --window; see 'pelvorin --help'", {"--w"}},
        {"'--f' is ambiguous: --filter, --fullscreen; see 'pelvorin --help'", {"--f"}},
        {"'--f' is ambiguous: --filter, --fullscreen; see 'pelvorin --help'", {"--f=smooth"}},
        {"'--s' is ambiguous: --scale, --speed; see 'pelvorin --help'", {"--play", "d", "--s", "2"}},
        // Given twice, under any of its names: which one was meant is not guessed either.
        {"option '--scale' is given twice; see 'pelvorin --help'", {"--scale", "3", "--scale", "1"}},
        {"option '--scale' is given twice; see 'pelvorin --help'", {"--sc=2", "--scale=2"}},
        {"option '--filter' is given twice; see 'pelvorin --help'", {"--filter", "nearest", "--fi=sharp"}},
        {"option '--no-sound' is given twice; see 'pelvorin --help'", {"--no-sound", "--no"}},
        {"option '--whole-sizes' is given twice; see 'pelvorin --help'", {"--whole-sizes", "--wh"}},
        {"option '--window' is given twice; see 'pelvorin --help'", {"--window", "--window"}},
        {"option '--play' is given twice; see 'pelvorin --help'", {"--play", "a", "--play", "b"}},
        {"option '--speed' is given twice; see 'pelvorin --help'",
         {"--play", "d", "--speed", "100", "--speed", "1.25"}},
        // Options that cannot both hold, in either order.
        {"--fullscreen and --window cannot be given together; see 'pelvorin --help'",
         {"--fullscreen", "--window"}},
        {"--fullscreen and --window cannot be given together; see 'pelvorin --help'", {"--wi", "--fu"}},
        {"--record and --play cannot be given together; see 'pelvorin --help'",
         {"--play", "b", "--speed", "2", "--record", "a"}},
        {"unexpected argument 'lake'; see 'pelvorin --help'", {"lake"}},
        // The game kept in one file is played on, and written on.
        {"unexpected argument 'b'; see 'pelvorin --help'", {"--continue", "a", "b"}},
        {"--continue and --record cannot be given together; see 'pelvorin --help'",
         {"--continue", "--record", "x"}},
        {"--continue and --play cannot be given together; see 'pelvorin --help'", {"--play=x", "--continue"}},
        {"option '--continue' takes no value; see 'pelvorin --help'", {"--continue=a"}},
        {"option '--record' needs a value; see 'pelvorin --help'", {"--record"}},
        {"--record and --play cannot be given together; see 'pelvorin --help'",
         {"--record", "a", "--play", "b"}},
        {"unexpected argument '--window'; see 'pelvorin --help'", {"--", "--window"}},
        {"option '--speed' needs a value; see 'pelvorin --help'", {"--play", "d", "--speed"}},
        {"--speed is the demo's: it goes with --play; see 'pelvorin --help'", {"--speed", "2"}},
        {"--speed takes a number from 0.1 to 100, not '0'; see 'pelvorin --help'",
         {"--play", "d", "--speed", "0"}},
        {"--speed takes a number from 0.1 to 100, not '0.09'; see 'pelvorin --help'",
         {"--play=d", "--speed=0.09"}},
        {"--speed takes a number from 0.1 to 100, not '100.5'; see 'pelvorin --help'",
         {"--play=d", "--speed=100.5"}},
        {"--speed takes a number from 0.1 to 100, not '-2'; see 'pelvorin --help'",
         {"--play=d", "--speed=-2"}},
        {"--speed takes a number from 0.1 to 100, not 'nan'; see 'pelvorin --help'",
         {"--play=d", "--speed=nan"}},
        {"--speed takes a number from 0.1 to 100, not '1e1'; see 'pelvorin --help'",
         {"--play=d", "--speed=1e1"}},
        {"--speed takes a number from 0.1 to 100, not '1.000000000'; see 'pelvorin --help'",
         {"--play=d", "--speed=1.000000000"}},
        {"--speed takes a number from 0.1 to 100, not '2x'; see 'pelvorin --help'",
         {"--play=d", "--speed=2x"}},
        {"--speed takes a number from 0.1 to 100, not ''; see 'pelvorin --help'", {"--play=d", "--speed="}},
        // What is quoted cannot steer the terminal, and a long word is cut.
        {"unknown option '--\\x1b]0;owned\\x07'; see 'pelvorin --help'", {"--\x1b]0;owned\x07"}},
        {"unknown option '-\\x1b'; see 'pelvorin --help'", {"-\x1b"}},
        {"unexpected argument '\\xff\\xfe l\\xc3'; see 'pelvorin --help'", {"\xff\xfe l\xc3"}},
        {"--scale takes a whole number from 1 to 16, not '" + std::string(40, '9') +
             "…'; see 'pelvorin --help'",
         {"--scale", "99999999999999999999999999999999999999999999999999"}},
        {"unknown option '--\\xc2\\x9b2J'; see 'pelvorin --help'",
         {"--\xc2\x9b"
          "2J"}},
    };
    for (const Refused& c : cases) {
        const auto parsed = Parse(c.arguments);
        ASSERT_TRUE(std::holds_alternative<OptionError>(parsed)) << c.expected;
        // The whole message is compared, so a change of wording in the parser needs the same
        // change in these rows.
        EXPECT_EQ(c.expected, std::get<OptionError>(parsed).message);
    }
}

// Parsing leaves the command line as it was, and a second parse starts afresh.
TEST(Options, ParsesTheSameLineTwiceAlike) {
    // The stray word stands before the options on purpose: a parser that moves plain words behind
    // the options, as GNU getopt can, would change argv[1].
    const char* argv[] = {"pelvorin", "lake", "--scale", "2"};
    // The second pass must find the same error. A reading position left over from the first would
    // start beyond "lake" and miss it.
    for (int pass = 0; pass < 2; ++pass) {
        const auto parsed = ParseOptions(4, argv);
        ASSERT_TRUE(std::holds_alternative<OptionError>(parsed));
        EXPECT_EQ("unexpected argument 'lake'; see 'pelvorin --help'", std::get<OptionError>(parsed).message);
        EXPECT_STREQ("lake", argv[1]);
    }
}

TEST(Options, HelpNamesEveryOption) {
    const std::string help = HelpText();
    // The value names, such as N and FILE, are part of the searched text, so renaming one in the
    // help fails here too.
    for (const char* option :
         {"--fullscreen", "--window", "--scale N", "--no-sound", "--filter NAME", "--whole-sizes",
          "--record FILE", "--play FILE", "--speed FACTOR", "-h, --help", "-V, --version"})
        EXPECT_NE(std::string::npos, help.find(option)) << option;
    // It ends with the window's keys, how to stop the game among them, and the manual, which a
    // build tree has not installed.
    const std::string end = help.substr(help.find("\nIn the window:\n"));
    // Only the text from the heading on is searched. Without that heading, find gives npos and
    // substr throws, which fails the test before this loop. The two leading blanks and the one
    // after each key tie the match to an indented entry, not a mention in a sentence.
    for (const char* key :
         {"  Ctrl+Break ", "  Pause ", "  Alt+Enter ", "  Ctrl+Alt+S ", "man -l data/pelvorin.6"})
        EXPECT_NE(std::string::npos, end.find(key)) << key;
    // back() needs a non-empty string, which the heading found above guarantees.
    EXPECT_EQ('\n', help.back());
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins with "pelvorin " without scanning the rest.
    EXPECT_EQ(0u, VersionText().rfind("pelvorin ", 0));
}

}  // namespace
}  // namespace pelvorin
