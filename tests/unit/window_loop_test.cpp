// The paced loop every window shares, on a window of its own making: frames on the beat, the
// sleep while nothing changes, the hidden window's beat, the keys by the watch's rules, the beep.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/beep.hpp"
#include "platform/window/window_host.hpp"
#include "screen/console.hpp"
#include "screen/keyboard.hpp"
#include "support/keys.hpp"

namespace pelvorin {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using Time = WindowHost::Time;

// USB HID usages of the keys the cases press.
constexpr int returnKey = 0x28, pauseKey = 0x48, numLockKey = 0x53, sKey = 0x16;
constexpr KeyModifiers ctrlAlt{.ctrl = true, .leftAlt = true};
constexpr int DigitUsage(char digit) {
    return digit == '0' ? 0x27 : 0x1E + (digit - '1');
}

// A window on a clock of its own: events arrive at their times, and a wait ends at the first
// of them or at its time. A wait with neither would sleep for ever; it ends, and is counted.
class FakeWindow final : public WindowHost {
public:
    struct Arrival {
        Time at;
        std::function<void(KeyTranslator&)> event;
    };

    Time now = seconds(1);
    std::deque<Arrival> arrivals;
    bool visible = true;
    bool left = false;
    // A hidden tab's timers: a wait for a time ends this much after it.
    Time lateBy{};

    std::vector<Time> shownAt;
    std::vector<std::uint64_t> shownVersions;
    std::vector<std::optional<Time>> waits;  // the end each wait was given
    int forever = 0;                         // waits that would never have ended
    int beeps = 0;
    int fullscreenToggles = 0;
    // The notes the title showed, in turn, with when each came ("": the name alone again).
    std::vector<std::string> notes;
    std::vector<Time> notedAt;
    std::vector<bool> pauses;  // what PauseChanged was told, in order
    // The frame each settling came with, and how many frames had been shown by then.
    std::vector<std::pair<std::uint64_t, std::size_t>> settled;

    void Arrive(Time at, std::function<void(KeyTranslator&)> event) {
        arrivals.push_back({at, std::move(event)});
    }
    // A key pressed and let go, typing `text`.
    void Press(Time at, int usage, std::string text = {}, KeyModifiers modifiers = {}) {
        Arrive(at, [=](KeyTranslator& keys) {
            keys.Take({.usage = usage, .modifiers = modifiers, .text = text});
            keys.Take({.down = false, .usage = usage, .modifiers = modifiers});
        });
    }

    std::optional<std::string> Start() override { return std::nullopt; }
    void ModeChanged(const Frame&) override {}
    void RestoreStartMode() override {}
    TimeOfDay Now() override { return {}; }
    void ConsoleOutput(std::string_view) override {}
    void Printer(std::string_view) override {}

private:
    Time Clock() override { return now; }
    void WaitForEvent(std::optional<Time> until) override {
        waits.push_back(until);
        if (!arrivals.empty() && (!until || arrivals.front().at <= *until + lateBy)) {
            now = std::max(now, arrivals.front().at);
        } else if (until) {
            now = std::max(now, *until + lateBy);
        } else {
            ++forever;
        }
    }
    void DrainEvents(KeyTranslator& keys) override {
        while (!arrivals.empty() && arrivals.front().at <= now) {
            arrivals.front().event(keys);
            arrivals.pop_front();
        }
    }
    void ShowFrame(const Frame& frame) override {
        shownAt.push_back(now);
        shownVersions.push_back(frame.version);
    }
    bool Visible() override { return visible; }
    bool PlayerLeft() const override { return left; }
    void ToggleFullscreen() override { ++fullscreenToggles; }
    void SoundBeep() override { ++beeps; }
    void ShowInTitle(std::string_view note) override {
        notes.emplace_back(note);
        notedAt.push_back(now);
    }
    void PauseChanged(bool paused) override { pauses.push_back(paused); }
    void Settled(const Frame& frame) override { settled.emplace_back(frame.version, shownAt.size()); }
};

// The game waiting for a key as its prompts do, honouring the pause and the break; none after
// a thousand looks.
std::optional<Key> WaitForKey(Console& console) {
    for (int polls = 0; polls < 1000; ++polls) {
        if (!CheckBreak(console)) break;
        if (const std::optional<Key> key = PollKey(console)) return key;
    }
    return std::nullopt;
}

struct WindowLoopTest : ::testing::Test {
    FakeWindow window;
    Console console{window};
    KeyboardState& keyboard = console.keyboard;

