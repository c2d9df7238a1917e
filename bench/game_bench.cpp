// The game's two kinds of picture against the machine's floor: an intro frame with its key poll,
// and a turn's screen (the scene redrawn, the tally and the prompt), each beside a loop that
// only writes the same pixels. And CheckBreak with nothing pending beside an empty loop.
// tools/bench puts each pair side by side.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "game/game.hpp"
#include "intro/intro.hpp"
#include "platform/headless/headless_host.hpp"
#include "scene/scene.hpp"
#include "screen/console.hpp"
#include "screen/display.hpp"
#include "screen/keyboard.hpp"
#include "screen/text.hpp"

namespace pelvorin {
namespace {

using bench::FixedIterations;
using bench::PixelWrite;

// ---- The intro ----

// Everything a frame reads of the tunnel, so the same frames can be drawn again and again.
struct TunnelPose {
    float tunnelTime, ringIndex, swayX, swayY, prevSwayX, prevSwayY, shiftX, shiftY;
    std::array<float, 30> ringX, ringY;
};

template <class Number>
TunnelPose PoseOf(BasicTunnel<Number>& tunnel) {
    TunnelPose pose{tunnel.tunnelTime, tunnel.ringIndex, tunnel.swayX,  tunnel.swayY, tunnel.prevSwayX,
                    tunnel.prevSwayY,  tunnel.shiftX,    tunnel.shiftY, {},           {}};
    for (int k = 0; k < 30; ++k) pose.ringX[k] = tunnel.ringX(k), pose.ringY[k] = tunnel.ringY(k);
    return pose;
}

template <class Number>
void SetPose(BasicTunnel<Number>& tunnel, const TunnelPose& pose) {
    tunnel.tunnelTime = pose.tunnelTime, tunnel.ringIndex = pose.ringIndex;
    tunnel.swayX = pose.swayX, tunnel.swayY = pose.swayY;
    tunnel.prevSwayX = pose.prevSwayX, tunnel.prevSwayY = pose.prevSwayY;
    tunnel.shiftX = pose.shiftX, tunnel.shiftY = pose.shiftY;
    for (int k = 0; k < 30; ++k) tunnel.ringX(k) = pose.ringX[k], tunnel.ringY(k) = pose.ringY[k];
}

// The intro after its first frames, when the tunnel sways; both benchmarks of a pair go round
// the same few frames. Where the rings stand decides how much of them the screen clips. The frames
// are the same for either kind of extended number.
template <class Number = Extended>
struct IntroBench {
    static constexpr int settlingFrames = 200;
    static constexpr int frames = 8;

    IntroBench() {
        SetScreenMode(console, ScreenMode::Title);
        BasicTunnel<Number>::WriteGreyRamp(console);
        for (int i = 0; i < settlingFrames; ++i) tunnel.DrawFrame(console);
        for (int f = 0; f < frames; ++f) {
            poses[f] = PoseOf(tunnel);
            writes[f] = bench::RecordWrites(console.display.pixels, [&] {
                SetPose(tunnel, poses[f]);
                tunnel.DrawFrame(console);
            });
            writesPerFrame += static_cast<double>(writes[f].size()) / frames;
        }
        SetPose(tunnel, poses[0]);
        // No key for as long as any benchmark runs.
        host.PushIdle(1 << 30);
    }

