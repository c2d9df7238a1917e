// The line editor as a state machine: keys in, line, position, mode and events out.
#include "screen/editor.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/keys.hpp"

namespace pelvorin {
namespace {

// Plays scripts of keys and text through ApplyKey, one key at a time, and compares the editor and
// its results with expected values. Item turns a key or a text into keys, Keys joins the items in
// order, and Apply runs them on a fresh editor. The tables of edits, changed ranges and length
// limits take that path. The tests of events, beeps and modes mostly build a LineEditor by hand
// instead, so that a single key meets a known line, position and mode.
Key Scan(int code) {
    return Ext(code);
}

const Key Enter = Byte(13), Backspace = Byte(8), Tab = Byte(9), Esc = Byte(27);
// Many of these have a control byte that the tests expect to act alike: 29 for Left, 28 for Right,
// 11 for Home, 14 for End, 2 for CtrlLeft, 6 for CtrlRight, 5 for CtrlEnd and 18 for Ins.
const Key Del = Scan(83), Left = Scan(75), Right = Scan(77), Home = Scan(71), End = Scan(79),
          CtrlLeft = Scan(115), CtrlRight = Scan(116), CtrlEnd = Scan(117), Ins = Scan(82);

// A script item: one key, or text typed byte by byte.
struct Item {
    // The constructors stay implicit so that a braced script can mix keys and text, as in {"45",
    // Home, "1"}.
    Item(Key key) : keys{key} {}
    // A literal needs its own constructor: going through std::string would take two user-defined
    // conversions, and the language allows only one implicitly.
    Item(const char* text) : Item(std::string(text)) {}
    Item(const std::string& text) {
        // Without the cast, a byte such as \xFF would become -1 where char is signed, not 255.
        for (const char c : text) keys.push_back(Byte(static_cast<unsigned char>(c)));
    }
    std::vector<Key> keys;
};

std::vector<Key> Keys(const std::vector<Item>& script) {
    std::vector<Key> keys;
    for (const Item& item : script) keys.insert(keys.end(), item.keys.begin(), item.keys.end());
    return keys;
}

struct Outcome {
    LineEditor editor;
    EditResult last;
    int beeps = 0;
};

// Starts from a default editor: empty line, position 0, overwriting. Only the last key's result is
// kept, while beeps add up over the whole script, so a refused key in the middle still shows.
Outcome Apply(const std::vector<Item>& script) {
    Outcome run;
    for (const Key key : Keys(script)) {
        run.last = ApplyKey(run.editor, key);
        run.beeps += run.last.beep;
    }
    return run;
}

struct EditCase {
    std::string line;
    // Counts the bytes left of the cursor: 0 is before the first byte, and the line's length is
    // just after the last.
    std::size_t position;
    std::vector<Item> script;
};

class EditorEdits : public testing::TestWithParam<EditCase> {};

TEST_P(EditorEdits, GiveLineAndPosition) {
    const EditCase& c = GetParam();
    Outcome run = Apply(c.script);
    EXPECT_EQ(run.editor.line, c.line);
    EXPECT_EQ(run.editor.position, c.position);
    // Keys with nothing left to do must stay silent too, such as Backspace on an empty line or
    // Left at position 0.
    EXPECT_EQ(run.beeps, 0);
}

const std::string eightBlanks(8, ' ');

// Typing "45", Home, "1" overwrites the 4 and gives "15"; with Ins before the "1" it gives "145".
// Right at the end of the line appends a blank. In "ab, cd9 e" the words start at 0, 4 and 8, so
// CtrlLeft from 9 stops at 8, 4 and 0, and CtrlRight from 0 stops at 4, 8 and then the end, 9.
// From inside a word, CtrlLeft goes to that word's start. Bytes above 127 are not word letters: in
// "\x8E\xE4x" it stops at 2.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditorEdits,
    testing::Values(
        // Overwrite and insert.
        EditCase{"145", 1, {"45", Home, Ins, "1"}}, EditCase{"15", 1, {"45", Home, "1"}},
        EditCase{"4x5", 2, {"45", Left, Ins, "x"}}, EditCase{"4xy", 3, {"45", Left, "xy"}},
        EditCase{"\x01\x04\x0F\x10\x11\x13\x16\x17\x18\x19\x1A\xFF",
                 12,
                 {"\x01\x04\x0F\x10\x11\x13\x16\x17\x18\x19\x1A\xFF"}},
        // Backspace: left of the position, or under it at the start.
        EditCase{"5", 0, {"45", Home, Backspace}}, EditCase{"4", 1, {"45", Backspace}},
        EditCase{"45", 0, {"345", Home, Right, Backspace}}, EditCase{"", 0, {Backspace}},
        EditCase{"", 0, {"4", Left, Backspace, Backspace}},
        // Del.
        EditCase{"5", 0, {"45", Home, Del}}, EditCase{"45", 2, {"45", Del}},
        // Left, Right and their control keys.
        EditCase{"45", 0, {"45", Left, Left, Left}}, EditCase{"45", 0, {"45", "\x1D\x1D\x1D"}},
        EditCase{"45", 1, {"45", Home, Right}}, EditCase{"45 ", 3, {"45", Right}},
        EditCase{"45  ", 4, {"45", "\x1C\x1C"}}, EditCase{" ", 1, {Right}},
        // Home, End.
        EditCase{"45", 0, {"45", "\x0B"}}, EditCase{"45", 2, {"45", Home, End}},
        EditCase{"45", 2, {"45", Home, "\x0E"}},
        // Words: runs of letters and digits.
        EditCase{"ab, cd9 e", 8, {"ab, cd9 e", CtrlLeft}},
        EditCase{"ab, cd9 e", 4, {"ab, cd9 e", CtrlLeft, CtrlLeft}},
        EditCase{"ab, cd9 e", 0, {"ab, cd9 e", CtrlLeft, CtrlLeft, CtrlLeft, CtrlLeft}},
        EditCase{"ab, cd9 e", 4, {"ab, cd9 e", Left, Left, Left, Left, "\x02"}},
        EditCase{"ab, cd9 e", 4, {"ab, cd9 e", Home, CtrlRight}},
        EditCase{"ab, cd9 e", 8, {"ab, cd9 e", Home, "\x06\x06"}},
        EditCase{"ab, cd9 e", 9, {"ab, cd9 e", Home, CtrlRight, CtrlRight, CtrlRight}},
        EditCase{"ab, cd9 e", 4, {"ab, cd9 e", Home, Right, Right, CtrlRight}},
        EditCase{"--x", 0, {"--x", Left, CtrlLeft}}, EditCase{"x--", 3, {"x--", Home, CtrlRight}},
        EditCase{"\x8E\xE4x", 2, {"\x8E\xE4x", CtrlLeft}},
        // Erasing.
        EditCase{"12", 2, {"12345", Home, Right, Right, CtrlEnd}},
        EditCase{"12", 2, {"12345", Home, Right, Right, "\x05"}}, EditCase{"12345", 5, {"12345", CtrlEnd}},
        EditCase{"", 0, {"123", Left, Esc}}, EditCase{"", 0, {"123", "\x15"}},
        EditCase{"9", 1, {"123", Esc, "9"}},
        // Tab: blanks to the next multiple of 8, typed in the current mode.
        EditCase{eightBlanks, 8, {Tab}}, EditCase{"abc     ", 8, {"abc", Tab}},
        EditCase{eightBlanks + eightBlanks, 16, {Tab, Tab}},
        EditCase{"        ij", 8, {"abcdefghij", Home, Tab}},
        EditCase{"a       ", 8, {"abc", Home, Right, Tab}},
        EditCase{eightBlanks + "ab", 8, {"ab", Home, Ins, Tab}},
        // Ctrl+J and the keys that do nothing.
        EditCase{"45", 2, {"4\n5"}},
        EditCase{"45", 2, {"4", Scan(59), Scan(68), Scan(133), Scan(134), "5"}}));

TEST(EditorEvents, EnterBreakAndLabelsLeaveTheLine) {
    struct Case {
        EditEvent event;
        Key key;
    };
    for (const Case& c : {Case{EditEvent::Accept, Enter}, Case{EditEvent::Break, Byte(3)},
                          Case{EditEvent::ToggleLabels, Byte(20)}, Case{EditEvent::None, Byte(10)},
                          Case{EditEvent::None, Byte('7')}, Case{EditEvent::None, Scan(60)}}) {
        SCOPED_TRACE(testing::PrintToString(c.key));
        LineEditor editor{"45", 1, false};
        EditResult result = ApplyKey(editor, c.key);
        EXPECT_EQ(result.event, c.event);
        EXPECT_FALSE(result.beep);
        // A key without an event may still edit: the '7' is typed over the 5. Only the keys with
        // events must leave the line alone.
        if (c.event != EditEvent::None) {
            EXPECT_EQ(editor.line, "45");
            EXPECT_EQ(editor.position, 1u);
            EXPECT_EQ(result.firstChanged, EditResult::unchanged);
        }
    }
}

TEST(EditorBeeps, UnhandledKeysBeepAndChangeNothing) {
    for (const Key key : {Byte(7), Byte(12), Byte(30), Byte(31), Scan(72), Scan(80), Scan(73), Scan(81),
                          Scan(119), Scan(15), Scan(30), Scan(84), Scan(69), Scan(135), Byte(0)}) {
        SCOPED_TRACE(testing::PrintToString(key));
        // Insert mode is on and the position is inside the line, so a key that moved, erased or
        // ended insert mode would be caught.
        LineEditor editor{"45", 1, true};
        EditResult result = ApplyKey(editor, key);
        EXPECT_TRUE(result.beep);
        EXPECT_EQ(result.event, EditEvent::None);
        EXPECT_EQ(result.firstChanged, EditResult::unchanged);
        EXPECT_EQ(editor.line, "45");
        EXPECT_EQ(editor.position, 1u);
        EXPECT_TRUE(editor.insertMode);
    }
}

TEST(EditorMode, CursorAndErasingKeysEndInsertOthersKeepIt) {
    struct Case {
        bool insertAfter;
        Key key;
    };
    // Enter, Break and Ctrl+J end insert mode as well, though they move nothing within the line.
    // Keys that beep, such as Byte(7), keep it, and so does the silent Scan(59).
    const std::vector<Case> cases = {
        {false, Enter},    {false, Byte(3)},  {false, Byte(10)}, {false, Left},      {false, Byte(29)},
        {false, Right},    {false, Byte(28)}, {false, Home},     {false, Byte(11)},  {false, End},
        {false, Byte(14)}, {false, CtrlLeft}, {false, Byte(2)},  {false, CtrlRight}, {false, Byte(6)},
        {false, CtrlEnd},  {false, Byte(5)},  {false, Esc},      {false, Byte(21)},  {true, Backspace},
        {true, Del},       {true, Tab},       {true, Byte(20)},  {true, Byte('x')},  {true, Scan(59)},
        {true, Byte(7)},   {true, Scan(72)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.key));
        // Position 3 lies between the two words, so the cursor and erasing keys have something to
        // act on at either side.
        LineEditor editor{"abc def", 3, true};
        ApplyKey(editor, c.key);
        EXPECT_EQ(editor.insertMode, c.insertAfter);
    }
    // Each key is pressed twice because one that only switched insert mode on would pass the first
    // check.
    for (const Key key : {Ins, Byte(18)}) {
        LineEditor editor;
        ApplyKey(editor, key);
        EXPECT_TRUE(editor.insertMode);
        ApplyKey(editor, key);
        EXPECT_FALSE(editor.insertMode);
    }
}

