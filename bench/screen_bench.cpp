// The screen's hot paths: clearing, lines, circles, and turning the indexed screen into the
// 32-bit picture a window shows. Items are pixels written.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/headless/headless_host.hpp"
#include "screen/console.hpp"
#include "screen/display.hpp"
#include "screen/draw.hpp"
#include "screen/raster.hpp"

namespace pelvorin {
namespace {

struct BenchScreen {
    explicit BenchScreen(ScreenMode mode) { SetScreenMode(console, mode); }
    HeadlessHost host;
    Console console{host};
};

ClipRect ScreenClip(const Display& display) {
    return {0, 0, display.width - 1, display.height - 1};
}

std::int64_t LinePixels(const Display& display, Point a, Point b) {
    std::int64_t count = 0;
    if (ClipLine(a, b, ScreenClip(display))) TraceLine(a, b, [&](int, int) { ++count; });
    return count;
}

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
        benchmark::DoNotOptimize(screen.console.display.pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() *
                            static_cast<std::int64_t>(screen.console.display.pixels.size()));
}
BENCHMARK(BM_ClearScreen);

struct LineCase {
    Point from, to;
};
// The scene's strokes are short; the fishing line runs long and may leave the screen.
constexpr LineCase lineCases[] = {
    {{300, 200}, {310, 203}},     // 0 short
    {{0, 0}, {639, 479}},         // 1 long diagonal
    {{20, 300}, {620, 300}},      // 2 long horizontal run
    {{320, 10}, {330, 470}},      // 3 long steep
    {{-400, -300}, {1040, 780}},  // 4 clipped at both ends
    {{200, 200}, {423, 480}},     // 5 clipped at one end, as the shore
    {{-50, 600}, {700, 500}},     // 6 wholly off the screen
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
}
BENCHMARK(BM_DrawLine)->DenseRange(0, 6);

struct CircleCase {
    ScreenMode mode;
    Point centre;
    int radius;
};
constexpr CircleCase circleCases[] = {
    {ScreenMode::Scene, {320, 240}, 10},   // 0 inside, small as the angler's head
    {ScreenMode::Scene, {320, 240}, 200},  // 1 inside, large
    {ScreenMode::Scene, {600, 240}, 200},  // 2 clipped on one side
    {ScreenMode::Scene, {0, 0}, 300},      // 3 clipped, a quarter on screen
    {ScreenMode::Title, {160, 100}, 90},   // 4 a tunnel ring inside
    {ScreenMode::Title, {160, 100}, 180},  // 5 a tunnel ring crossing every edge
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
}
BENCHMARK(BM_DrawCircle)->DenseRange(0, 5);

// What a window does with every changed frame: indexed pixels through the palette to XRGB.
void BM_PaletteToXrgb(benchmark::State& state) {
    BenchScreen screen(ScreenMode::Title);
    const Display& display = screen.console.display;
    std::vector<std::uint8_t> indexed(640 * 480);
    for (std::size_t i = 0; i < indexed.size(); ++i) indexed[i] = static_cast<std::uint8_t>(i * 7 + i / 640);
    std::vector<std::uint32_t> out(indexed.size());
    for (auto _ : state) {
        std::array<std::uint32_t, 256> lookup;
        for (int i = 0; i < 256; ++i) {
            const Rgb6& c = display.palette[i];
            lookup[i] =
                std::uint32_t{Level8(c.red)} << 16 | std::uint32_t{Level8(c.green)} << 8 | Level8(c.blue);
        }
        const std::uint8_t* in = indexed.data();
        std::uint32_t* o = out.data();
        for (std::size_t i = 0, n = indexed.size(); i < n; ++i) o[i] = lookup[in[i]];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(indexed.size()));
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(out.size() * sizeof(std::uint32_t)));
}
BENCHMARK(BM_PaletteToXrgb);

// The floor for the conversion: copying an already converted frame of the same size.
void BM_CopyXrgbFrame(benchmark::State& state) {
    std::vector<std::uint32_t> in(640 * 480, 0x00336699u), out(in.size());
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), out.size() * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(out.size()));
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(out.size() * sizeof(std::uint32_t)));
}
BENCHMARK(BM_CopyXrgbFrame);

}  // namespace
}  // namespace pelvorin
