// The headless host's own rules: when it reads its keys, its idle polls, the Ctrl+Break at the
// end of its keys, and its record of the outside world.
#include "platform/headless/headless_host.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/console.hpp"
#include "screen/keyboard.hpp"
#include "support/keys.hpp"

namespace pelvorin {
namespace {

// Checks the order in which the headless host hands out its input: keys and idle polls already
// pushed to it come first, then whatever the feeder gives, and Ctrl+Break once these have run out.
// The tests call Poll to move keys into the keyboard queue without taking one, or PollKey to poll
// and take the next key. What one step leaves in the host or the queue decides what the next one
// finds.
KeyPress Char(char character) {
    return {.scan = 0x1E, .character = static_cast<std::uint8_t>(character)};
}
KeyPress CtrlNumLock() {
    return {.scan = scan::NumLock, .ctrl = true};
}

struct HeadlessHostTest : ::testing::Test {
    HeadlessHost host;
    // Built on host, and keyboard below refers into it, so the three must be declared in this
    // order.
    Console console{host};
    KeyboardState& keyboard = console.keyboard;
    int feeds = 0;

    void Poll() { host.Poll(console.display.View(), keyboard); }
    // A feeder that gives two keys each time it is asked.
    void FeedPairs() {
        host.SetFeeder([this](HeadlessHost& h) {
            ++feeds;
            h.PushKeys({Char('a'), Char('b')});
            return true;
        });
    }
};

TEST_F(HeadlessHostTest, KeysHandedOverAreUsedUpBeforeTheFeederIsAskedAgain) {
    FeedPairs();
    Poll();
    EXPECT_EQ(feeds, 1);
    EXPECT_EQ(keyboard.count, 2);
    // The pair still lies in the keyboard queue, so this poll asks for nothing; the feeder's next
    // turn comes with the third PollKey, which finds the queue empty.
    Poll();
    EXPECT_EQ(feeds, 1);
    EXPECT_EQ(PollKey(console), Byte('a'));
    EXPECT_EQ(PollKey(console), Byte('b'));
    EXPECT_EQ(feeds, 1);
    EXPECT_EQ(PollKey(console), Byte('a'));
    EXPECT_EQ(feeds, 2);
}

TEST_F(HeadlessHostTest, IdlePollsFindNothingAndLeaveTheFeederAlone) {
    FeedPairs();
    host.PushIdle(2);
    EXPECT_EQ(PollKey(console), std::nullopt);
    EXPECT_EQ(PollKey(console), std::nullopt);
    EXPECT_EQ(feeds, 0);
    EXPECT_EQ(PollKey(console), Byte('a'));
    EXPECT_EQ(host.Polls(), 3);
}

TEST_F(HeadlessHostTest, AFeederMayAnswerWithIdlePolls) {
    host.SetFeeder([this](HeadlessHost& h) {
        // The idle poll pushed here is spent by the same poll that asked for it, so the second
        // PollKey already gets the k.
        if (++feeds == 1)
            h.PushIdle(1);
        else
            h.PushKey(Char('k'));
        return true;
    });
    EXPECT_EQ(PollKey(console), std::nullopt);
    EXPECT_EQ(PollKey(console), Byte('k'));
    EXPECT_EQ(feeds, 2);
}

TEST_F(HeadlessHostTest, CtrlBreakIsPressedWhenTheKeysRunOut) {
    // Counts the call and answers false, since feeds does not drop below zero.
    host.SetFeeder([this](HeadlessHost&) { return ++feeds < 0; });
    Poll();
    EXPECT_TRUE(keyboard.breakRequested);
    keyboard.breakRequested = false;
    // ...and at every later poll with nothing left, without asking the feeder again.
    Poll();
    EXPECT_TRUE(keyboard.breakRequested);
    EXPECT_EQ(feeds, 1);

    HeadlessHost bare;
    KeyboardState bareKeyboard;
    bare.Poll(Frame{}, bareKeyboard);
    EXPECT_TRUE(bareKeyboard.breakRequested);
}

TEST_F(HeadlessHostTest, ReadingGoesOnDuringThePauseEvenWithAFullQueue) {
    for (int i = 0; i < KeyboardState::queueSize; ++i) keyboard.Press(Char('q'));
    keyboard.paused = true;
    // The queue has no room left, yet the host reads on: during a pause the next key only ends it,
    // so the 'a' becomes the toggle request and the count stays as it was.
    FeedPairs();
    Poll();
    EXPECT_EQ(feeds, 1);
    ASSERT_TRUE(keyboard.pauseToggleRequested) << "the pause would hold for ever";
    EXPECT_EQ(keyboard.count, KeyboardState::queueSize);
    EXPECT_TRUE(CheckBreak(console));
    EXPECT_FALSE(keyboard.paused);
    // The 'b' after the resuming 'a' waits for room.
    Poll();
    EXPECT_EQ(keyboard.count, KeyboardState::queueSize);
    EXPECT_EQ(feeds, 1);
}

TEST_F(HeadlessHostTest, KeysWaitForRoomInTheQueue) {
    std::vector<KeyPress> keys;
    // Two more than fit. Consecutive characters would show a lost, doubled or swapped key when the
    // last two move in behind the ones taken out.
    for (int i = 0; i < KeyboardState::queueSize + 2; ++i) keys.push_back(Char(static_cast<char>('0' + i)));
    host.PushKeys(keys);
    Poll();
    EXPECT_TRUE(keyboard.Full());
    for (int i = 0; i < KeyboardState::queueSize + 2; ++i) EXPECT_EQ(PollKey(console), Byte('0' + i)) << i;
}

TEST_F(HeadlessHostTest, APauseOrBreakKeyEndsTheHandOverSoTheGameCanActOnIt) {
    host.PushKeys({Char('a'), CtrlNumLock(), Char('b')});
    Poll();
    EXPECT_EQ(keyboard.count, 1);
    EXPECT_TRUE(keyboard.pauseToggleRequested);
    EXPECT_TRUE(CheckBreak(console));  // held until the b, which it swallows
    EXPECT_FALSE(keyboard.paused);
    // With nothing left at all the host would press Ctrl+Break; an idle poll gives it something to
    // answer with.
    host.PushIdle(1);
    EXPECT_EQ(PollKey(console), Byte('a'));
    EXPECT_EQ(PollKey(console), std::nullopt);

    host.PushKeys({CtrlBreakPress(), Char('c')});
    Poll();
    EXPECT_TRUE(keyboard.breakRequested);
    // The c stays with the host, and the break itself takes no place in the queue.
    EXPECT_TRUE(keyboard.Empty());
}

TEST_F(HeadlessHostTest, RecordsWhatTheGameDidToTheOutsideWorld) {
    std::string sunk;
    host.SetConsoleSink([&sunk](std::string_view bytes) { sunk.append(bytes); });
    host.ConsoleOutput("*Break*");
    host.Beep();
    host.Beep();
    host.Printer("KALAT");
    host.SetClock({1, 2, 3, 4});
    EXPECT_EQ(host.ConsoleText(), "*Break*");
    EXPECT_EQ(sunk, "*Break*");
    EXPECT_EQ(host.Beeps(), 2);
    EXPECT_EQ(host.PrinterText(), "KALAT");
    EXPECT_EQ(host.Now().seconds, 3);
    EXPECT_FALSE(host.IsConsole());
    EXPECT_FALSE(host.Restored());
    host.RestoreStartMode();
    EXPECT_TRUE(host.Restored());
}

}  // namespace
}  // namespace pelvorin
