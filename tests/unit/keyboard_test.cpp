// The keyboard watch, PollKey and CheckBreak's pause, echo and break requests.
#include "screen/keyboard.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/errors.hpp"
#include "screen/console.hpp"
#include "support/fake_device.hpp"
#include "support/keys.hpp"
#include "support/stops.hpp"

namespace pelvorin {
namespace {

// Letter keys by scan code (the layout does not matter to Ctrl and Alt).
constexpr std::uint8_t scanQ = 0x10, scanP = 0x19, scanA = 0x1E, scanZ = 0x2C, scanX = 0x2D, scanC = 0x2E,
                       scanM = 0x32, scan2 = 0x03;

// The cast goes through an unsigned byte because char may be signed: '\\x8E' must come out as 142
// and not as a negative number. The default scan code is for tests in which only the character
// matters.
KeyPress Char(char character, std::uint8_t scanCode = scanA) {
    return {.scan = scanCode, .character = static_cast<std::uint8_t>(character)};
}
// Leaves the character at its default, as for a key that types nothing. Enter, Esc, Backspace and
// Tab must then get their byte from the scan code alone.
KeyPress Plain(std::uint8_t scanCode) {
    return {.scan = scanCode};
}
KeyPress Ctrl(std::uint8_t scanCode) {
    return {.scan = scanCode, .ctrl = true};
}
KeyPress Alt(std::uint8_t scanCode) {
    return {.scan = scanCode, .alt = true};
}
KeyPress CtrlAlt(std::uint8_t scanCode) {
    return {.scan = scanCode, .ctrl = true, .alt = true};
}
// The keypad flag is what makes these digits. The cursor block's keys share the scan codes, so
// without the flag the same press is no part of an Alt number.
KeyPress AltKeypad(std::uint8_t scanCode) {
    return {.scan = scanCode, .alt = true, .keypad = true};
}
// The alt flag stays off, since by the time of this press Alt is no longer down.
KeyPress AltRelease() {
    return {.scan = scan::Alt, .released = true};
}

// Everything PollKey gives until it finds nothing (the host idles rather than pressing
// Ctrl+Break when its keys run out).
std::vector<Key> DrainKeys(FakeDevice& host, Console& console) {
    std::vector<Key> keys;
    // One idle poll goes in ahead of each PollKey, here for the first and in the loop for the ones
    // after it, so the call that finds no key left has an idle poll to use.
    host.PushIdle(1);
    for (std::optional<Key> key = PollKey(console); key; key = PollKey(console)) {
        keys.push_back(*key);
        host.PushIdle(1);
    }
    return keys;
}

// host must stay declared before console: members are made in the order of declaration, and
// console is built on host.
struct KeyboardTest : ::testing::Test {
    FakeDevice host;
    Console console{host};
    std::vector<Key> Drain() { return DrainKeys(host, console); }
};

TEST_F(KeyboardTest, PollKeyWithoutAKeyGivesEmptyEveryTimeAndNeverRaisesARequest) {
    host.PushIdle(3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(PollKey(console), std::nullopt);
    // Three calls and three polls: with no key waiting, each PollKey visits the device once and
    // does not wait there.
    EXPECT_EQ(host.Polls(), 3);
    EXPECT_FALSE(console.keyboard.Pending());
}

TEST_F(KeyboardTest, AKeyIsReturnedOnlyOnce) {
    host.PushKeys({Plain(scan::Enter), Plain(scan::F1), Ctrl(scanC)});
    EXPECT_EQ(PollKey(console), Byte('\r'));
    EXPECT_EQ(PollKey(console), Ext(59));
    // Ctrl+C is handed over as an ordinary byte and not taken out as a break.
    EXPECT_EQ(PollKey(console), Byte(3));
    host.PushIdle(2);
    EXPECT_EQ(PollKey(console), std::nullopt);
    EXPECT_EQ(PollKey(console), std::nullopt);
}

TEST_F(KeyboardTest, PollKeyShowsTheCurrentPicture) {
    SetScreenMode(console, ScreenMode::Scene);
    // Done after the change of mode, so that the version compared below is the newest one when
    // PollKey shows the picture.
    console.display.Touch();
    host.PushIdle(1);
    PollKey(console);
    EXPECT_EQ(host.LastFrame().version, console.display.version);
    // Compares addresses and not contents: the frame the device was given points at the display's
    // own pixels.
    EXPECT_EQ(host.LastFrame().pixels, console.display.pixels.data());
}

struct Translation {
    const char* what;
    KeyPress press;
    std::vector<Key> expected;  // empty: nothing reaches PollKey
};

TEST_F(KeyboardTest, KeysTranslateToCharactersOrZeroAndScanCode) {
    // For Ctrl with a letter the scan code decides: Q's key gives 17 even when the layout types an
    // a there. Alt with a letter gives the scan code itself and drops the character, so A gives
    // 0x1E. F1 is 59 alone, 84 with Shift, 94 with Ctrl and 104 with Alt, while F11 and F12 do not
    // follow on from F10's 68 but are 133 and 134. The scan code of Home gives a 7 only when the
    // press has both the keypad flag and the character; without the flag it stays the cursor key.
    const Translation table[] = {
        {"letter", Char('a', scanA), {Byte('a')}},
        {"shifted letter", {.scan = scanA, .character = 'A', .shift = true}, {Byte('A')}},
        {"A-umlaut of code page 437", Char('\x8E', 0x28), {Byte(142)}},
        {"digit", Char('7', 0x08), {Byte('7')}},
        {"keypad *", {.scan = scan::KeypadStar, .character = '*', .keypad = true}, {Byte('*')}},
        {"Enter", Char('\r', scan::Enter), {Byte('\r')}},
        {"Enter without a character", Plain(scan::Enter), {Byte('\r')}},
        {"keypad Enter", {.scan = scan::Enter, .character = 13, .keypad = true}, {Byte('\r')}},
        {"Esc", Plain(scan::Esc), {Byte(27)}},
        {"Backspace", Plain(scan::Backspace), {Byte('\b')}},
        {"Tab", Plain(scan::Tab), {Byte('\t')}},
        {"Shift+Tab", {.scan = scan::Tab, .shift = true}, {Ext(15)}},
        {"Ctrl+A", Ctrl(scanA), {Byte(1)}},
        {"Ctrl+Z", Ctrl(scanZ), {Byte(26)}},
        {"Ctrl+C", Ctrl(scanC), {Byte(3)}},
        {"Ctrl+M", Ctrl(scanM), {Byte(13)}},
        {"Ctrl+P", Ctrl(scanP), {Byte(16)}},
        {"Ctrl+letter goes by the key, not the layout's character",
         {.scan = scanQ, .character = 'a', .ctrl = true},
         {Byte(17)}},
        {"Ctrl+Shift+letter", {.scan = scanX, .character = 'X', .ctrl = true, .shift = true}, {Byte(24)}},
        {"Ctrl+2", Ctrl(scan2), {Ext(3)}},
        {"Ctrl+Left", Ctrl(scan::Left), {Ext(115)}},
        {"Ctrl+Right", Ctrl(scan::Right), {Ext(116)}},
        {"Ctrl+End", Ctrl(scan::End), {Ext(117)}},
        {"Ctrl+PgDn", Ctrl(scan::PgDn), {Ext(118)}},
        {"Ctrl+Home", Ctrl(scan::Home), {Ext(119)}},
        {"Ctrl+PgUp", Ctrl(scan::PgUp), {Ext(132)}},
        {"F1", Plain(scan::F1), {Ext(59)}},
        {"F10", Plain(scan::F10), {Ext(68)}},
        {"F11", Plain(scan::F11), {Ext(133)}},
        {"F12", Plain(scan::F12), {Ext(134)}},
        {"Shift+F1", {.scan = scan::F1, .shift = true}, {Ext(84)}},
        {"Ctrl+F1", Ctrl(scan::F1), {Ext(94)}},
        {"Alt+F1", Alt(scan::F1), {Ext(104)}},
        {"Alt+F12", Alt(scan::F12), {Ext(140)}},
        {"Alt+1 on the top row", Alt(0x02), {Ext(120)}},
        {"Ctrl+Enter", Ctrl(scan::Enter), {Byte('\n')}},
        {"Ctrl+Backspace", Ctrl(scan::Backspace), {Byte(127)}},
        {"Home", Plain(scan::Home), {Ext(71)}},
        {"Up", Plain(scan::Up), {Ext(72)}},
        {"PgUp", Plain(scan::PgUp), {Ext(73)}},
        {"Left", Plain(scan::Left), {Ext(75)}},
        {"Right", Plain(scan::Right), {Ext(77)}},
        {"End", Plain(scan::End), {Ext(79)}},
        {"Down", Plain(scan::Down), {Ext(80)}},
        {"PgDn", Plain(scan::PgDn), {Ext(81)}},
        {"Ins", Plain(scan::Ins), {Ext(82)}},
        {"Del", Plain(scan::Del), {Ext(83)}},
        {"keypad Home with Num Lock off", {.scan = scan::Home, .keypad = true}, {Ext(71)}},
        {"keypad 7 with Num Lock on", {.scan = scan::Home, .character = '7', .keypad = true}, {Byte('7')}},
        {"cursor-block Home never types a digit", {.scan = scan::Home, .character = '7'}, {Ext(71)}},
        {"Alt+A", Alt(scanA), {Ext(0x1E)}},
        {"Alt+M", Alt(scanM), {Ext(0x32)}},
        {"Alt+Q with a character", {.scan = scanQ, .character = 'q', .alt = true}, {Ext(0x10)}},
        {"Print Screen alone", Plain(scan::PrintScreen), {}},
        {"keypad 5 with Num Lock off", {.scan = scan::Keypad5, .keypad = true}, {}},
        {"Ctrl alone", Plain(scan::Ctrl), {}},
        {"Left Shift alone", Plain(scan::LeftShift), {}},
        {"Right Shift alone", Plain(scan::RightShift), {}},
        {"Alt alone", Plain(scan::Alt), {}},
        {"Caps Lock", Plain(scan::CapsLock), {}},
        {"Num Lock", Plain(scan::NumLock), {}},
        {"Scroll Lock", Plain(scan::ScrollLock), {}},
        {"Ctrl+Alt+letter", CtrlAlt(scanA), {}},
        {"release of a letter", {.scan = scanA, .character = 'a', .released = true}, {}},
    };
    for (const Translation& row : table) {
        // A device and a console for each row, so that a key left in the queue or a request left
        // standing cannot pass into the next row.
        FakeDevice rowHost;
        Console rowConsole(rowHost);
        rowHost.PushKey(row.press);
        const std::vector<Key> got = DrainKeys(rowHost, rowConsole);
        EXPECT_EQ(got, row.expected) << row.what;
        // None of these may raise a request, not even the lone Num Lock, Scroll Lock and Print
        // Screen, which do so only together with Ctrl.
        EXPECT_FALSE(rowConsole.keyboard.Pending()) << row.what;
    }
}

struct AltNumber {
    std::vector<std::uint8_t> digitKeys;  // keypad scan codes, typed with Alt held
    std::vector<Key> expected;
};

TEST_F(KeyboardTest, AltWithKeypadDigitsTypesOneByteWhenAltIsReleased) {
    // The keypad's digits have the scan codes of the cursor keys printed on them: 0 is Ins, 1 is
    // End, 2 is Down, and so on.
    const std::uint8_t k0 = scan::Ins, k1 = scan::End, k2 = scan::Down, k3 = scan::PgDn, k5 = scan::Keypad5,
                       k6 = scan::Right, k8 = scan::Up;
    // Every further digit multiplies the number so far by ten and adds itself, and the result is
    // taken modulo 256: 1, 3, 0 makes 130. Leading zeros change nothing, so 0, 0, 6, 5 is 65, an
    // A, just as 6, 5 is. A result of 0 types nothing, whether it was typed as 0, wrapped round to
    // 0 or had no digits at all.
    const AltNumber table[] = {
        {{k1, k3, k0}, {Byte(130)}},
        {{k2, k5, k5}, {Byte(255)}},
        {{k1, k2, k8}, {Byte(128)}},
        {{k6, k5}, {Byte('A')}},
        {{k0, k0, k6, k5}, {Byte('A')}},
        {{k3, k0, k0}, {Byte(',')}},  // 300 wraps to 44
        {{k2, k5, k6}, {}},           // 256 wraps to 0: nothing
        {{k0}, {}},
        {{}, {}},
    };
    for (const AltNumber& row : table) {
        FakeDevice rowHost;
        Console rowConsole(rowHost);
        rowHost.PushKey(Plain(scan::Alt));
        for (std::uint8_t digit : row.digitKeys) rowHost.PushKey(AltKeypad(digit));
        // The release is what turns the digits into a key. Without it the number would stay open
        // and the row would give nothing.
        rowHost.PushKey(AltRelease());
        const std::vector<Key> got = DrainKeys(rowHost, rowConsole);
        EXPECT_EQ(got, row.expected) << "after " << row.digitKeys.size() << " digits";
    }
}

TEST_F(KeyboardTest, AltNumberIsHeldUntilAltIsReleasedAndStartsAfreshAfterIt) {
    KeyboardState& keyboard = console.keyboard;
    keyboard.Press(AltKeypad(scan::Right));  // 6
    keyboard.Press(AltKeypad(scan::Keypad5));
    // The digits are gathered outside the queue, so the game cannot read half a number.
    EXPECT_TRUE(keyboard.Empty());
    keyboard.Press(AltRelease());
    keyboard.Press(AltKeypad(scan::Right));  // 6 again: not 656
    keyboard.Press(AltKeypad(scan::Home));   // 7
    keyboard.Press(AltRelease());
    // Cursor-block keys are no digits, and a lone Alt release types nothing.
    keyboard.Press({.scan = scan::End, .alt = true});
    keyboard.Press(AltRelease());
    // 65 is A and 67 is C. Had the first number not been cleared by the release, the second would
    // have gone on from 65. The last Alt with End adds no key of any kind.
    EXPECT_EQ(Drain(), (std::vector<Key>{Byte('A'), Byte('C')}));
}

TEST_F(KeyboardTest, FullQueueDropsFurtherKeysButNotTheRequests) {
    KeyboardState& keyboard = console.keyboard;
    // Start part-way round the ring so the queue wraps.
    for (int i = 0; i < 5; ++i) keyboard.Press(Char('.'));
    Drain();
    // Three keys more than the queue holds. The newest are the ones dropped: the keys expected
    // below start at '0' and end with the last one that fitted.
    for (int i = 0; i < KeyboardState::queueSize + 3; ++i) keyboard.Press(Char(static_cast<char>('0' + i)));
    EXPECT_TRUE(keyboard.Full());
    keyboard.Press(BreakPress());
    // Requests are flags beside the queue, so a break still gets through when no key can.
    EXPECT_TRUE(keyboard.breakRequested);
    // Cleared by hand and not through CheckBreak, which would run the break and empty the queue
    // that is to be read next.
    keyboard.breakRequested = false;

    std::vector<Key> expected;
    for (int i = 0; i < KeyboardState::queueSize; ++i) expected.push_back(Byte('0' + i));
    EXPECT_EQ(Drain(), expected);
}

// What a single press does to a fresh KeyboardState: the requests it raises and the number of keys
// it leaves in the queue.
struct Request {
    const char* what;
    KeyPress press;
    bool paused;  // before the press
    bool breakRequested, pauseToggleRequested, echoToggleRequested;
    int queued;
};

TEST_F(KeyboardTest, WatchTakesOutTheBreakPauseAndEchoKeys) {
    const KeyPress keypadStar = {.scan = scan::KeypadStar, .ctrl = true, .keypad = true};
    // During a pause an ordinary key asks for the pause to end and is not queued. Shift, Ctrl,
    // Alt, the lock keys, Ins and releases leave the pause alone, and so does Ctrl+Num Lock, which
    // can start a pause but not end it. Ctrl+Break asks for a break only outside a pause; inside,
    // it asks to resume. The echo keys are queued as well as noted, but when paused they are not
    // queued and ask to resume too. With Alt added, the break and pause keys do nothing.
    const Request table[] = {
        {"Ctrl+Break", Ctrl(scan::ScrollLock), false, true, false, false, 0},
        {"Ctrl+Break while paused only resumes", Ctrl(scan::ScrollLock), true, false, true, false, 0},
        {"Ctrl+Num Lock", Ctrl(scan::NumLock), false, false, true, false, 0},
        {"Ctrl+Num Lock while paused", Ctrl(scan::NumLock), true, false, false, false, 0},
        {"Ctrl+Alt+Scroll Lock", CtrlAlt(scan::ScrollLock), false, false, false, false, 0},
        {"Ctrl+Alt+Num Lock", CtrlAlt(scan::NumLock), false, false, false, false, 0},
        {"Ctrl+Alt+Scroll Lock while paused", CtrlAlt(scan::ScrollLock), true, false, false, false, 0},
        {"Ctrl+Print Screen", Ctrl(scan::PrintScreen), false, false, false, true, 1},
        {"Ctrl+keypad *", keypadStar, false, false, false, true, 1},
        {"Ctrl+Print Screen while paused", Ctrl(scan::PrintScreen), true, false, true, true, 0},
        {"Shift+Print Screen", {.scan = scan::PrintScreen, .shift = true}, false, false, false, false, 0},
        {"Ctrl+C is an ordinary key", Ctrl(scanC), false, false, false, false, 1},
        {"letter while paused", Char('a'), true, false, true, false, 0},
        {"Enter while paused", Plain(scan::Enter), true, false, true, false, 0},
        {"F1 while paused", Plain(scan::F1), true, false, true, false, 0},
        {"Ctrl+letter while paused", Ctrl(scanC), true, false, true, false, 0},
        {"Ins while paused", Plain(scan::Ins), true, false, false, false, 0},
        {"keypad Ins while paused",
         {.scan = scan::Ins, .character = '0', .keypad = true},
         true,
         false,
         false,
         false,
         0},
        {"Caps Lock while paused", Plain(scan::CapsLock), true, false, false, false, 0},
        {"Num Lock while paused", Plain(scan::NumLock), true, false, false, false, 0},
        {"Scroll Lock while paused", Plain(scan::ScrollLock), true, false, false, false, 0},
        {"Alt while paused", Plain(scan::Alt), true, false, false, false, 0},
        {"Ctrl while paused", Plain(scan::Ctrl), true, false, false, false, 0},
        {"Shift while paused", Plain(scan::LeftShift), true, false, false, false, 0},
        {"a release while paused", {.scan = scanA, .released = true}, true, false, false, false, 0},
    };
    for (const Request& row : table) {
        KeyboardState keyboard;
        // Set directly, because Press by itself only raises requests and cannot bring about a
        // pause.
        keyboard.paused = row.paused;
        keyboard.Press(row.press);
        EXPECT_EQ(keyboard.breakRequested, row.breakRequested) << row.what;
        EXPECT_EQ(keyboard.pauseToggleRequested, row.pauseToggleRequested) << row.what;
        EXPECT_EQ(keyboard.echoToggleRequested, row.echoToggleRequested) << row.what;
        EXPECT_EQ(keyboard.count, row.queued) << row.what;
        EXPECT_EQ(keyboard.paused, row.paused) << row.what << ": only CheckBreak changes the pause";
    }
}

TEST_F(KeyboardTest, CheckBreakWithNothingPendingDoesNotVisitTheDevice) {
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(CheckBreak(console));
    // CheckBreak answers from the flags alone when none is raised, so calling it often costs no
    // visit to the device.
    EXPECT_EQ(host.Polls(), 0);
}

TEST_F(KeyboardTest, EchoKeysFlipThePrinterEchoAndStillReachPollKey) {
    host.PushKey(Ctrl(scan::PrintScreen));
    // Both echo keys also give the game a key, the same Ext(114). The echo itself flips in the
    // CheckBreak that follows.
    EXPECT_EQ(PollKey(console), Ext(114));
    EXPECT_TRUE(CheckBreak(console));
    EXPECT_TRUE(console.text.printerEcho);
    host.PushKey({.scan = scan::KeypadStar, .ctrl = true, .keypad = true});
    EXPECT_EQ(PollKey(console), Ext(114));
    EXPECT_TRUE(CheckBreak(console));
    EXPECT_FALSE(console.text.printerEcho);
    EXPECT_FALSE(console.keyboard.Pending());
}

TEST_F(KeyboardTest, PauseHoldsCheckBreakUntilAnOrdinaryKeyWhichTheGameNeverSees) {
    host.PushKey(Ctrl(scan::NumLock));
    int feeds = 0;
    // Plays the player during the pause: the first call gives three idle polls, the second the
    // keys, and from the third on it returns false.
    host.SetFeeder([&feeds](FakeDevice& h) {
        ++feeds;
        if (feeds == 1) h.PushIdle(3);  // the player takes a while
        // Ins, Alt and its release must not end the pause. The x does and is used up by it, while
        // the y comes in the same poll and has to be left for the game.
        if (feeds == 2) h.PushKeys({Plain(scan::Ins), Plain(scan::Alt), AltRelease(), Char('x'), Char('y')});
        return feeds <= 2;
    });
    // The pause key gives no key and does not stop PollKey; it leaves a request that the next
    // CheckBreak acts on.
    EXPECT_EQ(PollKey(console), std::nullopt);
    EXPECT_TRUE(console.keyboard.pauseToggleRequested);

    // Returns only once the pause is over, and with true, so the caller goes on as if nothing had
    // happened.
    EXPECT_TRUE(CheckBreak(console));
    EXPECT_FALSE(console.keyboard.paused);
    EXPECT_FALSE(console.keyboard.Pending());
    // The pause key's poll, three idle polls in the pause, then the one with Ins, Alt and the x
    // that resumes.
    EXPECT_EQ(host.Polls(), 5);
    EXPECT_EQ(Drain(), std::vector<Key>{Byte('y')});
}

TEST_F(KeyboardTest, CtrlBreakWhilePausedOnlyResumes) {
    host.PushKeys({Ctrl(scan::NumLock), Ctrl(scan::ScrollLock), Char('z')});
    EXPECT_EQ(PollKey(console), std::nullopt);
    // True, where a break would give false: the Ctrl+Break is spent on ending the pause. The z
    // after it is still there for the game.
    EXPECT_TRUE(CheckBreak(console));
    EXPECT_FALSE(console.keyboard.paused);
    EXPECT_EQ(PollKey(console), Byte('z'));
}

TEST_F(KeyboardTest, CtrlBreakRunsTheBreakStopAndEmptiesTheQueue) {
    host.PushKeys({Char('a'), Char('b'), BreakPress()});
    // Polls the device directly, because PollKey would take the a out of the queue.
    host.Poll(console.display.View(), console.keyboard);
    // Three presses but two keys: the break is held as a request and takes no place in the queue.
    EXPECT_EQ(console.keyboard.count, 2);
    // Two things are checked: that the break stop runs, and that CheckBreak then returns false to
    // its caller.
    EXPECT_TRUE(BreaksAt([&] { EXPECT_FALSE(CheckBreak(console)); }));
    // The a and the b were typed before the break and are thrown away with it, so they cannot
    // answer whatever asks for a key next.
    EXPECT_TRUE(console.keyboard.Empty());
    EXPECT_FALSE(console.keyboard.Pending());
}

TEST_F(KeyboardTest, LeavingBreaksEvenThePause) {
    // Leaves plenty of idle polls to use up, so a CheckBreak that waited in the pause would show
    // in the count of polls at the end.
    host.PushIdle(1000);
    console.keyboard.paused = true;
    console.keyboard.Leave();
    EXPECT_TRUE(BreaksAt([&] { EXPECT_FALSE(CheckBreak(console)); }));
    // Stays set after the stop has run, unlike a break request, which is cleared.
    EXPECT_TRUE(console.keyboard.leaving);
    EXPECT_FALSE(console.keyboard.paused);
    // Leaving is looked at before the pause gets to wait for a key, so the device is not polled
    // even once.
    EXPECT_EQ(host.Polls(), 0);
}

}  // namespace
}  // namespace pelvorin
