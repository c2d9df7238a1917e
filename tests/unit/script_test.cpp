// Replay scripts: the grammar read and written, one the round trip of the other.
#include "replay/script.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "screen/codepage.hpp"
#include "screen/keyboard.hpp"

namespace pelvorin::replay {
namespace {

// What a message about an unknown key name ends with.
constexpr const char* whereTheNamesAre = " (the names are in pelvorin-replay(6), KEY NAMES)";

// Joins the keys of all the commands in the text into one list, in the order they stand. Since it
// returns a value it can't use ASSERT, which returns nothing; a refused script is reported by the
// EXPECT and the helper still goes on to return what was read.
std::vector<KeyPress> KeysOf(const std::string& line) {
    const Script script = ParseScript(line);
    EXPECT_EQ(script.error, "") << line;
    std::vector<KeyPress> keys;
    for (const Command& command : script.commands)
        keys.insert(keys.end(), command.keys.begin(), command.keys.end());
    return keys;
}

// Gives both codes in decimal, while a script writes the scan code in hexadecimal: the press of
// "Keypad+Scan47:55" comes out as "scan 71 character 55 keypad". std::to_string turns the small
// unsigned types into numbers, where streaming them would print raw characters.
std::string Described(const KeyPress& p) {
    return "scan " + std::to_string(p.scan) + " character " + std::to_string(p.character) +
           (p.ctrl ? " ctrl" : "") + (p.alt ? " alt" : "") + (p.shift ? " shift" : "") +
           (p.keypad ? " keypad" : "") + (p.released ? " released" : "");
}

// The line FormatCommand writes for a command that has one.
std::string Written(const Command& command) {
    // FormatCommand gives no value for a command it cannot write. That is reported here and an
    // empty line is returned instead of dereferencing nothing, so the caller goes on and its own
    // comparison fails too.
    const std::optional<std::string> line = FormatCommand(command);
    EXPECT_TRUE(line) << "no line for a command that has one";
    return line.value_or("");
}

// What the queue holds after the watch has taken `presses`.
std::vector<QueuedKey> Queued(const std::vector<KeyPress>& presses) {
    // A fresh keyboard each time, so nothing held or queued by an earlier call can colour the
    // result.
    KeyboardState keyboard;
    for (const KeyPress& press : presses) keyboard.Press(press);
    std::vector<QueuedKey> queued;
    // The queue is a ring: the oldest key is at head, and the index wraps at queueSize. With a
    // size of 16, a head of 14 and a count of 3, the slots read would be 14, 15 and 0, which keeps
    // the keys in the order they were pressed.
    for (int i = 0; i < keyboard.count; ++i)
        queued.push_back(keyboard.queue[(keyboard.head + i) % keyboard.queueSize]);
    return queued;
}

// The round trip taken to its full width: each press is written as a line of one key and the line
// is parsed again. How the line looks does not matter here; the next test settles which name is
// chosen.
TEST(ScriptWriter, EveryPressAKeyboardCanGiveIsReadBackAsItself) {
    // Every scan code with every set of flags, typing nothing or one of a few characters.
    int checked = 0;
    // The counters are ints and are narrowed only when the press is built. A std::uint8_t counter
    // would wrap from 255 to 0 and the loop would not end.
    for (int scanCode = 0; scanCode < 256; ++scanCode)
        for (int flags = 0; flags < 32; ++flags)
            for (int character :
                 {0, int{'a'}, int{'A'}, int{'#'}, int{' '}, int{'"'}, int{'7'}, 9, 13, 132, 255}) {
                // Each of the five flags has a bit of its own, so counting from 0 to 31 goes
                // through all their combinations: 18 is 2 + 16, Alt held on a key let go.
                const KeyPress press{.scan = static_cast<std::uint8_t>(scanCode),
                                     .character = static_cast<std::uint8_t>(character),
                                     .ctrl = (flags & 1) != 0,
                                     .alt = (flags & 2) != 0,
                                     .shift = (flags & 4) != 0,
                                     .keypad = (flags & 8) != 0,
                                     .released = (flags & 16) != 0};
                // From here on the checks are ASSERTs: one broken rule in the writer would
                // otherwise print a failure for thousands of presses, and the first one names the
                // line and the press already.
                const std::string line = Written({.kind = Command::Kind::Keys, .keys = {press}});
                const Script script = ParseScript(line);
                ASSERT_EQ(script.error, "") << line << " for " << Described(press);
                ASSERT_EQ(script.commands.size(), 1u) << line;
                // Whole lists are compared, not just the first key, so a name that reads back as
                // several presses fails as well.
                ASSERT_EQ(script.commands[0].keys, std::vector<KeyPress>{press})
                    << line << " for " << Described(press);
                ++checked;
            }
    // Guards the loops themselves: 256 scan codes by 32 sets of flags by 11 characters make 90112
    // presses. Whoever adds a character to the list above must change the 11 here.
    EXPECT_EQ(checked, 256 * 32 * 11);
}

// Pins the spelling the writer picks, which a round trip can't do, since "key Scan1C" and "key
// Enter" could both read back as the same press.
TEST(ScriptWriter, KeysGoByTheirNamesWhereTheyHaveOne) {
    struct Case {
        const char* expected;
        KeyPress press;
    };
    // A name is used only when it gives back the whole press. Character 132 without a scan code is
    // "ä", but with scan code 0x27 that name would lose the code, so it becomes Scan27:132, the
    // code in hexadecimal and the character in decimal. "#" goes by its scan code because after a
    // blank it would start a comment. A capital such as "A" implies its Shift, so the Shift is not
    // written.
    const Case cases[] = {
        {"key Enter", {.scan = scan::Enter}},
        {"key Space", {.scan = scan::Space, .character = ' '}},
        {"key 4", {.scan = 0x05, .character = '4'}},
        {"key A", {.scan = 0x1E, .character = 'A', .shift = true}},
        {"key ä", {.character = 132}},
        {"key Ctrl+Break", {.scan = scan::ScrollLock, .ctrl = true}},
        {"key Ctrl+NumLock", {.scan = scan::NumLock, .ctrl = true}},
        {"key Ctrl+PrtSc", {.scan = scan::PrintScreen, .ctrl = true}},
        {"key Ctrl+C", {.scan = 0x2E, .ctrl = true}},
        {"key Ctrl+Left", {.scan = scan::Left, .ctrl = true}},
        {"key Shift+Tab", {.scan = scan::Tab, .shift = true}},
        {"key Alt+X", {.scan = 0x2D, .alt = true}},
        {"key Ctrl", {.scan = scan::Ctrl, .ctrl = true}},
        {"key F7", {.scan = scan::F1 + 6}},
        // Only where no name fits, the key as the keyboard gave it.
        {"key Shift+Scan04:35", {.scan = 0x04, .character = '#', .shift = true}},
        {"key Release+Scan38", {.scan = scan::Alt, .released = true}},
        {"key Keypad+Scan47:55", {.scan = scan::Home, .character = '7', .keypad = true}},
        {"key Scan27:132", {.scan = 0x27, .character = 132}},
        {"key Shift+Scan36", {.scan = scan::RightShift, .shift = true}},
        // The modifier keys hold themselves, and the others held come before them.
        {"key Ctrl+Alt", {.scan = scan::Alt, .ctrl = true, .alt = true}},
        {"key Alt+Ctrl", {.scan = scan::Ctrl, .ctrl = true, .alt = true}},
        {"key Ctrl+Alt+Shift", {.scan = scan::LeftShift, .ctrl = true, .alt = true, .shift = true}},
        // Alt by itself is let go again: held down, it has no other name.
        {"key Alt+Scan38", {.scan = scan::Alt, .alt = true}},
        {"key PrtSc", {.scan = scan::PrintScreen}},
        {"key Alt+PrtSc", {.scan = scan::PrintScreen, .alt = true}},
    };
    // The optional is compared as it is: where FormatCommand gives no line, it is unequal to the
    // expected text and the case fails without being dereferenced.
    for (const Case& c : cases)
        EXPECT_EQ(FormatCommand({.kind = Command::Kind::Keys, .keys = {c.press}}), c.expected)
            << Described(c.press);
}

// Three ways through the same table: the name to its press, the press to the name the writer
// prefers, and the name read as part of a key line.
TEST(ScriptReader, KeyNamesAndTheirAliasesInAnyCase) {
    struct Case {
        const char* name;
        KeyPress press;
        const char* written;  // NameOf of the press
    };
    // Which key Pause stands for depends on Ctrl: without it the press is Num Lock with Ctrl set,
    // with it Scroll Lock with Ctrl set. The cases also show that a Shift written with Pause is
    // kept, that an Alt alone is dropped, and that an Alt beside Ctrl is kept.
    const KeyPress pause{.scan = scan::NumLock, .ctrl = true},
        ctrlBreak{.scan = scan::ScrollLock, .ctrl = true};
    // SysRq already carries Alt, so "SysRq" and "Alt+SysRq" give this one press, and the Alt is
    // not counted as written twice.
    const KeyPress sysRq{.scan = scan::PrintScreen, .alt = true};
    const Case cases[] = {
        // The Pause key as the window gives it: Ctrl+Num Lock, and Break with Ctrl.
        {"Pause", pause, "Ctrl+NumLock"},
        {"pAUSE", pause, "Ctrl+NumLock"},
        {"Alt+Pause", pause, "Ctrl+NumLock"},
        {"Shift+Pause", {.scan = scan::NumLock, .ctrl = true, .shift = true}, "Ctrl+Shift+NumLock"},
        {"Ctrl+Pause", ctrlBreak, "Ctrl+Break"},
        {"Ctrl+Alt+Pause", {.scan = scan::ScrollLock, .ctrl = true, .alt = true}, "Ctrl+Alt+Break"},
        // Break is the Pause key with Ctrl, whether the Ctrl is written or not.
        {"Break", ctrlBreak, "Ctrl+Break"},
        {"break", ctrlBreak, "Ctrl+Break"},
        {"Ctrl+Break", ctrlBreak, "Ctrl+Break"},
        {"Alt+Break", {.scan = scan::ScrollLock, .ctrl = true, .alt = true}, "Ctrl+Alt+Break"},
        // Print Screen, and SysRq, the same key with Alt.
        {"PrtSc", {.scan = scan::PrintScreen}, "PrtSc"},
        {"PrintScreen", {.scan = scan::PrintScreen}, "PrtSc"},
        {"Ctrl+PrtSc", {.scan = scan::PrintScreen, .ctrl = true}, "Ctrl+PrtSc"},
        {"SysRq", sysRq, "Alt+PrtSc"},
        {"SYSRQ", sysRq, "Alt+PrtSc"},
        {"Alt+SysRq", sysRq, "Alt+PrtSc"},
        {"Ctrl+SysRq", {.scan = scan::PrintScreen, .ctrl = true, .alt = true}, "Ctrl+Alt+PrtSc"},
        // The longer names, for keys and modifiers alike.
        {"Return", {.scan = scan::Enter}, "Enter"},
        {"RETURN", {.scan = scan::Enter}, "Enter"},
        {"enter", {.scan = scan::Enter}, "Enter"},
        {"Escape", {.scan = scan::Esc}, "Esc"},
        {"esc", {.scan = scan::Esc}, "Esc"},
        {"Insert", {.scan = scan::Ins}, "Ins"},
        {"Delete", {.scan = scan::Del}, "Del"},
        {"Shift+Delete", {.scan = scan::Del, .shift = true}, "Shift+Del"},
        {"PageUp", {.scan = scan::PgUp}, "PgUp"},
        {"pagedown", {.scan = scan::PgDn}, "PgDn"},
        {"Ctrl+PageDown", {.scan = scan::PgDn, .ctrl = true}, "Ctrl+PgDn"},
        {"BACKSPACE", {.scan = scan::Backspace}, "Backspace"},
        {"space", {.scan = scan::Space, .character = ' '}, "Space"},
        {"Control", {.scan = scan::Ctrl, .ctrl = true}, "Ctrl"},
        {"Control+C", {.scan = 0x2E, .ctrl = true}, "Ctrl+C"},
        {"control+alt+delete", {.scan = scan::Del, .ctrl = true, .alt = true}, "Ctrl+Alt+Del"},
    };
    // The names are matched without regard to case, and the tables of keys and of modifiers both
    // have longer forms: "control+alt+delete" gives the press that is written "Ctrl+Alt+Del".
    for (const Case& c : cases) {
        EXPECT_EQ(KeyNamed(c.name), std::vector<KeyPress>{c.press}) << c.name;
        // A press keeps no trace of the word it was read from, so this is not the name above but
        // the preferred one: "pAUSE" comes back as "Ctrl+NumLock".
        EXPECT_EQ(NameOf(c.press), c.written) << c.name;
        // The same lookup through the parser, so that a key line and a direct call of KeyNamed
        // can't drift apart.
        EXPECT_EQ(KeysOf(std::string("key ") + c.name), std::vector<KeyPress>{c.press}) << c.name;
    }
}

// A modifier key can show up both as the key pressed and as a flag held. The writer has to name it
// once and still let the reader recover both.
TEST(ScriptWriter, AModifierKeyIsNamedWithTheOthersHeldAndNoneTwice) {
    // Every modifier key with every set of Ctrl, Alt and Shift held, as a recording meets them.
    for (const std::uint8_t key : {scan::Ctrl, scan::Alt, scan::LeftShift})
        for (int flags = 0; flags < 8; ++flags) {
            // Three keys by eight sets make 24 presses. With the Alt key, flags 3 is the press
            // named "Ctrl+Alt"; with the Ctrl key the same flags give "Alt+Ctrl". Some sets leave
            // out the flag of the key itself, as Ctrl pressed with flags 0, and these too must
            // have a name that reads back exactly.
            const KeyPress press{
                .scan = key, .ctrl = (flags & 1) != 0, .alt = (flags & 2) != 0, .shift = (flags & 4) != 0};
            const std::string name = NameOf(press);
            EXPECT_EQ(KeyNamed(name), std::vector<KeyPress>{press}) << name << " for " << Described(press);
            // Counts how often a word stands in the name by searching again from one character
            // past each hit; find returns npos when there is none left, which ends the loop.
            const auto times = [&](std::string_view word) {
                int count = 0;
                for (std::size_t at = name.find(word); at != std::string::npos; at = name.find(word, at + 1))
                    ++count;
                return count;
            };
            // At most one of each, not exactly one: a modifier not held has no word, and a key
            // given by its scan code, such as "Alt+Scan38", does not add its own name.
            const int ctrls = times("Ctrl"), alts = times("Alt"), shifts = times("Shift");
            EXPECT_TRUE(ctrls <= 1 && alts <= 1 && shifts <= 1) << name << " for " << Described(press);
        }
}

// Two routes to a byte: typing its character, for those that have one on a type line, and Alt with
// the keypad's digits, which also reaches the bytes below 32.
TEST(ScriptWriter, EveryByteTheGameCanReceiveComesBackThroughALine) {
    // Typed: every printable code page 437 character in one text, with "#" after a blank, quotes,
    // a backslash and blanks at both ends.
    std::string text = "  #";
    // A byte for which UnicodeOf gives 0 adds nothing to the text. The others are appended as
    // UTF-8, the form a script is written in.
    for (int byte = 32; byte < 256; ++byte)
        if (const char32_t character = UnicodeOf(static_cast<std::uint8_t>(byte))) text += Utf8Of(character);
    // A backslash directly before a quote is the hard pair. Each needs a backslash of its own in
    // the line, four characters for two; were only the quote escaped, the reader would pair the
    // backslashes differently and end the text early.
    text += " # \\\" \"  ";
    // Dereferenced without a check because the text is built from characters the code page has,
    // and so each has keys to type it.
    const std::vector<KeyPress> typed = *TypedKeys(text);
    const std::string line = Written({.kind = Command::Kind::Keys, .keys = typed});
    // Shows that the writer chose one quoted type line over a list of key names. The quotes are
    // needed here: the blanks at the start would be dropped and the "#" after them would start a
    // comment.
    EXPECT_TRUE(line.starts_with("type \"  #")) << line;
    EXPECT_EQ(KeysOf(line), typed) << line;

    // Every byte from 1 to 255, with Alt and the keypad, as the watch makes it of them.
    for (int byte = 1; byte < 256; ++byte) {
        // One name stands for a whole series of presses here: "Alt+Keypad132" gives the presses
        // that enter character 132. The count starts at 1, so a byte of 0 is not tried.
        const std::vector<KeyPress> presses = *KeyNamed("Alt+Keypad" + std::to_string(byte));
        const std::string written = Written({.kind = Command::Kind::Keys, .keys = presses});
        const std::vector<KeyPress> read = KeysOf(written);
        ASSERT_EQ(read, presses) << written;
        // Equal presses only show that writer and reader agree. Feeding them to a keyboard shows
        // that they also add up to one queued key with the byte asked for. The size is asserted
        // first, as indexing an empty vector is undefined.
        const std::vector<QueuedKey> queued = Queued(read);
        ASSERT_EQ(queued.size(), 1u) << written;
        EXPECT_EQ(queued[0].character, byte) << written;
    }
}

// What ends a line's content: a "#" counts as a comment only after a blank or a tab and outside
// quotes.
TEST(ScriptReader, HashAfterABlankStartsACommentOnEveryLine) {
    struct Case {
        const char* line;
        std::vector<KeyPress> keys;  // for the key and type lines
    };
    // The expected presses are spelled out by scan code and character, so the table does not lean
    // on KeyNamed for what it checks. The "#" is a shifted key, and its press carries the Shift.
    const KeyPress four{.scan = 0x05, .character = '4'}, five{.scan = 0x06, .character = '5'};
    const KeyPress hash{.scan = 0x04, .character = '#', .shift = true},
        blank{.scan = scan::Space, .character = ' '};
    // Without quotes the blanks around a text are dropped but "4#5" keeps its "#", as no blank
    // stands before it. In quotes blanks and "#" are plain text, and a backslash makes the quote
    // or backslash after it literal, so four characters between the quotes can type two.
    const Case cases[] = {
        {"type 45                # type characters", {four, five}},
        {"type 45", {four, five}},
        {"type   45   ", {four, five}},
        {"type\t45\t# a tab before it", {four, five}},
        {"type 4#5", {four, hash, five}},
        {"type \"4 # 5 \"  # the quotes keep the blanks and the #", {four, blank, hash, blank, five, blank}},
        {"type \" 4\"", {blank, four}},
        {"type \"\\\"\\\\\"", {*TypedKeys("\"\\")}},
        {"key 4 5 # the keys", {four, five}},
        {"key 4 5#", {}},  // "5#" is no key name: refused below
        {"ahead type 45 # while keys wait", {four, five}},
        {"ahead key 4 # while keys wait", {four}},
    };
    // The one line that must be refused is picked out by its text and leaves the loop early, so
    // its empty key list is not compared with anything.
    for (const Case& c : cases) {
        const Script script = ParseScript(c.line);
        if (std::string(c.line) == "key 4 5#") {
            EXPECT_EQ(script.error, "line 1: unknown key name \"5#\"" + std::string(whereTheNamesAre));
            continue;
        }
        ASSERT_EQ(script.error, "") << c.line;
        ASSERT_EQ(script.commands.size(), 1u) << c.line;
        EXPECT_EQ(script.commands[0].keys, c.keys) << c.line;
        // The expected flag is taken from the line itself: a case added to the table needs no
        // field for it, only the word at its start.
        EXPECT_EQ(script.commands[0].ahead, std::string(c.line).starts_with("ahead")) << c.line;
    }
    // Two comment lines and an empty one come first and leave no command behind, so the three that
    // follow are at 0, 1 and 2. The file name keeps the blank inside it and loses the one before
    // the "#".
    const Script others = ParseScript(
        "# a comment\n   # another\n\nidle 3 # looks\nclock 19:00:00.00 # the time\nsnap a b.png # the "
        "file\n");
    ASSERT_EQ(others.error, "");
    ASSERT_EQ(others.commands.size(), 3u);
    EXPECT_EQ(others.commands[0].idlePolls, 3);
    EXPECT_EQ(others.commands[1].time, (TimeOfDay{19, 0, 0, 0}));
    EXPECT_EQ(others.commands[2].file, "a b.png");
}

// Messages are compared whole, so changing the wording of one in the parser means changing it here
// too. Lines are counted from 1.
TEST(ScriptReader, MistakesNameTheLineAndWhatIsWrong) {
    struct Case {
        const char* script;
        std::string error;
    };
    const Case cases[] = {
        {"key Enter\ntype\n", "line 2: type needs a text (in quotes for blanks at its ends or a #)"},
        {"type # only a comment", "line 1: type needs a text (in quotes for blanks at its ends or a #)"},
        {"type \"45", "line 1: type: the quoted text has no closing quote"},
        {"type \"45\" 6", "line 1: type: nothing but a comment may follow the closing quote"},
        {"type \"4\\5\"", "line 1: in quotes, \\ stands only before \" or \\"},
        {"type \"\"", "line 1: type: \"\" types no key"},  // a key line without keys
        {"type \xE2\x82\xAC", "line 1: cannot type \"\xE2\x82\xAC\": no code page 437 key for it"},
        {"ahead idle 3", "line 1: ahead goes before key or type"},
        {"key Scan1G", "line 1: unknown key name \"Scan1G\"" + std::string(whereTheNamesAre)},
        {"key Scan1C:256", "line 1: unknown key name \"Scan1C:256\"" + std::string(whereTheNamesAre)},
        {"key Keypad+Enter", "line 1: unknown key name \"Keypad+Enter\"" + std::string(whereTheNamesAre)},
        // An alias is the name it stands for: Ctrl twice, and Pause or Break let go.
        {"key Control+Ctrl+C", "line 1: unknown key name \"Control+Ctrl+C\"" + std::string(whereTheNamesAre)},
        {"key Release+Pause", "line 1: unknown key name \"Release+Pause\"" + std::string(whereTheNamesAre)},
        {"key Keypad+Break", "line 1: unknown key name \"Keypad+Break\"" + std::string(whereTheNamesAre)},
        {"idle\n", "line 1: idle needs a number of polls, 0 or more, not \"\""},
        {"clock 25:00:00.00", "line 1: clock needs a time of day HH:MM:SS.CC, not \"25:00:00.00\""},
        {"press Enter", "line 1: unknown command \"press\" (key, type, ahead, idle, snap, clock, wait)"},
    };
    for (const Case& c : cases) {
        const Script script = ParseScript(c.script);
        EXPECT_EQ(script.error, c.error) << c.script;
        // A script is read whole or not at all: even "key Enter", which stands before the mistake
        // in the first case, is not handed out, so a caller can't play the first half of a refused
        // script.
        EXPECT_TRUE(script.commands.empty()) << c.script;
    }
}

// The commands are written into one text and read back together, so this also covers how lines are
// told apart. Waits are written and read back in a test of their own.
TEST(ScriptWriter, EveryCommandIsReadBackAsItself) {
    // The checks at the end of the test pick commands by their index here, 3, 7, 10, 11, 13 and
    // 14. Add new ones at the end, or those indexes point at the wrong commands.
    const std::vector<Command> commands = {
        {.kind = Command::Kind::Idle, .idlePolls = 52},
        {.kind = Command::Kind::Keys, .keys = *KeyNamed("Space")},
        {.kind = Command::Kind::Keys, .keys = *TypedKeys("4x")},
        {.kind = Command::Kind::Keys, .keys = *TypedKeys("a \"b\" # c ")},
        {.kind = Command::Kind::Keys, .keys = {*KeyNamed("Backspace")->begin(), *KeyNamed("Left")->begin()}},
        {.kind = Command::Kind::Keys, .keys = *KeyNamed("Enter"), .ahead = true},
        {.kind = Command::Kind::Keys, .keys = *TypedKeys("45"), .ahead = true},
        {.kind = Command::Kind::Clock, .time = {7, 5, 9, 3}},
        {.kind = Command::Kind::Snap, .file = "catch.png"},
        {.kind = Command::Kind::Keys, .keys = *KeyNamed("Alt")},
        // Tabs typed among the text: a type line keeps them, quoted where one stands before a #.
        {.kind = Command::Kind::Keys, .keys = *TypedKeys("4\t5")},
        {.kind = Command::Kind::Keys, .keys = *TypedKeys("4\t#5")},
        // As the fuzzer found it: a long text of #s with tabs, which as key names would not fit
        // on one line.
        {.kind = Command::Kind::Keys,
         .keys = *TypedKeys("~2" + std::string(300, '#') + "\t\t\tfBr" + std::string(300, '#') + "\teak")},
        // The clock's first and last time of a day.
        {.kind = Command::Kind::Clock, .time = {0, 0, 0, 0}},
        {.kind = Command::Kind::Clock, .time = {23, 59, 59, 99}},
    };
    std::string text;
    // One line for each command, with nothing between them, so command i stands on line i + 1; the
    // line numbers are checked against this.
    for (const Command& command : commands) text += Written(command) + "\n";
    const Script script = ParseScript(text);
    ASSERT_EQ(script.error, "") << text;
    ASSERT_EQ(script.commands.size(), commands.size()) << text;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        // All the fields are compared, whatever the kind. Those a kind does not use must keep
        // their defaults, so a value left over from the line before would show up here.
        const Command& read = script.commands[i];
        SCOPED_TRACE(Written(commands[i]));
        EXPECT_EQ(read.kind, commands[i].kind);
        EXPECT_EQ(read.keys, commands[i].keys);
        EXPECT_EQ(read.ahead, commands[i].ahead);
        EXPECT_EQ(read.idlePolls, commands[i].idlePolls);
        EXPECT_EQ(read.file, commands[i].file);
        EXPECT_EQ(read.time, commands[i].time);
        EXPECT_EQ(read.line, static_cast<int>(i) + 1);
    }
    // Exact texts for a few, since a round trip would also pass if writer and reader shared an odd
    // spelling. This text needs its quotes twice over: a "#" after a blank, and a blank at its
    // end. A tab between characters needs none, but a tab before "#" does, as it would open a
    // comment just as a blank would.
    EXPECT_EQ(FormatCommand(commands[3]), "type \"a \\\"b\\\" # c \"");
    EXPECT_EQ(FormatCommand(commands[7]), "clock 07:05:09.03");
    EXPECT_EQ(FormatCommand(commands[10]), "type 4\t5");
    EXPECT_EQ(FormatCommand(commands[11]), "type \"4\t#5\"");
    EXPECT_EQ(FormatCommand(commands[13]), "clock 00:00:00.00");
    EXPECT_EQ(FormatCommand(commands[14]), "clock 23:59:59.99");
}

// The lines' numbers are written as printf's "%0*lld" and "%0*llX" would write them, signs and
// all, without the C library's printf.
TEST(ScriptWriter, NumbersArePaddedWithZerosAsPrintfPadsThem) {
    // The smallest value is written as a subtraction because its digits without the sign don't fit
    // a long long. The sign counts towards the width, so -5 in a width of 4 is "-005", and a
    // number longer than the width is not cut: 173 in 2 stays "173".
    for (const long long value : {0LL, 5LL, -5LL, 42LL, -42LL, 173LL, -173LL, 2026LL, 0xE0001LL, -0xE0001LL,
                                  9'223'372'036'854'775'807LL, -9'223'372'036'854'775'807LL - 1})
        for (const int width : {0, 1, 2, 4, 6}) {
            // Room to spare: the longest decimal is the smallest value, 20 characters with its
            // sign, and the longest hexadecimal here has 16 digits.
            char decimal[40], hexadecimal[40];
            std::snprintf(decimal, sizeof decimal, "%0*lld", width, value);
            EXPECT_EQ(ZeroPadded(value, width), decimal) << value << " in " << width;
            if (value < 0) continue;  // "%X" takes no sign
            std::snprintf(hexadecimal, sizeof hexadecimal, "%0*llX", width, value);
            // The last argument is the base, and the letters are capitals: 0xE0001 in a width of 6
            // is "0E0001".
            EXPECT_EQ(ZeroPadded(value, width, 16), hexadecimal) << value << " in " << width;
        }
}

// Most limits are tried on both sides, the last size that is read and the first that is refused,
// so a comparison that is off by one fails.
TEST(ScriptReader, ScriptsAreTextWithinTheirLimits) {
    // "type " takes 5 bytes, so this line is exactly as long as a line may be, 4096 bytes. The
    // case that adds "\r\n" to it is still read, so the line ending is not counted; one more "a"
    // is refused.
    const std::string longestLine = "type " + std::string(maxLineBytes - 5, 'a');
    const std::string snaps = [] {
        std::string text;
        for (int i = 0; i < maxSnaps; ++i) text += "snap " + std::to_string(i) + ".png\n";
        return text;
    }();
    struct Case {
        std::string script;
        std::string error;  // "" where the script is read
    };
    const Case cases[] = {
        {"\xEF\xBB\xBFkey a\n", ""},  // a byte order mark at the start
        {"key a\r\nkey b\r\n", ""},
        {"key a\rkey b\n", "line 1: a carriage return without a line feed"},
        {"key a\n\rkey b", "line 2: a carriage return without a line feed"},
        {"key a\r", "line 1: a carriage return without a line feed"},  // at the very end
        {"key a\r\r\n", "line 1: a carriage return without a line feed"},
        {std::string("key a\0b\n", 8), "line 1: a NUL byte"},
        {std::string("# a comment \0\n", 14), "line 1: a NUL byte"},
        {longestLine + "\r\n", ""},
        {longestLine + "a\n", "line 1: longer than 4096 bytes, the most a line may be"},
        {std::string(maxScriptBytes - 5, '\n') + "key a", ""},
        {std::string(maxScriptBytes - 4, '\n') + "key a",
         "longer than 1 MiB (1048576 bytes), the most a script may be"},
        {"idle 126000\n", ""},
        {"idle 100000\nkey a\nidle 26000\n", ""},
        {"idle 100000\nkey a\nidle 26001\n",
         "line 3: idle: more than 126000 polls in all (an hour of the intro), the most a script may have"},
        {"idle 126001",
         "line 1: idle: at most 126000 polls on a line (an hour of the intro), not \"126001\""},
        {"key a\nidle 2147483647",
         "line 2: idle: at most 126000 polls on a line (an hour of the intro), not \"2147483647\""},
        {"idle 99999999999999999999999999",
         "line 1: idle: at most 126000 polls on a line (an hour of the intro), not "
         "\"99999999999999999999999999\""},
        {"idle -1", "line 1: idle needs a number of polls, 0 or more, not \"-1\""},
        {snaps, ""},
        {snaps + "snap one-more.png\n",
         "line 101: snap: more than 100 snap lines, the most a script may have"},
    };
    for (const Case& c : cases) {
        const Script script = ParseScript(c.script);
        // Printable, since these scripts hold NULs and bare carriage returns that would garble the
        // test's output.
        EXPECT_EQ(script.error, c.error) << Printable(c.script);
        // One comparison serves both outcomes, because each script here that is read has at least
        // one command. A case with only comments would need a check of its own.
        EXPECT_EQ(script.commands.empty(), !c.error.empty()) << Printable(c.script);
    }
}

// A wait is kept as a whole number of hundredths, so nothing is rounded: 2.35 is 235 and 2.5 is
// 250. Written back, it has two decimals whatever the script had, so "wait 7" becomes "wait 7.00".
TEST(ScriptWait, SecondsToTheHundredthWithinAnHourOnALineAndInAll) {
    struct Case {
        std::string script;
        int hundredths;       // of the first line's wait, where the script is read
        std::string error;    // "" where the script is read
        std::string written;  // the line FormatCommand gives back for it
    };
    // The hour is 360000 hundredths, for one line and for the sum: 1800 and 1800.00 meet it,
    // 1800.01 goes one hundredth over. A number too long for an integer is still reported as too
    // large, not as malformed. Digits are needed on both sides of the point, and a comma or a unit
    // is refused.
    const Case cases[] = {
        {"wait 2.35", 235, "", "wait 2.35"},
        {"wait 2.5  # thinking", 250, "", "wait 2.50"},
        {"wait 7", 700, "", "wait 7.00"},
        {"wait 0.05", 5, "", "wait 0.05"},
        {"wait 0", 0, "", "wait 0.00"},
        {"wait 3600", maxWaitHundredths, "", "wait 3600.00"},
        {"wait 1800\nkey a\nwait 1800.00\n", 180'000, "", "wait 1800.00"},
        {"wait 1800\nkey a\nwait 1800.01\n", 0,
         "line 3: wait: more than 3600 seconds in all (an hour), the most a script may have", ""},
        {"wait 3600.01", 0, "line 1: wait: at most 3600 seconds on a line (an hour), not \"3600.01\"", ""},
        {"wait 99999999999999999999999", 0,
         "line 1: wait: at most 3600 seconds on a line (an hour), not \"99999999999999999999999\"", ""},
        {"wait 1.234", 0,
         "line 1: wait needs a number of seconds, with hundredths at most (2.35), not \"1.234\"", ""},
        {"wait", 0, "line 1: wait needs a number of seconds, with hundredths at most (2.35), not \"\"", ""},
        {"wait -1", 0, "line 1: wait needs a number of seconds, with hundredths at most (2.35), not \"-1\"",
         ""},
        {"wait 2.", 0, "line 1: wait needs a number of seconds, with hundredths at most (2.35), not \"2.\"",
         ""},
        {"wait .5", 0, "line 1: wait needs a number of seconds, with hundredths at most (2.35), not \".5\"",
         ""},
        {"wait 1,5", 0, "line 1: wait needs a number of seconds, with hundredths at most (2.35), not \"1,5\"",
         ""},
        {"wait 2 s", 0, "line 1: wait needs a number of seconds, with hundredths at most (2.35), not \"2 s\"",
         ""},
    };
    for (const Case& c : cases) {
        const Script script = ParseScript(c.script);
        EXPECT_EQ(script.error, c.error) << c.script;
        // For a refused script only the message and the empty list count; the table's hundredths
        // and written line are skipped.
        if (!c.error.empty()) {
            EXPECT_TRUE(script.commands.empty()) << c.script;
            continue;
        }
        ASSERT_FALSE(script.commands.empty()) << c.script;
        // In the script of three lines this is the wait on the first, whose value the table gives,
        // and not the sum of both.
        const Command& wait = script.commands.front();
        EXPECT_EQ(wait.kind, Command::Kind::Wait) << c.script;
        EXPECT_EQ(wait.waitHundredths, c.hundredths) << c.script;
        EXPECT_EQ(FormatCommand(wait), c.written) << c.script;
    }
    // A wait no line stands for has none.
    for (const int hundredths : {-1, -100, maxWaitHundredths + 1})
        EXPECT_FALSE(FormatCommand({.kind = Command::Kind::Wait, .waitHundredths = hundredths}))
            << hundredths;
}

TEST(ScriptWait, AScriptReadsAsWithoutItsWaitsButForThem) {
    // The waits stand between the other lines and change none of them.
    const Script with = ParseScript("idle 3\nkey Space\nwait 1.25\ntype 45\nwait 0.5\nkey Enter\n");
    const Script without = ParseScript("idle 3\nkey Space\ntype 45\nkey Enter\n");
    ASSERT_EQ(with.error, "");
    std::vector<Command> others;
    for (const Command& command : with.commands)
        if (command.kind != Command::Kind::Wait) others.push_back(command);
    // Stops before the indexing below if the counts differ. It also covers the second script,
    // whose error is not checked by itself: had it been refused, it would have no commands against
    // the four kept here.
    ASSERT_EQ(others.size(), without.commands.size());
    for (std::size_t i = 0; i < others.size(); ++i) {
        EXPECT_EQ(others[i].kind, without.commands[i].kind);
        EXPECT_EQ(others[i].keys, without.commands[i].keys);
        EXPECT_EQ(others[i].idlePolls, without.commands[i].idlePolls);
    }
}

// A name is checked but not rewritten: "./sub/./catch.png" is stored with its dots. ".." is
// refused wherever it stands in the path, even in "sub/..", which would lead back to the folder
// itself.
TEST(ScriptReader, SnapshotNamesArePicturesInTheirFolderAndReadAsTheyAre) {
    struct Case {
        const char* name;
        const char* error;  // nullptr for a name that is read as it is
    };
    // Some names break several rules and show which one speaks first: ".." is told it leaves the
    // folder, not that it begins with a dot, and a control character is reported before one that
    // changes how text reads. One literal is split after \x9B because a hexadecimal escape takes
    // in all the hexadecimal digits that follow, and the "2" would become part of it.
    const Case cases[] = {
        {"catch.png", nullptr},
        {"a b.png", nullptr},
        {"sub/catch.png", nullptr},
        {"./sub/./catch.png", nullptr},
        {"a..b.png", nullptr},
        {"kala-ä.png", nullptr},
        {"sub.d/x.png", nullptr},
        // Nothing hidden, neither a file nor a folder on the way: the shell's, the keys', the settings'.
        {".bashrc", "snap: \".bashrc\" has \".bashrc\" in it, a name that begins with a dot"},
        {"..png", "snap: \"..png\" has \"..png\" in it, a name that begins with a dot"},
        {".ssh/authorized_keys",
         "snap: \".ssh/authorized_keys\" has \".ssh\" in it, a name that begins with a dot"},
        {"./.config/pelvorin/settings.png",
         "snap: \"./.config/pelvorin/settings.png\" has \".config\" in it, a name that begins with a dot"},
        {"sub/.x.png", "snap: \"sub/.x.png\" has \".x.png\" in it, a name that begins with a dot"},
        // A picture and nothing else.
        {"notes.txt", "snap: \"notes.txt\" does not end in .png"},
        {"catch.PNG", "snap: \"catch.PNG\" does not end in .png"},
        {"catch.png.sh", "snap: \"catch.png.sh\" does not end in .png"},
        {"catch", "snap: \"catch\" does not end in .png"},
        {"/etc/passwd", "snap: \"/etc/passwd\" is not inside the snapshot folder"},
        {"../catch.png", "snap: \"../catch.png\" goes out of the snapshot folder (..)"},
        {"sub/../../catch.png", "snap: \"sub/../../catch.png\" goes out of the snapshot folder (..)"},
        {"sub/..", "snap: \"sub/..\" goes out of the snapshot folder (..)"},
        {"..", "snap: \"..\" goes out of the snapshot folder (..)"},
        {"sub/", "snap: \"sub/\" names a folder, not a file"},
        {".", "snap: \".\" names a folder, not a file"},
        {"sub/.", "snap: \"sub/.\" names a folder, not a file"},
        {"\x1b]0;pwned\x07.png",
         "snap: the file name \"\\x1b]0;pwned\\x07.png\" has a control character or a byte that is not "
         "UTF-8"},
        {"a\tb.png",
         "snap: the file name \"a\\x09b.png\" has a control character or a byte that is not UTF-8"},
        {"\xff.png", "snap: the file name \"\\xff.png\" has a control character or a byte that is not UTF-8"},
        {"\xC2\x9B"
         "2J.png",
         "snap: the file name \"\\xc2\\x9b2J.png\" has a control character or a byte that is not UTF-8"},
        // Names that show as another: "aexe.png", or broken over two lines.
        {"a\u202egnp.exe",
         "snap: the file name \"a\\xe2\\x80\\xaegnp.exe\" has U+202E, a character that changes how text "
         "reads"},
        {"a\u2028b.png",
         "snap: the file name \"a\\xe2\\x80\\xa8b.png\" has U+2028, a character that changes how text reads"},
        {"\u00adb.png",
         "snap: the file name \"\\xc2\\xadb.png\" has U+00AD, a character that changes how text reads"},
        {"a\U000E0001.png",
         "snap: the file name \"a\\xf3\\xa0\\x80\\x81.png\" has U+E0001, a character that changes how text "
         "reads"},
        {"\u200bcatch.png",
         "snap: the file name \"\\xe2\\x80\\x8bcatch.png\" has U+200B, a character that changes how text "
         "reads"},
        {"a\u202e\x1b.png",
         "snap: the file name \"a\\xe2\\x80\\xae\\x1b.png\" has a control character or a byte that is not "
         "UTF-8"},
    };
    for (const Case& c : cases) {
        // Each name gets two blanks and a comment after it, so the comparisons also show that
        // neither ends up in the file name.
        const Script script = ParseScript(std::string("snap ") + c.name + "  # a comment");
        if (!c.error) {
            EXPECT_EQ(script.error, "") << c.name;
            ASSERT_EQ(script.commands.size(), 1u) << c.name;
            EXPECT_EQ(script.commands[0].file, c.name);
        } else {
            // The parser's message shows the name escaped; c.name itself still has the raw bytes,
            // so the test's own output goes through Printable.
            EXPECT_EQ(script.error, std::string("line 1: ") + c.error) << Printable(c.name);
        }
    }
    EXPECT_EQ(ParseScript("snap  # no name").error, "line 1: snap needs a file name");
}

// A message quotes the script, and a terminal would act on raw control bytes. Those are shown as
// \x and two digits, and a long word is cut to 40 characters and an ellipsis.
TEST(ScriptReader, MessagesShowTheScriptsBytesEscapedAndCutShort) {
    // 4000 characters stay below the 4096 bytes of a line even after "clock ", so the parser gets
    // as far as the word and does not stop at the line's length.
    const std::string longWord(4000, 'x');
    struct Case {
        std::string script;
        std::string error;
    };
    // Only the word at fault is quoted: after "hello" the rest of the line is left out, and for
    // "type" it is just the character without a key. \xC3 announces a second byte that "(" can't
    // be, so the first is escaped and the "(" shown as it is.
    const Case cases[] = {
        {"hello \x1b]0;pwned\x07 \x1b[2J",
         "line 1: unknown command \"hello\" (key, type, ahead, idle, snap, clock, wait)"},
        {"\x1b]0;pwned\x07 \x1b[2J",
         "line 1: unknown command \"\\x1b]0;pwned\\x07\" (key, type, ahead, idle, snap, clock, wait)"},
        {"\xC3\x28 key", "line 1: unknown command \"\\xc3(\" (key, type, ahead, idle, snap, clock, wait)"},
        {longWord, "line 1: unknown command \"" + std::string(40, 'x') +
                       "…\" (key, type, ahead, idle, snap, clock, wait)"},
        {"key Enter \x1b[2J", "line 1: unknown key name \"\\x1b[2J\"" + std::string(whereTheNamesAre)},
        {"key \xC3", "line 1: unknown key name \"\\xc3\"" + std::string(whereTheNamesAre)},
        {"key " + longWord, "line 1: unknown key name \"" + std::string(40, 'x') + "…\"" + whereTheNamesAre},
        {"type a\x1b[2J", "line 1: cannot type \"\\x1b\": no code page 437 key for it"},
        {"type \xE2\x82", "line 1: cannot type \"\\xe2\\x82\": no code page 437 key for it"},
        {"idle \x1b[2J", "line 1: idle needs a number of polls, 0 or more, not \"\\x1b[2J\""},
        {"clock \x9b"
         "2J",
         "line 1: clock needs a time of day HH:MM:SS.CC, not \"\\x9b2J\""},
        {"clock " + longWord,
         "line 1: clock needs a time of day HH:MM:SS.CC, not \"" + std::string(40, 'x') + "…\""},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseScript(c.script).error, c.error) << Printable(c.script);
}

// The writer gives no line rather than one that reads back differently, so a caller must be ready
// for an empty optional.
TEST(ScriptWriter, NoLineForACommandTheReaderWouldRefuseOrReadOtherwise) {
    // All five flags, a scan code and a character of three digits: a name of 40 characters, 41
    // with the blank before it, which the sizes below are reckoned from.
    const KeyPress longest{.scan = 0xFF,
                           .character = 255,
                           .ctrl = true,
                           .alt = true,
                           .shift = true,
                           .keypad = true,
                           .released = true};
    ASSERT_EQ(Written({.kind = Command::Kind::Keys, .keys = {longest}}),
              "key Release+Ctrl+Alt+Shift+Keypad+ScanFF:255");
    // 200 of the long names need 3 + 200 * 41 = 8203 bytes, twice what a line may hold. The file
    // names fail for what reading would do to them: blanks at the ends are dropped, a newline
    // would split the line in two, and a "#" at the start or after a blank opens a comment. The
    // times are each out of range in one part.
    const std::vector<Command> none = {
        {.kind = Command::Kind::Keys},
        {.kind = Command::Kind::Keys, .ahead = true},
        {.kind = Command::Kind::Keys, .keys = std::vector<KeyPress>(200, longest)},
        {.kind = Command::Kind::Idle, .idlePolls = -1},
        {.kind = Command::Kind::Idle, .idlePolls = maxIdlePolls + 1},
        {.kind = Command::Kind::Snap},
        {.kind = Command::Kind::Snap, .file = "/tmp/x.png"},
        {.kind = Command::Kind::Snap, .file = "../x.png"},
        {.kind = Command::Kind::Snap, .file = "a #b.png"},  // read as "a"
        {.kind = Command::Kind::Snap, .file = "#b.png"},
        {.kind = Command::Kind::Snap, .file = " b.png"},
        {.kind = Command::Kind::Snap, .file = "b.png "},
        {.kind = Command::Kind::Snap, .file = "a\nb.png"},
        {.kind = Command::Kind::Snap, .file = "a\x1b.png"},
        {.kind = Command::Kind::Clock, .time = {24, 0, 0, 0}},
        {.kind = Command::Kind::Clock, .time = {12, -1, 0, 0}},
        {.kind = Command::Kind::Clock, .time = {12, 0, 0, 100}},
    };
    for (const Command& command : none) {
        const std::optional<std::string> line = FormatCommand(command);
        // The message is evaluated only when the check fails, which is when there is a line, so
        // the dereference does not touch an empty optional.
        EXPECT_FALSE(line) << Printable(*line);
    }
    // At the limits, a line.
    EXPECT_EQ(Written({.kind = Command::Kind::Idle, .idlePolls = maxIdlePolls}), "idle 126000");
    // Zero polls is a valid command, and its number is written out, as "idle" with nothing after
    // it is refused.
    EXPECT_EQ(Written({.kind = Command::Kind::Idle, .idlePolls = 0}), "idle 0");
    EXPECT_EQ(Written({.kind = Command::Kind::Snap, .file = "a#b.png"}), "snap a#b.png");
    // The largest number of keys allowed, each with the long name and behind the longer of the two
    // openings, must still give a line. If FormatCommand gave none, Written would return an empty
    // text and the size would be 0. The sum is 9 bytes for "ahead key" and 41 for each key, so ten
    // keys would take 419.
    const std::vector<KeyPress> most(maxKeysOnALine, longest);
    EXPECT_EQ(Written({.kind = Command::Kind::Keys, .keys = most, .ahead = true}).size(),
              std::string("ahead key").size() +
                  most.size() * std::string(" Release+Ctrl+Alt+Shift+Keypad+ScanFF:255").size());
}

}  // namespace
}  // namespace pelvorin::replay
