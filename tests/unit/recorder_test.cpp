// The recorder and the demo on the headless host: a game recorded replays to the same screens,
// and a demo shows a script's screens and stops at the player's key.
#include "replay/recorder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "game/game.hpp"
#include "platform/demo/demo.hpp"
#include "platform/headless/headless_host.hpp"
#include "platform/headless/script_feed.hpp"
#include "platform/window/keys.hpp"
#include "replay/script.hpp"
#include "screen/console.hpp"
#include "screen/stops.hpp"

namespace pelvorin::replay {
namespace {

// The screens a game showed, each once, in order, and the last one.
struct Screens {
    std::vector<std::vector<std::uint8_t>> shown;

    std::uint64_t lastVersion = ~0ull;

    void Look(const Frame& frame) {
        if (!frame.pixels || frame.version == lastVersion) return;
        lastVersion = frame.version;
        std::vector<std::uint8_t> pixels(frame.pixels, frame.pixels + frame.width * frame.height);
        if (shown.empty() || shown.back() != pixels) shown.push_back(std::move(pixels));
    }
};

// A host that also keeps what it was asked to show, and the console's screen at the end, with
// the stop texts the game wrote after its last look.
class WatchedHost : public HeadlessHost {
public:
    Screens screens;
    const Display* display = nullptr;

    void Poll(const Frame& frame, KeyboardState& keyboard) override {
        screens.Look(frame);
        HeadlessHost::Poll(frame, keyboard);
    }
    void RestoreStartMode() override {
        if (display) screens.Look(display->View());
        HeadlessHost::RestoreStartMode();
    }
};

// The recorder's stopwatch for a player who never pauses: no wait lines, however slowly a
// busy machine plays the game.
std::chrono::steady_clock::time_point StandingStill() {
    return {};
}

// The game played from `script` on a watched host, through `wrap` when it is given one.
Screens Play(const std::string& text, std::string* recording = nullptr) {
    const Script script = ParseScript(text);
    EXPECT_EQ(script.error, "") << text;
    WatchedHost host;
    ScriptFeed feed(script, host, nullptr);
    Recorder recorder(
        host,
        [&](std::string_view line) {
            if (recording) *recording += std::string(line) + "\n";
            return true;
        },
        StandingStill);
    Console console(recording ? static_cast<Device&>(recorder) : host);
    host.display = &console.display;
    EXPECT_EQ(RunWithStops(console, PlayGame), 0);
    return host.screens;
}

// A player's game, with the intro's frames, a rejected and an edited answer, a catch roll at a
// time of day, the pause, keys typed in bursts and ahead of the game, and the break.
constexpr const char* aGame = R"(clock 19:00:00.00
idle 37
key Space
type 4x
key Enter
type 46
key Backspace Left Right
type 5
key Enter
type 5
key Enter
clock 19:00:07.31
key Enter
key Ctrl+NumLock
idle 5
key x
type 5
key Enter
type 6
key Enter
key Enter
type 12
key Ctrl+Break
)";

// The first line names the version (its line end dropped) and the local time it was written,
// to the second: the year, the month and the day as people count them.
TEST(Recorder, HeaderNamesTheVersionAndTheLocalTimeOfRecording) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::time_t before = std::time(nullptr);
        const std::string header = RecordingHeader("pelvorin 1.2.3\n");
        if (std::time(nullptr) != before) continue;  // the second turned meanwhile
        std::tm local{};
        localtime_r(&before, &local);
        char date[32];
        std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
        EXPECT_EQ(header, std::string("pelvorin 1.2.3, recorded ") + date +
                              "; play it back with pelvorin-replay or pelvorin --play");
        return;
    }
    FAIL() << "the clock turned a second in each of three tries";
}

