// When a script's keys are due: the one rule the demo and the shared GIF and video keep, over a
// script fed into the headless host look by look.
#include "platform/headless/script_pace.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless_host.hpp"
#include "platform/headless/script_feed.hpp"
#include "replay/script.hpp"
#include "screen/keyboard.hpp"

namespace pelvorin::replay {
namespace {

using std::chrono::milliseconds;

TEST(ScriptPace, TheScriptsWaitElseTheUsualPauseButNoneAheadOrInTheIntro) {
    struct Case {
        std::optional<int> wait;
        bool ahead, intro;
        milliseconds pause;
    };
    const milliseconds usual{150};
    for (const Case& c : {
             Case{std::nullopt, false, false, usual},
             Case{std::nullopt, true, false, milliseconds{0}},
             Case{std::nullopt, false, true, milliseconds{0}},
             Case{std::nullopt, true, true, milliseconds{0}},
             // A wait the script writes is kept wherever it stands.
             Case{0, false, false, milliseconds{0}},
             Case{235, false, false, milliseconds{2350}},
             Case{50, true, false, milliseconds{500}},
             Case{7, false, true, milliseconds{70}},
             Case{maxWaitHundredths, false, false, milliseconds{3'600'000}},
         })
        EXPECT_EQ(PauseBeforeKeys(c.wait, c.ahead, c.intro, usual), c.pause)
            << c.wait.value_or(-1) << " " << c.ahead << " " << c.intro;
}

// A script played look by look, the first `introLooks` in the intro, the game reading every
// key it is handed before its next look; the pause before each look, and whether the look
// was handed something the player paused before.
struct Look {
    milliseconds pause;
    bool handed;
    friend bool operator==(const Look&, const Look&) = default;
};
std::vector<Look> Looks(const std::string& text, int introLooks) {
    const Script script = ParseScript(text);
    EXPECT_EQ(script.error, "");
    HeadlessHost host;
    ScriptFeed feed(script, host, nullptr);
    const ScriptPace pace(feed, host, milliseconds{500});
    KeyboardState keyboard;
    std::vector<Look> looks;
    // Until the closing break has been handed over (a script that never ends fails the case).
    for (int at = 0; at < 100 && !(host.Exhausted() && host.Waiting()); ++at) {
        const Frame frame{.mode = at < introLooks ? ScreenMode::Title : ScreenMode::Text};
        const milliseconds pause = pace.PauseBeforeLook(frame);
        const auto handed = pace.Handed();
        host.Poll(frame, keyboard);
        keyboard.Discard();
        keyboard.breakRequested = false;
        looks.push_back({pause, pace.Handed() != handed});
    }
    return looks;
}

TEST(ScriptPace, EachKeyLineAndTheClosingBreakAfterItsPause) {
    const milliseconds none{0};
    struct Case {
        const char* script;
        int introLooks;
        std::vector<Look> looks;
    };
    for (const Case& c : {
             // Idle looks are handed at once; the key that ends the intro comes with its last frame.
             Case{"idle 2\nkey Space\nwait 2\ntype 9\ntype 0\n",
                  3,
                  {{none, false},
                   {none, false},
                   {none, true},
                   {milliseconds{2000}, true},
                   {milliseconds{500}, true},
                   {milliseconds{500}, true}}},
             // Keys pressed ahead: at once, unless the script waits; the waits at the end are the break's.
             Case{"key Space\nahead key Enter\nwait 0.25\nahead type 1\nwait 1\nwait 0.5\n",
                  1,
                  {{none, true}, {none, true}, {milliseconds{250}, true}, {milliseconds{1500}, true}}},
             // A break in the intro keeps the intro's time; an empty idle line is no look.
             Case{"idle 0\nkey Space\n", 5, {{none, true}, {none, true}}},
         }) {
        const std::vector<Look> looks = Looks(c.script, c.introLooks);
        EXPECT_EQ(looks, c.looks) << c.script;
    }
}

}  // namespace
}  // namespace pelvorin::replay