// What the screen needs to redraw: from the first changed byte to the old end.
TEST(EditorChanges, ReportFirstChangedByteAndOldLength) {
    struct Case {
        std::size_t firstChanged;
        // The length before the last key, reported even when nothing changed.
        std::size_t oldLength;
        std::vector<Item> script;  // the last key is the one looked at
    };
    const std::size_t none = EditResult::unchanged;
    // After "456", Left, Left the position is 1; Del removes the 5, so the change starts at 1 and
    // the old length, 3, covers the cell that falls empty. When a key appends, both numbers are
    // equal: Right after "45" adds a blank at 2.
    const std::vector<Case> cases = {
        {2, 2, {"45", "6"}},
        {0, 2, {"45", Home, "6"}},
        {0, 2, {"45", Home, Ins, "6"}},
        {1, 3, {"456", Left, Left, Del}},
        {1, 3, {"456", Left, Backspace}},
        {0, 2, {"45", Home, Backspace}},
        {none, 2, {"45", Left}},
        {none, 2, {"45", Home, Right}},
        {2, 2, {"45", Right}},
        {1, 4, {"4567", Home, Right, CtrlEnd}},
        {none, 4, {"4567", CtrlEnd}},
        {0, 4, {"4567", Esc}},
        {none, 0, {Esc}},
        {3, 3, {"abc", Tab}},
        {1, 5, {"abcde", Home, Right, Tab}},
        {none, 2, {"45", Del}},
        {none, 0, {Backspace}},
        {none, 2, {"45", Ins}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.script));
        Outcome run = Apply(c.script);
        EXPECT_EQ(run.last.firstChanged, c.firstChanged);
        EXPECT_EQ(run.last.oldLength, c.oldLength);
    }
}

