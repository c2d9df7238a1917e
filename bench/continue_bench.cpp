// pelvorin --continue against its goals: a kept game of 1,000 turns is played through unseen and
// the game live again in under a second; an hour left in the intro in under three. Each time is
// everything from the recording read to the first live look: finding the press that stopped it,
// and playing it. tools/bench puts each beside its goal.
#include <benchmark/benchmark.h>

#include <string>

#include "game/game.hpp"
#include "platform/demo/continued.hpp"
#include "platform/headless/headless_host.hpp"
#include "replay/script.hpp"
#include "screen/console.hpp"
#include "screen/stops.hpp"

namespace pelvorin {
namespace {

// 1,000 turns of casts, rolls at changing times of day and results, left with the break and
// its key, as a player leaves a game.
std::string ThousandTurns() {
    std::string text = "idle 40\nkey Space\n";
    for (int turn = 0; turn < 1000; ++turn) {
        const int hour = turn % 24, hundredths = turn % 100;
        text += "type 45\nkey Enter\nwait 2.5\ntype " + std::to_string(1 + turn % 10) +
                "\nkey Enter\nclock " + (hour < 10 ? "0" : "") + std::to_string(hour) + ":00:00." +
                (hundredths < 10 ? "0" : "") + std::to_string(hundredths) + "\nkey Enter\n";
    }
    return text + "key Ctrl+Break\nkey Space\n";
}

// Continues `text` up to the first live look, where the live host's break ends the game.
void Continue(benchmark::State& state, const std::string& text) {
    const replay::Script script = replay::ParseScript(text);
    if (!script.error.empty()) state.SkipWithError(script.error.c_str());
    for (auto _ : state) {
        const replay::KeptGame kept = replay::PrepareToContinue(script, PlayGame);
        HeadlessHost live;
        replay::ContinuedGame game(kept.script, [&]() -> Device& { return live; });
        Console console(game);
        RunWithStops(console, PlayGame);
        if (!game.Live()) state.SkipWithError("the game did not go live");
        benchmark::DoNotOptimize(console.display.pixels.data());
    }
}

void BM_ContinueThousandTurns(benchmark::State& state) {
    Continue(state, ThousandTurns());
}
BENCHMARK(BM_ContinueThousandTurns)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// An hour of the intro, as much as a recording holds, and the window closed there.
void BM_ContinueIntroHour(benchmark::State& state) {
    Continue(state, "idle " + std::to_string(replay::maxIdlePolls) + "\n");
}
BENCHMARK(BM_ContinueIntroHour)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

}  // namespace
}  // namespace pelvorin
