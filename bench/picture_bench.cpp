// What the window does with every changed frame: the indexed pixels through the palette into
// 32-bit XRGB, beside a memcpy of the converted size, for both modes' frames. The frames hold
// real pictures: the turn's scene and an intro frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_support.hpp"
#include "game/game.hpp"
#include "intro/intro.hpp"
#include "platform/headless/headless_host.hpp"
#include "platform/window/picture.hpp"
#include "screen/console.hpp"
#include "screen/display.hpp"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace pelvorin {
namespace {

using bench::FixedIterations;

// A mode's screen as the game leaves it: the turn's scene, or the intro a while in.
struct PictureSource {
    explicit PictureSource(ScreenMode mode) {
        SetScreenMode(console, mode);
        if (mode == ScreenMode::Scene) {
            Game game(console);
            game.RedrawScene();
        } else {
            Tunnel tunnel;
            Tunnel::WriteGreyRamp(console);
            for (int i = 0; i < 100; ++i) tunnel.DrawFrame(console);
        }
    }
    Frame View() const { return console.display.View(); }

    HeadlessHost host;
    Console console{host};
};

ScreenMode ModeOf(const benchmark::State& state) {
    return state.range(0) == 640 ? ScreenMode::Scene : ScreenMode::Title;
}

using XrgbLookup = std::array<std::uint32_t, 256>;

XrgbLookup LookupOf(const Palette& palette) {
    XrgbLookup lookup{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const Rgb6& c = palette[i];
        lookup[i] = std::uint32_t{Level8(c.red & 63u)} << 16 | std::uint32_t{Level8(c.green & 63u)} << 8 |
                    Level8(c.blue & 63u);
    }
    return lookup;
}

// Candidate conversions the window's was measured against before it took byte shuffles itself.
// Eight indices are read at once and two pixels stored at once: the loop is bound by stores,
// one a cycle on many machines.
void ConvertByPairs(const Frame& frame, const XrgbLookup& lookup, std::uint32_t* out) {
    const std::uint8_t* in = frame.pixels;
    const std::size_t count = static_cast<std::size_t>(frame.width) * frame.height;
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t indices;
        std::memcpy(&indices, in + i, sizeof indices);
        for (int pair = 0; pair < 4; ++pair, indices >>= 16) {
            const std::uint64_t two = lookup[indices & 0xFF] | std::uint64_t{lookup[indices >> 8 & 0xFF]}
                                                                   << 32;
            std::memcpy(out + i + 2 * pair, &two, sizeof two);
        }
    }
    for (; i < count; ++i) out[i] = lookup[in[i]];
}

#if defined(__x86_64__) && defined(__GNUC__)
// Few colours: each byte of XRGB, for the 16 indices that share their high half, is a 16-entry
// table that one byte shuffle looks up for 16 pixels at once. A frame is looked up group by
// group of 16 indices up to its highest index: one group in scene mode, which draws nothing
// above colour 15, two for the intro's rings and credits, which use indices 0 to 22; a title
// frame is scanned for its highest index first.
using ChannelTables = std::uint8_t[16][3][16];

// One or two groups, known while compiling, keep every table in a register.
template <int knownGroups>
__attribute__((target("ssse3"))) void LookUpColourGroups(const Frame& frame, const ChannelTables& channel,
                                                         const XrgbLookup& lookup, std::uint32_t* out,
                                                         int groups) {
    if constexpr (knownGroups > 0) groups = knownGroups;
    const std::size_t count = static_cast<std::size_t>(frame.width) * frame.height;
    const __m128i low = _mm_set1_epi8(0x0F);
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i indices = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frame.pixels + i));
        const __m128i within = _mm_and_si128(indices, low);
        const __m128i group = _mm_and_si128(_mm_srli_epi16(indices, 4), low);
        __m128i b = zero, g = zero, r = zero;
        for (int k = 0; k < groups; ++k) {
            const __m128i in = _mm_cmpeq_epi8(group, _mm_set1_epi8(static_cast<char>(k)));
            const auto* table = reinterpret_cast<const __m128i*>(channel[k]);
            b = _mm_or_si128(b, _mm_and_si128(in, _mm_shuffle_epi8(_mm_load_si128(table + 0), within)));
            g = _mm_or_si128(g, _mm_and_si128(in, _mm_shuffle_epi8(_mm_load_si128(table + 1), within)));
            r = _mm_or_si128(r, _mm_and_si128(in, _mm_shuffle_epi8(_mm_load_si128(table + 2), within)));
        }
        const __m128i bg0 = _mm_unpacklo_epi8(b, g), bg1 = _mm_unpackhi_epi8(b, g);
        const __m128i r0 = _mm_unpacklo_epi8(r, zero), r1 = _mm_unpackhi_epi8(r, zero);
        __m128i* o = reinterpret_cast<__m128i*>(out + i);
        _mm_storeu_si128(o + 0, _mm_unpacklo_epi16(bg0, r0));
        _mm_storeu_si128(o + 1, _mm_unpackhi_epi16(bg0, r0));
        _mm_storeu_si128(o + 2, _mm_unpacklo_epi16(bg1, r1));
        _mm_storeu_si128(o + 3, _mm_unpackhi_epi16(bg1, r1));
    }
    for (; i < count; ++i) out[i] = lookup[frame.pixels[i]];
}

