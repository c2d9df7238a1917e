// The screen's hot paths: clearing, lines and circles, short and long, clipped and not. Items
// are pixels written; the `pixels` counter is the number a call writes, so the time of a call
// over it is the time of a pixel (tools/bench shows it).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench_support.hpp"
#include "platform/headless/headless_host.hpp"
#include "screen/console.hpp"
#include "screen/display.hpp"
#include "screen/draw.hpp"
#include "screen/raster.hpp"

namespace pelvorin {
namespace {

// Each benchmark builds its own screen in the mode it needs, works out how many pixels one call
// writes, and only then enters the timed loop, so neither the set-up nor the counting is timed.
// Lines and circles are counted by walking their points with a callback that only counts, clipped
// to the same screen size; the clear counts the whole pixel buffer.
struct BenchScreen {
    explicit BenchScreen(ScreenMode mode) { SetScreenMode(console, mode); }
    // Stands before console, which is built from it: members are initialised in the order they are
    // declared.
    HeadlessHost host;
    Console console{host};
};

// The corners are inclusive, hence the minus one: a 640 x 480 screen gives 0, 0, 639, 479.
ClipRect ScreenClip(const Display& display) {
    return {0, 0, display.width - 1, display.height - 1};
}

// A line that ClipLine turns down counts 0, so the case wholly off the screen reports no pixels
// and its time can only be read per call.
std::int64_t LinePixels(const Display& display, Point a, Point b) {
    std::int64_t count = 0;
    if (ClipLine(a, b, ScreenClip(display))) TraceLine(a, b, [&](int, int) { ++count; });
    return count;
}

// The trace gives offsets from the centre, and each that lands on the screen adds one: with the
// centre at x 600 on a screen 640 wide, dx 39 counts and dx 40 does not. The aspect comes from the
// display, so its mode has to be set first.
std::int64_t CirclePixels(const Display& display, Point centre, int r) {
    std::int64_t count = 0;
    TraceCircle(r, display.aspectNumerator, [&](int dx, int dy) {
        const int x = centre.x + dx, y = centre.y + dy;
        count += x >= 0 && x < display.width && y >= 0 && y < display.height;
    });
    return count;
}

void BM_ClearScreen(benchmark::State& state) {
    BenchScreen screen(ScreenMode::Scene);
    for (auto _ : state) {
        ClearScreen(screen.console);
        // Lets the buffer's address escape, so that ClobberMemory makes the compiler keep the
        // writes to it.
        benchmark::DoNotOptimize(screen.console.display.pixels.data());
        benchmark::ClobberMemory();
    }
    const auto pixels = static_cast<std::int64_t>(screen.console.display.pixels.size());
    state.SetItemsProcessed(state.iterations() * pixels);
    state.counters["pixels"] = static_cast<double>(pixels);
}
BENCHMARK(BM_ClearScreen)->Apply(bench::FixedIterations);

struct LineCase {
    Point from, to;
    const char* label;
};
// The scene's strokes are short; the fishing line runs long and may leave the screen.
constexpr LineCase lineCases[] = {
    {{300, 200}, {310, 203}, "short"},
    {{0, 0}, {639, 479}, "long diagonal"},
    {{20, 300}, {620, 300}, "long horizontal run"},
    {{320, 10}, {330, 470}, "long steep"},
    {{-400, -300}, {1040, 780}, "long, clipped at both ends"},
    {{200, 200}, {423, 480}, "clipped at one end, as the shore"},
    {{-50, 600}, {700, 500}, "wholly off the screen"},
};

void BM_DrawLine(benchmark::State& state) {
    BenchScreen screen(ScreenMode::Scene);
    const LineCase& line = lineCases[state.range(0)];
    const std::int64_t pixels = LinePixels(screen.console.display, line.from, line.to);
    for (auto _ : state) {
        DrawLine(screen.console, line.from, line.to);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pixels);
    state.counters["pixels"] = static_cast<double>(pixels);
    state.SetLabel(line.label);
}
// Both ends are inclusive: 0 to 6 index the seven entries of lineCases. A case added there runs
// only once the upper end is raised, and an end past the table would read beyond it.
BENCHMARK(BM_DrawLine)->DenseRange(0, 6)->Apply(bench::FixedIterations);

struct CircleCase {
    ScreenMode mode;
    Point centre;
    // Whole, as CirclePixels takes it; the timed call converts it to float.
    int radius;
    const char* label;
};
constexpr CircleCase circleCases[] = {
    {ScreenMode::Scene, {320, 240}, 10, "small, inside, as the angler's head"},
    {ScreenMode::Scene, {320, 240}, 200, "large, inside"},
    {ScreenMode::Scene, {600, 240}, 200, "large, clipped on one side"},
    {ScreenMode::Scene, {0, 0}, 300, "large, a quarter on the screen"},
    {ScreenMode::Title, {160, 100}, 90, "tunnel ring, inside"},
    {ScreenMode::Title, {160, 100}, 180, "tunnel ring, crossing every edge"},
};

void BM_DrawCircle(benchmark::State& state) {
    const CircleCase& circle = circleCases[state.range(0)];
    BenchScreen screen(circle.mode);
    const std::int64_t pixels = CirclePixels(screen.console.display, circle.centre, circle.radius);
    for (auto _ : state) {
        DrawCircle(screen.console, circle.centre, static_cast<float>(circle.radius), 7);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * pixels);
    state.counters["pixels"] = static_cast<double>(pixels);
    state.SetLabel(circle.label);
}
// Has to match circleCases in the same way: six entries, 0 to 5.
BENCHMARK(BM_DrawCircle)->DenseRange(0, 5)->Apply(bench::FixedIterations);

}  // namespace
}  // namespace pelvorin