    HeadlessHost host;
    Console console{host};
    BasicTunnel<Number> tunnel;
    std::array<TunnelPose, frames> poses;
    std::array<std::vector<PixelWrite>, frames> writes;
    double writesPerFrame = 0;
};

template <class Number>
void IntroFrames(benchmark::State& state) {
    IntroBench<Number> intro;
    int frame = 0;
    for (auto _ : state) {
        if (frame == IntroBench<Number>::frames) {
            SetPose(intro.tunnel, intro.poses[0]);
            frame = 0;
        }
        intro.tunnel.DrawFrame(intro.console);
        const std::optional<Key> key = PollKey(intro.console);
        benchmark::DoNotOptimize(key);
        ++frame;
    }
    state.counters["pixels"] = intro.writesPerFrame;
}

void BM_IntroFrame(benchmark::State& state) {
    IntroFrames<Extended>(state);
}
BENCHMARK(BM_IntroFrame)->Apply(FixedIterations);

// The same frames with the software extended type, which machines without the x87 use.
void BM_IntroFrameSoftExtended(benchmark::State& state) {
    IntroFrames<SoftExtended>(state);
}
BENCHMARK(BM_IntroFrameSoftExtended)->Apply(FixedIterations);

// The floor for a frame: its pixels, written from a list.
void BM_IntroFrameBaseline(benchmark::State& state) {
    IntroBench<> intro;
    std::uint8_t* pixels = intro.console.display.pixels.data();
    int frame = 0;
    for (auto _ : state) {
        bench::ReplayWrites(pixels, intro.writes[frame]);
        benchmark::ClobberMemory();
        frame = frame + 1 == IntroBench<>::frames ? 0 : frame + 1;
    }
    state.counters["pixels"] = intro.writesPerFrame;
}
BENCHMARK(BM_IntroFrameBaseline)->Apply(FixedIterations);

// ---- A turn's screen ----

void TurnTexts(Console& console, float fishCount) {
    Locate(console, 3, 5);
    SetColour(console, 14);
    PrintText(console, "KALAT : ", false);
    PrintNumber(console, fishCount);
    Locate(console, 20, 3);
    SetColour(console, 11);
    // The line input writes its prompt byte by byte, as typed output.
    for (const char c : std::string_view(" Heittokulma : ")) WriteChar(console, static_cast<std::uint8_t>(c));
}

struct TurnBench {
    static constexpr float fishCount = 12;

    TurnBench() {
        SetScreenMode(console, ScreenMode::Scene);
        ClearScreen(console);
        const TextState cleared = console.text;
        // What the drawing writes over a cleared screen; the clear itself writes every pixel.
        writes = bench::RecordWrites(console.display.pixels, [&] {
            console.text = cleared;
            DrawLandscape(console);
            DrawAngler(console);
            TurnTexts(console, fishCount);
        });
    }

    HeadlessHost host;
    Console console{host};
    Game game{console};
    std::vector<PixelWrite> writes;
};

void BM_TurnScreen(benchmark::State& state) {
    TurnBench turn;
    for (auto _ : state) {
        turn.game.RedrawScene();
        TurnTexts(turn.console, TurnBench::fishCount);
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = static_cast<double>(turn.writes.size());
}
BENCHMARK(BM_TurnScreen)->Apply(FixedIterations);

// The floor for a turn's screen: the screen cleared, then its pixels written from a list.
void BM_TurnScreenBaseline(benchmark::State& state) {
    TurnBench turn;
    std::vector<std::uint8_t>& pixels = turn.console.display.pixels;
    for (auto _ : state) {
        std::memset(pixels.data(), 0, pixels.size());
        bench::ReplayWrites(pixels.data(), turn.writes);
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = static_cast<double>(turn.writes.size());
}
BENCHMARK(BM_TurnScreenBaseline)->Apply(FixedIterations);

// ---- CheckBreak ----

// Before every step of the game; with nothing pending it has to be no more than the test of the
// flags. Both loops hand the keyboard state to the optimiser the same way, so it is read anew
// in every pass.
void BM_CheckBreak(benchmark::State& state) {
    HeadlessHost host;
    Console console(host);
    for (auto _ : state) {
        benchmark::DoNotOptimize(CheckBreak(console));
        benchmark::DoNotOptimize(console.keyboard);
    }
}
BENCHMARK(BM_CheckBreak)->Apply(FixedIterations);

void BM_CheckBreakBaseline(benchmark::State& state) {
    HeadlessHost host;
    Console console(host);
    for (auto _ : state) benchmark::DoNotOptimize(console.keyboard);
}
BENCHMARK(BM_CheckBreakBaseline)->Apply(FixedIterations);

}  // namespace
}  // namespace pelvorin
