// What the benchmarks share: a fixed iteration count for instruction counting, and the floor a
// drawing step is measured against, the pixels it writes stored as a plain list.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace pelvorin::bench {

// With PELVORIN_BENCH_ITERATIONS=N every benchmark runs exactly N iterations, so that an
// instruction count under callgrind (tools/callgrind-intro) is the same on every run.
inline void FixedIterations(benchmark::internal::Benchmark* benchmark) {
    if (const char* text = std::getenv("PELVORIN_BENCH_ITERATIONS")) {
        const long long iterations = std::atoll(text);
        if (iterations > 0) benchmark->Iterations(iterations);
    }
}

// One pixel write: the offset into the screen above 8 bits, the colour below (a 640 x 480
// screen needs 19 bits of offset).
using PixelWrite = std::uint32_t;

// The pixels `step` writes and the colour each ends with. The step runs twice, over the screen
// filled with two different values: a pixel it writes ends the same in both runs, any other
// keeps the fill. The step has to write the same pixels both times, whatever the screen holds.
template <class Step>
std::vector<PixelWrite> RecordWrites(std::vector<std::uint8_t>& pixels, Step&& step) {
    std::fill(pixels.begin(), pixels.end(), std::uint8_t{0x55});
    step();
    const std::vector<std::uint8_t> first = pixels;
    std::fill(pixels.begin(), pixels.end(), std::uint8_t{0xAA});
    step();
    std::vector<PixelWrite> writes;
    for (std::size_t offset = 0; offset < pixels.size(); ++offset)
        if (pixels[offset] == first[offset])
            writes.push_back(static_cast<PixelWrite>(offset << 8 | pixels[offset]));
    return writes;
}

inline void ReplayWrites(std::uint8_t* pixels, const std::vector<PixelWrite>& writes) {
    for (const PixelWrite write : writes) pixels[write >> 8] = static_cast<std::uint8_t>(write);
}

}  // namespace pelvorin::bench