    void Poll() { window.Poll(console.display.View(), keyboard); }
    // The game draws something new, and looks for a key.
    void DrawAndPoll() {
        console.display.Touch();
        Poll();
    }
};

TEST_F(WindowLoopTest, TheIntroIsShownOnTheBeatThirtyFiveFramesASecond) {
    for (int frame = 0; frame < 36; ++frame) {
        DrawAndPoll();
        window.now += milliseconds(3);  // drawing the next frame
    }
    ASSERT_EQ(window.shownAt.size(), 36u);
    for (std::size_t i = 1; i < window.shownAt.size(); ++i)
        EXPECT_EQ(window.shownAt[i] - window.shownAt[i - 1], pacingInterval) << "frame " << i;
    EXPECT_NEAR(std::chrono::duration<double>(window.shownAt.back() - window.shownAt.front()).count(), 1.0,
                1e-6);
    EXPECT_EQ(window.forever, 0);
}

TEST_F(WindowLoopTest, KeysDuringTheBeatAreHandedOverAndTheFrameStillWaitsForIt) {
    DrawAndPoll();
    const Time first = window.now;
    window.Press(first + milliseconds(5), DigitUsage('4'), "4");
    window.Press(first + milliseconds(9), DigitUsage('5'), "5");
    DrawAndPoll();
    ASSERT_EQ(window.shownAt.size(), 2u);
    EXPECT_EQ(window.shownAt[1], first + pacingInterval);
    EXPECT_EQ(PollKey(console), Byte('4'));
    EXPECT_EQ(PollKey(console), Byte('5'));
}

TEST_F(WindowLoopTest, AtAPromptItSleepsUntilAKeyAndShowsTheKeysEffectAtOnce) {
    DrawAndPoll();
    Poll();  // nothing new, no key: one wait with no end
    EXPECT_EQ(window.forever, 1);
    EXPECT_EQ(window.shownAt.size(), 1u);

    const Time pressed = window.now + seconds(5);
    window.Press(pressed, DigitUsage('9'), "9");
    const std::size_t waitsBefore = window.waits.size();
    Poll();
    EXPECT_EQ(window.waits.size(), waitsBefore + 1);
    EXPECT_EQ(window.now, pressed);
    EXPECT_EQ(PollKey(console), Byte('9'));
    // The echo of the key after five quiet seconds: shown without waiting for a beat.
    DrawAndPoll();
    EXPECT_EQ(window.shownAt.back(), pressed);
    EXPECT_EQ(window.forever, 1);
}

TEST_F(WindowLoopTest, TheScreenSettlesOnlyAsTheLoopSleepsWithTheFrameShown) {
    for (int frame = 0; frame < 5; ++frame) DrawAndPoll();
    EXPECT_TRUE(window.settled.empty()) << "settled while the frames came on the beat";
    Poll();  // at a prompt: the last frame shown, asleep
    Poll();
    const std::vector<std::pair<std::uint64_t, std::size_t>> atThePrompt = {{console.display.version, 5},
                                                                            {console.display.version, 5}};
    EXPECT_EQ(window.settled, atThePrompt);
    // Hidden, a frame passed over unseen is not settled on; shown again, it is, after it is drawn.
    window.visible = false;
    DrawAndPoll();
    Poll();
    EXPECT_EQ(window.settled.size(), 2u);
    window.visible = true;
    Poll();
    Poll();
    ASSERT_EQ(window.settled.size(), 3u);
    EXPECT_EQ(window.settled.back(), std::make_pair(console.display.version, std::size_t{6}));
}

TEST_F(WindowLoopTest, AKeyStillInTheQueueOrThePauseDecideWhetherItSleeps) {
    DrawAndPoll();
    window.Press(window.now, DigitUsage('1'), "1");
    Poll();
    ASSERT_FALSE(keyboard.Empty());
    const int forever = window.forever;
    Poll();  // a key waits for the game: no sleep
    EXPECT_EQ(window.forever, forever);
    keyboard.paused = true;
    Poll();  // in the pause the queue does not count
    EXPECT_EQ(window.forever, forever + 1);
}

TEST_F(WindowLoopTest, WakeWithinBoundsTheNextSleepOnly) {
    DrawAndPoll();
    struct Case {
        milliseconds asked, slept;
    };
    for (const Case& c : {Case{milliseconds(40), milliseconds(40)}, Case{milliseconds(0), milliseconds(0)},
                          Case{milliseconds(-5), milliseconds(0)}}) {
        window.WakeWithin(c.asked);
        const Time before = window.now;
        Poll();
        ASSERT_TRUE(window.waits.back().has_value()) << c.asked.count();
        EXPECT_EQ(*window.waits.back() - before, c.slept) << c.asked.count();
    }
    const int forever = window.forever;
    Poll();
    EXPECT_EQ(window.forever, forever + 1);
}

TEST_F(WindowLoopTest, AHiddenWindowKeepsTheBeatUnseenAndShowsTheFrameWhenSeenAgain) {
    DrawAndPoll();
    window.visible = false;
    const Time hidden = window.now + milliseconds(1);
    window.now = hidden;
    for (int frame = 0; frame < 35; ++frame) DrawAndPoll();
    EXPECT_EQ(window.shownAt.size(), 1u) << "drawn while hidden";
    EXPECT_EQ(window.now - hidden, pacingInterval * 34);
    // At a prompt, hidden: asleep, not on the beat.
    const int forever = window.forever;
    Poll();
    EXPECT_EQ(window.forever, forever + 1);

    window.visible = true;
    Poll();  // nothing new, but not yet seen
    ASSERT_EQ(window.shownAt.size(), 2u);
    EXPECT_EQ(window.shownVersions.back(), console.display.version);
    Poll();
    EXPECT_EQ(window.shownAt.size(), 2u);
}

TEST_F(WindowLoopTest, AHiddenWindowWokenLateMakesUpTheBeatsItMissed) {
    DrawAndPoll();
    window.visible = false;
    window.lateBy = seconds(1);  // a browser wakes a hidden tab about once a second
    const Time start = window.now;
    int frames = 0;
    while (window.now - start < seconds(10)) {
        DrawAndPoll();
        ++frames;
    }
    EXPECT_NEAR(frames, 350, 35);
}

// The pause rules: the pause key ends the hand-over, so the game holds before the next
// keystroke; that keystroke only ends the pause, and the one after it is typed.
TEST_F(WindowLoopTest, APauseAndAKeyInOneBurstThenTheNextKeyIsTyped) {
    struct Case {
        const char* what;
        int usage;
        KeyModifiers modifiers;
    };
    for (const Case& c : {Case{"Pause", pauseKey, {}}, Case{"Ctrl+Num Lock", numLockKey, {.ctrl = true}}}) {
        FakeWindow fresh;
        Console game{fresh};
        fresh.Poll(game.display.View(), game.keyboard);
        const Time burst = fresh.now + milliseconds(10);
        fresh.Press(burst, c.usage, {}, c.modifiers);
        fresh.Press(burst, DigitUsage('7'), "7");
        fresh.Press(burst + seconds(1), DigitUsage('5'), "5");
        EXPECT_EQ(WaitForKey(game), Byte('5')) << c.what;
        EXPECT_FALSE(game.keyboard.paused) << c.what;
    }
}

TEST_F(WindowLoopTest, TheWindowHearsOfThePauseBeforeItSleepsInItAndOfItsEnd) {
    Poll();
    window.Press(window.now + milliseconds(10), pauseKey);
    window.Arrive(window.now + seconds(1) - milliseconds(1), [&](KeyTranslator&) {
        EXPECT_EQ(window.pauses, std::vector<bool>{true}) << "asleep in the pause, and the window not told";
    });
    window.Press(window.now + seconds(1), DigitUsage('7'), "7");
    window.Press(window.now + seconds(2), DigitUsage('5'), "5");
    EXPECT_EQ(WaitForKey(console), Byte('5'));
    EXPECT_EQ(window.pauses, (std::vector<bool>{true, false}));
}

TEST_F(WindowLoopTest, KeysAfterAPauseWhileAFrameWaitsForItsBeatWaitForTheGame) {
    DrawAndPoll();
    window.Press(window.now + milliseconds(2), pauseKey);
    window.Press(window.now + milliseconds(4), DigitUsage('7'), "7");
    DrawAndPoll();
    EXPECT_TRUE(keyboard.pauseToggleRequested);
    EXPECT_TRUE(keyboard.Empty()) << "the 7 was typed before the game could pause";
    EXPECT_EQ(window.forever, 0);
    window.Press(window.now + seconds(1), DigitUsage('5'), "5");
    EXPECT_EQ(WaitForKey(console), Byte('5'));
}

// The stops' last wait takes no requests: with one left from earlier it still sleeps, and
// still gets its key.
TEST_F(WindowLoopTest, ARequestLeftFromAnEarlierPollNeitherStopsTheKeysNorTheSleep) {
    DrawAndPoll();
    window.Press(window.now, pauseKey);
    Poll();
    ASSERT_TRUE(keyboard.pauseToggleRequested);
    window.Press(window.now + seconds(1), DigitUsage('5'), "5");
    Poll();
    EXPECT_EQ(window.forever, 0);
    EXPECT_EQ(PollKey(console), Byte('5'));
}

TEST_F(WindowLoopTest, KeysWaitInOrderWhileTheQueueIsFull) {
    std::vector<std::optional<Key>> typed;
    for (int i = 0; i < KeyboardState::queueSize + 8; ++i) {
        const char digit = static_cast<char>('0' + i % 10);
        typed.push_back(Byte(digit));
        window.Press(window.now, DigitUsage(digit), std::string(1, digit));
    }
    Poll();
    EXPECT_TRUE(keyboard.Full());
    std::vector<std::optional<Key>> read;
    for (std::size_t i = 0; i < typed.size(); ++i) read.push_back(WaitForKey(console));
    EXPECT_EQ(read, typed);
}

TEST_F(WindowLoopTest, AltEnterSwitchesFullScreenAndIsNoKeyOfTheGame) {
    window.Press(window.now, returnKey, {}, {.leftAlt = true});
    Poll();
    EXPECT_EQ(window.fullscreenToggles, 1);
    EXPECT_TRUE(keyboard.Empty());
}

TEST_F(WindowLoopTest, CtrlAltSSavesTheScreenAndItsNoteStaysTwoSecondsEvenAtAPrompt) {
    std::vector<std::uint64_t> saved;
    window.TakeScreenshotsWith([&](const Frame& frame) {
        EXPECT_EQ(frame.pixels, console.display.pixels.data());
        saved.push_back(frame.version);
        return "saved " + std::to_string(saved.size());
    });
    DrawAndPoll();
    const Time shot = window.now + seconds(5);
    window.Press(shot, sKey, {}, ctrlAlt);
    Poll();  // asleep at the prompt until the key
    EXPECT_EQ(saved, std::vector<std::uint64_t>{console.display.version});
    EXPECT_EQ(window.notes, std::vector<std::string>{"saved 1"});
    EXPECT_TRUE(keyboard.Empty()) << "the game saw the screenshot key";
    // Another shot while the note shows: its own note, for two seconds from then.
    const Time again = shot + milliseconds(1500);
    window.Press(again, sKey, {}, ctrlAlt);
    Poll();
    ASSERT_TRUE(window.waits.back().has_value());
    EXPECT_EQ(*window.waits.back(), shot + noteShown) << "the sleep is bounded by the note's end";
    EXPECT_EQ(window.now, again);
    Poll();
    ASSERT_TRUE(window.waits.back().has_value());
    EXPECT_EQ(*window.waits.back(), again + noteShown);
    EXPECT_EQ(window.notes, (std::vector<std::string>{"saved 1", "saved 2", ""}));
    EXPECT_EQ(window.notedAt.back(), again + noteShown);
    // No note left: the sleep is the prompt's, without end.
    const int forever = window.forever;
    Poll();
    EXPECT_EQ(window.forever, forever + 1);
    EXPECT_EQ(window.notes.size(), 3u);
}

// The title tells the pause and the demo, with a screenshot's note after them, and is given
// again only when it changes.
TEST_F(WindowLoopTest, TheTitleTellsThePauseAndTheDemoAndTheNoteComesAfterThem) {
    window.TakeScreenshotsWith([](const Frame&) { return std::string("saved x.png"); });
    DrawAndPoll();
    keyboard.paused = true;
    Poll();
    Poll();
    EXPECT_EQ(window.notes, std::vector<std::string>{"paused"});
    const Time shot = window.now + seconds(1);
    window.Press(shot, sKey, {}, ctrlAlt);
    Poll();
    Poll();  // the note's two seconds
    EXPECT_EQ(window.notes, (std::vector<std::string>{"paused", "paused, saved x.png", "paused"}));
    EXPECT_EQ(window.notedAt.back(), shot + noteShown);
    keyboard.paused = false;
    Poll();
    EXPECT_EQ(window.notes.back(), "");

    window.notes.clear();
    for (const auto& [playing, paused] : {std::pair{true, false},
                                          {true, false},
                                          {true, true},
                                          {true, true},
                                          {true, false},
                                          {false, true},
                                          {false, false}})
        window.ShowDemo(playing, paused);
    EXPECT_EQ(window.notes, (std::vector<std::string>{"demo", "demo, paused", "demo", ""}));
}

TEST_F(WindowLoopTest, WithoutAScreenshotTakerCtrlAltSDoesNothing) {
    DrawAndPoll();
    window.Press(window.now, sKey, {}, ctrlAlt);
    Poll();
    EXPECT_TRUE(keyboard.Empty());
    EXPECT_TRUE(window.notes.empty());
    const int forever = window.forever;
    Poll();
    EXPECT_EQ(window.forever, forever + 1);
}

TEST_F(WindowLoopTest, OncePlayerHasLeftTheGameIsToldOnceAndNothingWaits) {
    DrawAndPoll();
    window.Press(window.now, DigitUsage('1'), "1");
    window.left = true;
    DrawAndPoll();
    EXPECT_TRUE(keyboard.leaving);
    EXPECT_TRUE(keyboard.breakRequested);
    EXPECT_TRUE(keyboard.Empty()) << "keys after the player left";
    EXPECT_FALSE(window.IsConsole());
    keyboard.breakRequested = false;
    const std::size_t waits = window.waits.size();
    DrawAndPoll();
    Poll();
    EXPECT_FALSE(keyboard.breakRequested) << "the leave given again";
    EXPECT_EQ(window.waits.size(), waits);
    EXPECT_EQ(window.shownAt.size(), 1u);
}

TEST_F(WindowLoopTest, ABeepSoundingIsNotLengthened) {
    window.Beep();
    window.now += beepOver - milliseconds(1);
    window.Beep();
    EXPECT_EQ(window.beeps, 1);
    window.now += milliseconds(1);
    window.Beep();
    EXPECT_EQ(window.beeps, 2);
}

}  // namespace
}  // namespace pelvorin