TEST(EditorLimit, TypedBytesPastTheLimitBeep) {
    const std::string full(255, '7');
    struct Case {
        std::string line;
        std::size_t position;
        int beeps;
        std::vector<Item> script;
    };
    // A Tab from 250 aims for 256, so it wants six blanks; five fit and the sixth beeps. From 247
    // one blank reaches 248 and nothing beeps. Inserting into a full line is refused even at its
    // start, and Right beeps at the end because it would append a blank.
    const std::vector<Case> cases = {
        {full, 255, 0, {full}},
        {full, 255, 1, {full, "8"}},
        {full, 255, 3, {full, "89", Right}},
        {full, 255, 1, {full, Tab}},
        {"8" + full.substr(1), 1, 0, {full, Home, "8"}},  // overwriting does not grow the line
        {full, 0, 1, {full, Home, Ins, "8"}},
        {full.substr(0, 250) + std::string(5, ' '), 255, 1, {full.substr(0, 250), Tab}},
        {full.substr(0, 248) + std::string(7, ' '), 255, 1, {full.substr(0, 248), Tab}},
        {full.substr(0, 247) + " ", 248, 0, {full.substr(0, 247), Tab}},
        {full.substr(0, 250) + "     ",
         255,
         1,
         {full, Home, Scan(116), Left, Left, Left, Left, Left, Tab}},  // overwrites to the end, then refuses
        {full.substr(0, 254) + " ", 255, 1, {full.substr(0, 254), Right, Right}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        Outcome run = Apply(c.script);
        EXPECT_EQ(run.editor.line, c.line);
        EXPECT_EQ(run.editor.position, c.position);
        EXPECT_EQ(run.beeps, c.beeps);
    }
}

TEST(EditorTypedKeys, AreTheCharacterKeys) {
    for (int byte = 0; byte < 256; ++byte) {
        // The control bytes listed are those with no editing command, event or beep of their own;
        // the first group of edits types the same ones. Tab is not among them, although it puts
        // blanks in the line.
        const bool typed = byte >= 32 || byte == 1 || byte == 4 || (byte >= 15 && byte <= 17) || byte == 19 ||
                           (byte >= 22 && byte <= 26);
        EXPECT_EQ(IsTypedKey(Byte(byte)), typed) << byte;
    }
    EXPECT_FALSE(IsTypedKey(Scan(30)));
    // The code of 'a' lies in the character range, but as a scan code it is still no typed key.
    EXPECT_FALSE(IsTypedKey(Scan('a')));
}

}  // namespace
}  // namespace pelvorin