TEST(Recorder, AGameRecordedReplaysToTheSameScreens) {
    std::string recording;
    const Screens played = Play(aGame, &recording);
    const Screens replayed = Play(recording);
    ASSERT_GT(played.shown.size(), 40u) << "the intro's frames and the turns";
    EXPECT_EQ(played.shown.size(), replayed.shown.size()) << recording;
    EXPECT_TRUE(played.shown == replayed.shown) << recording;
    // The intro's frames are counted; a time of day is written when a catch roll reads it, and
    // only when it is new: the second roll read the same.
    EXPECT_NE(recording.find("idle 37\nkey Space\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find("key Enter\nclock 19:00:07.31\nkey Enter\n"), std::string::npos) << recording;
    EXPECT_EQ(recording.find("clock"), recording.rfind("clock")) << recording;
}

TEST(Recorder, KeysThatCameWhileTheGameHadKeysToReadAreMarkedAhead) {
    // Two keys at once at the prompt, then the break while the second still waits: the game
    // stops with only the first typed.
    const char* burst = "key Space\ntype 45\nahead key Ctrl+Break\n";
    std::string recording;
    const Screens played = Play(burst, &recording);
    EXPECT_NE(recording.find("type 45\nahead key Ctrl+Break\n"), std::string::npos) << recording;
    EXPECT_TRUE(Play(recording).shown == played.shown) << recording;
    // Without the mark the break would wait for the 5: another last screen.
    EXPECT_FALSE(Play("key Space\ntype 45\nkey Ctrl+Break\n").shown.back() == played.shown.back());
}

TEST(Recorder, WritesEachLineAsItGoes) {
    const Script script = ParseScript("key Space\ntype 90\nkey Enter\n");
    HeadlessHost host;
    ScriptFeed feed(script, host, nullptr);
    std::vector<std::string> lines;
    std::vector<int> looksAtLine;
    Recorder recorder(
        host,
        [&](std::string_view line) {
            lines.emplace_back(line);
            looksAtLine.push_back(host.Polls());
            return true;
        },
        StandingStill);
    Console console(recorder);
    RunWithStops(console, PlayGame);
    EXPECT_EQ(lines, (std::vector<std::string>{"key Space", "type 90", "key Enter", "key Ctrl+Break"}));
    // Each as its keys came, not at the end.
    for (std::size_t i = 1; i < looksAtLine.size(); ++i) EXPECT_LT(looksAtLine[i - 1], looksAtLine[i]);
}

TEST(Recorder, WritesOnlyLinesTheReaderTakesBackAsTheyCame) {
    // An intro left running past the hour a script may hold, then more presses in one look (the
    // pause takes every one) than a line holds.
    HeadlessHost host;
    std::string recording;
    Recorder recorder(host, [&](std::string_view line) {
        recording += std::string(line) + "\n";
        return true;
    });
    KeyboardState keyboard;
    const Frame intro{.mode = ScreenMode::Title};
    host.PushIdle(maxIdlePolls + 100);
    for (int look = 0; look < maxIdlePolls + 100; ++look) recorder.Poll(intro, keyboard);
    const std::vector<KeyPress> presses(150, {.scan = 0xFF,
                                              .character = 255,
                                              .ctrl = true,
                                              .alt = true,
                                              .shift = true,
                                              .keypad = true,
                                              .released = true});
    host.PushKeys(presses);
    keyboard.paused = true;
    recorder.Poll(intro, keyboard);

    const Script read = ParseScript(recording);
    ASSERT_EQ(read.error, "") << recording.substr(0, 200);
    ASSERT_EQ(read.commands.size(), 4u);
    EXPECT_EQ(read.commands[0].idlePolls, maxIdlePolls);
    std::vector<KeyPress> keys;
    for (std::size_t i = 1; i < read.commands.size(); ++i) {
        keys.insert(keys.end(), read.commands[i].keys.begin(), read.commands[i].keys.end());
        EXPECT_EQ(read.commands[i].ahead, i > 1) << "the lines after the first come at once";
    }
    EXPECT_EQ(keys, presses);
}

TEST(Recorder, WritesTheModifierKeysEachOnceWithTheOthersHeld) {
    // Ctrl, then Alt, then Shift held down in the window (HID's left Ctrl, Shift and Alt), and
    // Alt let go: Ctrl+Alt is the Alt key with Ctrl held, not Ctrl+Alt+Alt.
    KeyTranslator window;
    window.Take({.usage = 0xE0, .modifiers = {.ctrl = true}});
    window.Take({.usage = 0xE2, .modifiers = {.ctrl = true, .leftAlt = true}});
    window.Take({.usage = 0xE1, .modifiers = {.ctrl = true, .leftAlt = true, .shift = true}});
    window.Take({.down = false, .usage = 0xE2});
    HeadlessHost host;
    host.PushKeys({window.presses.begin(), window.presses.end()});
    std::vector<std::string> lines;
    Recorder recorder(host, [&](std::string_view line) {
        lines.emplace_back(line);
        return true;
    });
    KeyboardState keyboard;
    recorder.Poll({.mode = ScreenMode::Title}, keyboard);
    ASSERT_EQ(lines, std::vector<std::string>{"key Ctrl Ctrl+Alt Ctrl+Alt+Shift Release+Scan38"});
    const Script read = ParseScript(lines[0]);
    ASSERT_EQ(read.commands.size(), 1u) << read.error;
    EXPECT_EQ(read.commands[0].keys, std::vector<KeyPress>(window.presses.begin(), window.presses.end()));
}

TEST(Recorder, StopsGrowingAtTheLimitsOfAScriptAndSaysSoOnce) {
    struct Case {
        RecordedSoFar before;
        const char* recorded;
        std::vector<std::string> told;
    };
    const std::size_t full = maxScriptBytes - 20;
    const Case cases[] = {
        // 20 bytes left: "idle 3" and "key Space" fit, "type 45" would pass the 1 MiB, and the
        // shorter lines after it are left out too.
        {{.bytes = full},
         "idle 3\nkey Space\n",
         {"the recording is full (1 MiB): the rest of this game is not kept"}},
        // An hour of the intro's frames already: the keys go on, without their frames.
        {{.idleLooks = maxIdlePolls},
         "key Space\ntype 45\nkey Enter\nkey 5\nkey Enter\nclock 19:00:07.31\nkey Ctrl+Break\n",
         {"the recording holds an hour of the intro: the rest of it is not kept"}},
        // The time of day a replay of it ends with is not written again for the roll.
        {{.clock = {19, 0, 7, 31}},
         "idle 3\nkey Space\ntype 45\nkey Enter\nkey 5\nkey Enter\nkey Ctrl+Break\n",
         {}},
    };
    for (const Case& c : cases) {
        const Script script =
            ParseScript("clock 19:00:07.31\nidle 3\nkey Space\ntype 45\nkey Enter\ntype 5\nkey Enter\n");
        HeadlessHost host;
        ScriptFeed feed(script, host, nullptr);
        std::string recording;
        std::vector<std::string> told;
        Recorder recorder(
            host,
            [&](std::string_view line) {
                recording += std::string(line) + "\n";
                return true;
            },
            [] { return std::chrono::steady_clock::time_point{}; }, c.before);
        recorder.TellLimitsTo([&](const std::string& what) { told.push_back(what); });
        Console console(recorder);
        RunWithStops(console, PlayGame);
        EXPECT_EQ(recording, c.recorded);
        EXPECT_EQ(told, c.told);
    }
}

// A game recorded with the player taking `step` before every key line: the recording.
std::string RecordedAtAPace(const std::string& text, std::chrono::milliseconds step) {
    const Script script = ParseScript(text);
    EXPECT_EQ(script.error, "") << text;
    HeadlessHost host;
    ScriptFeed feed(script, host, nullptr);
    std::chrono::steady_clock::time_point now{};
    std::string recording;
    Recorder recorder(
        host,
        [&](std::string_view line) {
            recording += std::string(line) + "\n";
            return true;
        },
        [&] { return now += step; });
    Console console(recorder);
    RunWithStops(console, PlayGame);
    return recording;
}

TEST(Recorder, KeysThePlayerTookAWhileOverComeAfterTheirWait) {
    struct Case {
        const char* script;
        int stepMilliseconds;
        const char* recorded;  // the recording without its clock lines
    };
    const Case cases[] = {
        // No wait in the intro, where the idle looks tell the time, nor before keys pressed
        // ahead; one before every other key line, the break too.
        {"idle 3\nkey Space\ntype 45\nahead key Enter\nkey Enter\n", 2346,
         "idle 3\nkey Space\nwait 2.35\ntype 45\nahead key Enter\nwait 2.35\nkey Enter\nwait 2.35\nkey "
         "Ctrl+Break\n"},
        // Quicker than the game's own pace: no waits at all.
        {"key Space\ntype 45\nkey Enter\n", 40, "key Space\ntype 45\nkey Enter\nkey Ctrl+Break\n"},
        {"key Space\ntype 45\nkey Enter\n", 50,
         "key Space\nwait 0.05\ntype 45\nwait 0.05\nkey Enter\nwait 0.05\nkey Ctrl+Break\n"},
        // An hour of waits in all: what the player took after that is not written.
        {"key Space\ntype 4\ntype 5\nkey Enter\n", 1'500'000,
         "key Space\nwait 1500.00\nkey 4\nwait 1500.00\nkey 5\nwait 600.00\nkey Enter\nkey Ctrl+Break\n"},
    };
    for (const Case& c : cases) {
        const std::string recording =
            RecordedAtAPace(c.script, std::chrono::milliseconds{c.stepMilliseconds});
        std::string withoutClock;
        for (const Command& command : ParseScript(recording).commands)
            if (command.kind != Command::Kind::Clock) withoutClock += *FormatCommand(command) + "\n";
        EXPECT_EQ(withoutClock, c.recorded) << c.script;
        // The waits change no screen.
        EXPECT_TRUE(Play(recording).shown == Play(c.script).shown) << recording;
    }
}

// The window of a demo: it shows what it is given; the player presses a key at a given look,
// or once the same picture has stood for a fifth of a second.
class DemoWindow : public WatchedHost {
public:
    int pressAtLook = -1;

    void Poll(const Frame& frame, KeyboardState& keyboard) override {
        const auto now = std::chrono::steady_clock::now();
        if (frame.version != lastVersion) since = now;
        lastVersion = frame.version;
        if (Polls() == pressAtLook || now - since > std::chrono::milliseconds{200})
            PushKey({.scan = 0x2D, .character = 'x'});
        WatchedHost::Poll(frame, keyboard);
    }

    DemoWindow() {
        SetFeeder([](HeadlessHost& h) {
            h.PushIdle(1);
            return true;
        });
    }

private:
    std::uint64_t lastVersion = ~0ull;
    std::chrono::steady_clock::time_point since{};
};

TEST(Demo, ShowsTheScriptsScreensAndStaysOnTheLastUntilAKey) {
    const Screens replayed = Play(aGame);
    const Script script = ParseScript(aGame);
    DemoWindow window;
    window.SetClock({3, 0, 0, 0});  // the window's clock is not the demo's
    DemoPlayer player(window, script, std::chrono::milliseconds{0});
    Console console(player);
    player.ShowAtTheEnd(console.display);
    window.display = &console.display;
    EXPECT_EQ(RunWithStops(console, PlayGame), 0);
    EXPECT_FALSE(player.StoppedByPlayer());
    EXPECT_TRUE(window.Restored());
    // Down to the break's last screen, which the demo showed after the game's last look.
    EXPECT_EQ(window.screens.shown.size(), replayed.shown.size());
    EXPECT_TRUE(window.screens.shown == replayed.shown);
}

TEST(Demo, APlayersKeyStopsItOnTheScreenItHadReached) {
    const Screens replayed = Play(aGame);
    const Script script = ParseScript(aGame);
    DemoWindow window;
    window.pressAtLook = 20;  // in the intro
    DemoPlayer player(window, script, std::chrono::milliseconds{0});
    Console console(player);
    player.ShowAtTheEnd(console.display);
    EXPECT_EQ(RunWithStops(console, PlayGame), 0);
    EXPECT_TRUE(player.StoppedByPlayer());
    EXPECT_TRUE(window.Restored());
    ASSERT_GT(window.screens.shown.size(), 10u);
    ASSERT_LT(window.screens.shown.size(), replayed.shown.size());
    // The intro as far as it had come, and nothing after: no "*Break*" over it.
    EXPECT_TRUE(std::equal(window.screens.shown.begin(), window.screens.shown.end(), replayed.shown.begin()));
}

TEST(Demo, KeysWithoutAWaitAfterTheIntroComeAFractionOfASecondApart) {
    const Script script = ParseScript("key Space\ntype 9\ntype 0\nkey Enter\n");
    DemoWindow window;
    DemoPlayer player(window, script, std::chrono::milliseconds{40});
    Console console(player);
    player.ShowAtTheEnd(console.display);
    const auto start = std::chrono::steady_clock::now();
    RunWithStops(console, PlayGame);
    EXPECT_FALSE(player.StoppedByPlayer());
    // Four key lines: three intervals between them at least.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds{120});
}

TEST(Demo, KeyLinesComeTheirWaitAfterTheOneBeforeAtTheSpeedAsked) {
    // 0.25 s of waits (each shorter than the window's patience), and one key line at the
    // interval; the window's key at the end comes a fifth of a second after the last screen.
    const Script script = ParseScript("key Space\nwait 0.1\ntype 9\ntype 0\nwait 0.15\nkey Enter\n");
    using std::chrono::milliseconds;
    struct Case {
        double speed;
        milliseconds least, most;
    };
    for (const Case& c :
         {Case{1, milliseconds{290}, milliseconds{2000}}, Case{2, milliseconds{145}, milliseconds{285}}}) {
        DemoWindow window;
        DemoPlayer player(window, script, milliseconds{40}, c.speed);
        Console console(player);
        player.ShowAtTheEnd(console.display);
        const auto start = std::chrono::steady_clock::now();
        RunWithStops(console, PlayGame);
        const auto took = std::chrono::steady_clock::now() - start - milliseconds{200};
        EXPECT_FALSE(player.StoppedByPlayer()) << c.speed;
        EXPECT_GE(took, c.least) << c.speed;
        EXPECT_LE(took, c.most) << c.speed;
    }
}

}  // namespace
}  // namespace pelvorin::replay
