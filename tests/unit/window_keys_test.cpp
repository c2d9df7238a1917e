// The window's keys: whole key events, each with the text it typed, through the keyboard
// watch, as the game reads them with PollKey.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/keys.hpp"
#include "replay/script.hpp"
#include "screen/keyboard.hpp"
#include "support/keys.hpp"

namespace pelvorin {
namespace {

// USB HID usages, by which the window system numbers its keys.
namespace usage {
// Feeds lists of window key events to a KeyTranslator and checks what the game would then read,
// along with the requests that go beside the keys: break, pause, echo, full screen and
// screenshots. The small builders Down, Typing, Repeat, Up and Text make the events, Play runs
// them in order through one new translator, and Watch collects the result. Most behaviour is
// stated as rows of a table run by one parameterized test. The tests after it compare the Pause
// key with the replay script's names and check the usage numbers directly.
constexpr int A = 0x04, B = 0x05, C = 0x06, E = 0x08, I = 0x0C, N = 0x11, Q = 0x14, S = 0x16, X = 0x1B,
              Y = 0x1C, Two = 0x1F, Return = 0x28, Comma = 0x36, KeypadPeriod = 0x63, Quote = 0x34,
              F11 = 0x44, PrintScreen = 0x46, ScrollLock = 0x47, Pause = 0x48, Home = 0x4A, Delete = 0x4C,
              NumLock = 0x53, KeypadStar = 0x55, KeypadEnter = 0x58, Keypad1 = 0x59, Keypad2 = 0x5A,
              Keypad4 = 0x5C, Keypad7 = 0x5F, LeftShift = 0xE1, LeftAlt = 0xE2, RightAlt = 0xE6;
}

constexpr KeyModifiers none{};
constexpr KeyModifiers ctrl{.ctrl = true};
constexpr KeyModifiers shift{.shift = true};
constexpr KeyModifiers ctrlShift{.ctrl = true, .shift = true};
constexpr KeyModifiers leftAlt{.leftAlt = true};
constexpr KeyModifiers rightAlt{.rightAlt = true};
// Some systems report AltGr as Ctrl with the left Alt, so these modifiers alone do not tell a
// command from typing. The rows below show that text arriving with the key settles it.
constexpr KeyModifiers ctrlAlt{.ctrl = true, .leftAlt = true};

// The letter is the one the layout puts on the key. Left at 0, the key's own place decides, as
// when Down(usage::C, ctrl) gives character 3.
KeyEvent Down(int key, KeyModifiers modifiers = none, char letter = 0) {
    return {.usage = key, .modifiers = modifiers, .letter = letter};
}
// A key-down with the text it typed.
KeyEvent Typing(std::string text, KeyEvent down) {
    down.text = std::move(text);
    return down;
}
// A key held down: still a key-down event, marked as a repeat so that toggles and screenshots can
// ignore it.
KeyEvent Repeat(int key, KeyModifiers modifiers) {
    return {.usage = key, .modifiers = modifiers, .repeat = true};
}
// Carries no modifiers, so the end of an Alt number has to be recognised from the released key
// itself.
KeyEvent Up(int key) {
    return {.down = false, .usage = key};
}
// Text that came without a key.
KeyEvent Text(std::string text) {
    // Names no key, as when an input method delivers text by itself.
    return {.text = std::move(text)};
}

// State such as an unfinished Alt number lasts across the events of one call but never into the
// next, so every case must hold its whole sequence.
Watched Play(const std::vector<KeyEvent>& events) {
    KeyTranslator translator;
    for (const KeyEvent& event : events) translator.Take(event);
    return Watch(translator);
}

// One row of the table. The fields after the keys default to nothing happening, so a row names
// only what it expects. In rows written by position, the values after the keys are break, pause,
// echo and then the full-screen count, so a new field placed between them would shift those rows.
struct KeyCase {
    const char* name;
    std::vector<KeyEvent> events;
    std::vector<Key> keys;
    bool breakRequested = false, pauseRequested = false, echoRequested = false;
    int fullscreenToggles = 0;
    int screenshots = 0;
};

class KeyEvents : public ::testing::TestWithParam<KeyCase> {};

// Every field is compared in every row, so a row expecting only a key also proves that no break,
// pause, echo, toggle or screenshot came with it.
TEST_P(KeyEvents, ReachTheGameAsThePcKeyboardGaveThem) {
    const KeyCase& row = GetParam();
    const Watched seen = Play(row.events);
    EXPECT_EQ(seen.keys, row.keys);
    EXPECT_EQ(seen.breakRequested, row.breakRequested);
    EXPECT_EQ(seen.pauseRequested, row.pauseRequested);
    EXPECT_EQ(seen.echoRequested, row.echoRequested);
    EXPECT_EQ(seen.fullscreenToggles, row.fullscreenToggles);
    EXPECT_EQ(seen.screenshots, row.screenshots);
}

// Byte(n) expects a single character and Ext(n) an extended key. Ctrl gives a letter's place in
// the alphabet, so C is 3 and S is 19; Alt+X gives X's scan code, 0x2D. Alt with keypad 1, 4, 2
// makes 142, Ä in code page 437, even though the 2 arrives without text, and the ß typed with
// Ctrl+Alt is 225. Several rows come in pairs, with and without text or with another layout
// letter, and change meaning only by that difference. The function at the end names each test, so
// the names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    WindowKeys, KeyEvents,
    ::testing::Values(
        KeyCase{"Letter", {Typing("a", Down(usage::A))}, {Byte('a')}},
        KeyCase{"ShiftedLetter", {Typing("A", Down(usage::A, shift))}, {Byte('A')}},
        KeyCase{"FinnishLetterInCodePage437", {Typing("ä", Down(usage::Quote))}, {Byte(132)}},
        KeyCase{"DeadKeyThatDidNotCompose", {Typing("`a", Down(usage::A))}, {Byte('`'), Byte('a')}},
        KeyCase{"TextWithoutAKey", {Text("Ä")}, {Byte(142)}},
        KeyCase{"TextApartFromItsKey", {Down(usage::A), Text("a")}, {Byte('a')}},
        KeyCase{"CharacterOutsideTheCodePage", {Typing("€", Down(usage::E, rightAlt))}, {}},
        KeyCase{"AltGrTypes", {Typing("@", Down(usage::Two, rightAlt))}, {Byte('@')}},
        KeyCase{"CtrlAltTypesWhereItIsAltGr", {Typing("@", Down(usage::Q, ctrlAlt))}, {Byte('@')}},
        KeyCase{"CtrlLetter", {Down(usage::C, ctrl)}, {Byte(3)}},
        KeyCase{"CtrlLetterIgnoresStrayText", {Typing("c", Down(usage::C, ctrl))}, {Byte(3)}},
        KeyCase{"CtrlShiftBIsCtrlB", {Down(usage::B, ctrlShift)}, {Byte(2)}},
        KeyCase{"AltLetter", {Typing("x", Down(usage::X, leftAlt))}, {Ext(0x2D)}},
        // Dvorak puts C where the PC has I, and X where it has B; German Z where it has Y.
        KeyCase{"CtrlLetterByTheLayoutsLetter", {Down(usage::I, ctrl, 'c')}, {Byte(3)}},
        KeyCase{"AltLetterByTheLayoutsLetter", {Typing("z", Down(usage::Y, leftAlt, 'z'))}, {Ext(0x2C)}},
        KeyCase{"CtrlAltBByTheLayoutsLetter", {Down(usage::N, ctrlAlt, 'b')}, {}, true},
        KeyCase{"CtrlAltOnTheBKeyOfAnotherLetter", {Down(usage::B, ctrlAlt, 'x')}, {}},
        KeyCase{"PlainLetterByItsText", {Typing("c", Down(usage::I, none, 'c'))}, {Byte('c')}},
        KeyCase{"KeypadDecimalTypesAPointForAComma", {Typing(",", Down(usage::KeypadPeriod))}, {Byte('.')}},
        KeyCase{"KeypadDecimalTypesAPoint", {Typing(".", Down(usage::KeypadPeriod))}, {Byte('.')}},
        KeyCase{"KeypadDecimalWithoutNumLockIsDel", {Down(usage::KeypadPeriod)}, {Ext(83)}},
        KeyCase{"CommaKeyStillTypesAComma", {Typing(",", Down(usage::Comma))}, {Byte(',')}},
        KeyCase{"Enter", {Down(usage::Return)}, {Byte(13)}},
        KeyCase{"KeypadEnter", {Down(usage::KeypadEnter)}, {Byte(13)}},
        KeyCase{"KeypadDigitWithNumLock", {Typing("7", Down(usage::Keypad7))}, {Byte('7')}},
        KeyCase{"KeypadDigitWithoutNumLockIsHome", {Down(usage::Keypad7)}, {Ext(71)}},
        KeyCase{"CursorBlockHome", {Down(usage::Home)}, {Ext(71)}},
        KeyCase{"CursorBlockDel", {Down(usage::Delete)}, {Ext(83)}},
        KeyCase{"F11", {Down(usage::F11)}, {Ext(133)}},
        KeyCase{"ShiftAlone", {Down(usage::LeftShift, shift), Up(usage::LeftShift)}, {}},
        KeyCase{"AltKeypadNumber",
                {Down(usage::LeftAlt, leftAlt), Typing("1", Down(usage::Keypad1, leftAlt)),
                 Up(usage::Keypad1), Typing("4", Down(usage::Keypad4, leftAlt)),
                 Down(usage::Keypad2, leftAlt), Up(usage::Keypad2), Up(usage::LeftAlt)},
                {Byte(142)}},
        KeyCase{"AltKeypadWithRightAlt",
                {Typing("1", Down(usage::Keypad1, rightAlt)), Typing("4", Down(usage::Keypad4, rightAlt)),
                 Up(usage::RightAlt)},
                {Byte(14)}},
        KeyCase{"AltEnterTogglesFullScreenOnly",
                {Down(usage::Return, leftAlt), Up(usage::LeftAlt)},
                {},
                false,
                false,
                false,
                1},
        KeyCase{"AltEnterHeldTogglesOnce",
                {Down(usage::Return, leftAlt), Repeat(usage::Return, leftAlt)},
                {},
                false,
                false,
                false,
                1},
        KeyCase{"CtrlPauseIsBreak", {Down(usage::Pause, ctrl)}, {}, true},
        KeyCase{"CtrlScrollLockIsBreak", {Down(usage::ScrollLock, ctrl)}, {}, true},
        KeyCase{"CtrlAltBIsBreak", {Down(usage::B, ctrlAlt)}, {}, true},
        KeyCase{
            "CtrlAltBTypingOnAnAltGrLayoutIsNoBreak", {Typing("{", Down(usage::B, ctrlAlt))}, {Byte('{')}},
        // The window's screenshot key: counted for the window, never the game's. Dvorak puts S
        // where the PC has ;, and O where it has S.
        KeyCase{.name = "CtrlAltSIsAScreenshot",
                .events = {Down(usage::S, ctrlAlt)},
                .keys = {},
                .screenshots = 1},
        KeyCase{.name = "CtrlAltShiftSIsAScreenshot",
                .events = {Down(usage::S, {.ctrl = true, .leftAlt = true, .shift = true})},
                .keys = {},
                .screenshots = 1},
        KeyCase{.name = "CtrlAltSByTheLayoutsLetter",
                .events = {Down(0x33, ctrlAlt, 's')},
                .keys = {},
                .screenshots = 1},
        KeyCase{"CtrlAltOnTheSKeyOfAnotherLetter", {Down(usage::S, ctrlAlt, 'o')}, {}},
        KeyCase{.name = "CtrlAltSHeldIsOneScreenshot",
                .events = {Down(usage::S, ctrlAlt), Repeat(usage::S, ctrlAlt), Repeat(usage::S, ctrlAlt)},
                .keys = {},
                .screenshots = 1},
        KeyCase{.name = "CtrlAltSPressedTwiceIsTwo",
                .events = {Down(usage::S, ctrlAlt), Up(usage::S), Down(usage::S, ctrlAlt)},
                .keys = {},
                .screenshots = 2},
        KeyCase{"CtrlAltSTypingOnAnAltGrLayoutIsNoScreenshot",
                {Typing("\u00df", Down(usage::S, ctrlAlt))},
                {Byte(225)}},
        KeyCase{"CtrlSIsTheGamesOwn", {Down(usage::S, ctrl)}, {Byte(19)}},
        KeyCase{"AltSIsTheGamesOwn", {Typing("s", Down(usage::S, leftAlt))}, {Ext(0x1F)}},
        KeyCase{"PauseAloneIsThePauseKey", {Down(usage::Pause)}, {}, false, true},
        KeyCase{"CtrlNumLockIsThePauseKey", {Down(usage::NumLock, ctrl)}, {}, false, true},
        KeyCase{"CtrlPrintScreenEchoes", {Down(usage::PrintScreen, ctrl)}, {Ext(114)}, false, false, true},
        KeyCase{"CtrlKeypadStarEchoes", {Down(usage::KeypadStar, ctrl)}, {Ext(114)}, false, false, true}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(KeyEvents, ThePauseKeyIsTheScriptsPauseWithTheSameKeysHeld) {
    // So that `key Pause` in a script is the same game as the Pause key in the window.
    struct Case {
        const char* name;
        KeyModifiers modifiers;
    };
    // Either Alt key must match the one script name Alt+Pause, and Break must be the same presses
    // as Ctrl+Pause, so those pairs differ in only one column.
    const Case cases[] = {
        {"Pause", none},
        {"Shift+Pause", shift},
        {"Alt+Pause", leftAlt},
        {"Alt+Pause", rightAlt},
        {"Ctrl+Pause", ctrl},
        {"Ctrl+Shift+Pause", ctrlShift},
        {"Ctrl+Alt+Pause", ctrlAlt},
        {"Break", ctrl},
    };
    for (const Case& c : cases) {
        KeyTranslator translator;
        translator.Take(Down(usage::Pause, c.modifiers));
        // Copied into a vector so that it can be compared with the list the script gives for the
        // same name. This looks at the raw presses, before Watch turns them into requests.
        const std::vector<KeyPress> pressed(translator.presses.begin(), translator.presses.end());
        EXPECT_EQ(pressed, replay::KeyNamed(c.name)) << c.name;
    }
}

TEST(KeyEvents, EveryLetterKeyMakesItsControlCodeWithCtrl) {
    // HID numbers the letters alphabetically; the PC keyboard by their place on the keys.
    for (int letter = 0; letter < 26; ++letter) {
        // Adding to usage A walks the alphabet: letter 0 is usage 0x04 and must give 1, and letter
        // 25 is usage 0x1D and must give 26. A wrong entry in the table from usages to scan codes
        // would show up here as the wrong control code.
        const Watched seen = Play({Down(usage::A + letter, ctrl)});
        EXPECT_EQ(seen.keys, std::vector<Key>{Byte(letter + 1)}) << "Ctrl+" << char('A' + letter);
    }
}

TEST(KeyEvents, KeypadKeysAreTheNumericKeypadOnly) {
    // Covers the whole block of sixteen usages, including both of its ends.
    for (int key = 0x54; key <= 0x63; ++key)
        EXPECT_TRUE(IsKeypadUsage(key)) << key;  // / * - + Enter 1..9 0 .
    // Home and Delete reach the game as the same extended keys as keypad 7 and the keypad point
    // without Num Lock, yet must not count as keypad keys, or they could build Alt numbers. Num
    // Lock, 0x53, sits just below the block.
    for (const int key : {usage::Home, usage::Delete, usage::NumLock, usage::A, 0xE0})
        EXPECT_FALSE(IsKeypadUsage(key)) << key;
}

TEST(KeyEvents, KeysAPcKeyboardLacksHaveNoScanCode) {
    // 0xE3 and 0xE7 are the left and right GUI keys, 0x65 is the menu key and 0x68 is F13. The
    // values -1, 0xE8 and 1000 lie outside the known usages and must also give 0 instead of
    // reading past a table.
    for (const int key : {0xE3, 0xE7, 0x65, 0x68, -1, 0xE8, 1000}) EXPECT_EQ(PcScanOfUsage(key), 0) << key;
    // The same key through the whole path: with no scan code and no text, neither pressing nor
    // releasing it leaves anything for the game.
    EXPECT_TRUE(Play({Down(0xE3), Up(0xE3)}).keys.empty());
}

}  // namespace
}  // namespace pelvorin