__attribute__((target("ssse3"))) void ConvertByColourGroups(const Frame& frame, const XrgbLookup& lookup,
                                                            std::uint32_t* out) {
    int top = 15;
    if (frame.mode != ScreenMode::Scene) {
        const std::size_t count = static_cast<std::size_t>(frame.width) * frame.height;
        std::size_t i = 0;
        __m128i highest = _mm_setzero_si128();
        for (; i + 16 <= count; i += 16)
            highest =
                _mm_max_epu8(highest, _mm_loadu_si128(reinterpret_cast<const __m128i*>(frame.pixels + i)));
        alignas(16) std::uint8_t lanes[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), highest);
        top = 0;
        for (; i < count; ++i) top = std::max<int>(top, frame.pixels[i]);
        for (const std::uint8_t lane : lanes) top = std::max<int>(top, lane);
    }
    const int groups = top / 16 + 1;

    alignas(16) ChannelTables channel;
    for (int index = 0; index < 16 * groups; ++index)
        for (int c = 0; c < 3; ++c)
            channel[index / 16][c][index % 16] = static_cast<std::uint8_t>(lookup[index] >> (8 * c));
    if (groups == 1) return LookUpColourGroups<1>(frame, channel, lookup, out, groups);
    if (groups == 2) return LookUpColourGroups<2>(frame, channel, lookup, out, groups);
    LookUpColourGroups<0>(frame, channel, lookup, out, groups);
}
#endif

enum class Conversion { Window, Pairs, ColourGroups };

// Each conversion is checked against the plain lookup once before it is timed.
template <Conversion conversion>
void BM_Convert(benchmark::State& state) {
    const PictureSource source(ModeOf(state));
    const Frame frame = source.View();
    const std::size_t count = static_cast<std::size_t>(frame.width) * frame.height;
    std::vector<std::uint32_t> out(count), expected(count);
    const XrgbLookup reference = LookupOf(*frame.palette);
    for (std::size_t i = 0; i < count; ++i) expected[i] = reference[frame.pixels[i]];

    auto convert = [&] {
        if constexpr (conversion == Conversion::Window) {
            ConvertFrame(frame, XrgbOf(*frame.palette), out.data(), frame.width);
            return true;
        } else if constexpr (conversion == Conversion::Pairs) {
            ConvertByPairs(frame, LookupOf(*frame.palette), out.data());
            return true;
        } else {
#if defined(__x86_64__) && defined(__GNUC__)
            if (!__builtin_cpu_supports("ssse3")) return false;
            ConvertByColourGroups(frame, LookupOf(*frame.palette), out.data());
            return true;
#else
            return false;
#endif
        }
    };
    if (!convert()) {
        state.SkipWithError("not available for this frame or machine");
        return;
    }
    if (out != expected) {
        state.SkipWithError("converts to other colours than the palette gives");
        return;
    }
    for (auto _ : state) {
        convert();
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
    state.counters["pixels"] = static_cast<double>(count);
}
BENCHMARK(BM_Convert<Conversion::Window>)
    ->Name("BM_ConvertFrame")
    ->Arg(640)
    ->Arg(320)
    ->Apply(FixedIterations);
BENCHMARK(BM_Convert<Conversion::Pairs>)
    ->Name("BM_ConvertFrameByPairs")
    ->Arg(640)
    ->Arg(320)
    ->Apply(FixedIterations);
BENCHMARK(BM_Convert<Conversion::ColourGroups>)
    ->Name("BM_ConvertFrameByColourGroups")
    ->Arg(640)
    ->Arg(320)
    ->Apply(FixedIterations);

// Each way the window's conversion can go, for a processor with less than this one: the second
// argument is a ConversionPath.
void BM_ConvertFrameBy(benchmark::State& state) {
    const auto path = static_cast<ConversionPath>(state.range(1));
    if (!CanConvertBy(path)) {
        state.SkipWithError("not on this processor");
        return;
    }
    const PictureSource source(ModeOf(state));
    const Frame frame = source.View();
    std::vector<std::uint32_t> out(static_cast<std::size_t>(frame.width) * frame.height);
    for (auto _ : state) {
        ConvertFrame(frame, XrgbOf(*frame.palette), out.data(), frame.width, path);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    const char* const names[] = {"lookup", "SSSE3", "AVX"};
    state.SetLabel(names[state.range(1)]);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(out.size()));
    state.counters["pixels"] = static_cast<double>(out.size());
}
BENCHMARK(BM_ConvertFrameBy)
    ->ArgsProduct({{640, 320},
                   {static_cast<int>(ConversionPath::Lookup), static_cast<int>(ConversionPath::Ssse3),
                    static_cast<int>(ConversionPath::Avx)}})
    ->Apply(FixedIterations);

// The floor: copying a frame that is already XRGB.
void BM_CopyXrgbFrame(benchmark::State& state) {
    const std::size_t count = state.range(0) == 640 ? 640 * 480 : 320 * 200;
    std::vector<std::uint32_t> in(count, 0x00336699u), out(count);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), count * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
    state.counters["pixels"] = static_cast<double>(count);
}
BENCHMARK(BM_CopyXrgbFrame)->Arg(640)->Arg(320)->Apply(FixedIterations);

}  // namespace
}  // namespace pelvorin
