#include "platform/window/picture.hpp"

#include <algorithm>
#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <immintrin.h>
#define PELVORIN_BYTE_SHUFFLES 1
#else
#define PELVORIN_BYTE_SHUFFLES 0
#endif

namespace pelvorin {

PictureLayout LayoutPicture(int outputWidth, int outputHeight, int frameWidth, int frameHeight,
                            PictureStyle style) {
    PictureLayout layout;
    if (outputWidth <= 0 || outputHeight <= 0 || frameWidth <= 0 || frameHeight <= 0) return layout;
    PictureRect& picture = layout.picture;
    if (const int whole = std::min(outputWidth / 640, outputHeight / 480); style.wholeSizes && whole >= 1) {
        picture.width = 640 * whole;
        picture.height = 480 * whole;
    } else if (outputWidth * 3 <= outputHeight * 4) {
        picture.width = outputWidth;
        picture.height = outputWidth * 3 / 4;
    } else {
        picture.height = outputHeight;
        picture.width = outputHeight * 4 / 3;
    }
    picture.x = (outputWidth - picture.width) / 2;
    picture.y = (outputHeight - picture.height) / 2;
    switch (style.filter) {
        case PictureFilter::Nearest:
            layout.prescaleWidth = picture.width;
            layout.prescaleHeight = picture.height;
            break;
        case PictureFilter::Smooth:
            layout.prescaleWidth = frameWidth;
            layout.prescaleHeight = frameHeight;
            break;
        case PictureFilter::Sharp:
            // The whole multiple at or above the picture, and linearly down from there.
            layout.prescaleWidth = frameWidth * std::max(1, (picture.width + frameWidth - 1) / frameWidth);
            layout.prescaleHeight =
                frameHeight * std::max(1, (picture.height + frameHeight - 1) / frameHeight);
            break;
    }
    layout.smooth = layout.prescaleWidth != picture.width || layout.prescaleHeight != picture.height;
    return layout;
}

std::vector<ScaleStep> ScaleSteps(int frameLength, int prescaled, int pictureLength) {
    std::vector<ScaleStep> steps(std::max(0, pictureLength));
    if (frameLength <= 0 || prescaled <= 0) return steps;
    // The frame pixel under the centre of prescaled pixel `p`: at a whole multiple, p / multiple.
    const auto frameAt = [&](int p) {
        return static_cast<int>((std::int64_t{2} * p + 1) * frameLength / (std::int64_t{2} * prescaled));
    };
    for (int i = 0; i < pictureLength; ++i) {
        // The centre of screen pixel i in prescaled pixels, less half a pixel, in 256ths.
        const std::int64_t position =
            (std::int64_t{2} * i + 1) * prescaled * 256 / (std::int64_t{2} * pictureLength) - 128;
        const int near =
            position < 0 ? 0 : static_cast<int>(std::min<std::int64_t>(position >> 8, prescaled - 1));
        const int far = std::min(near + 1, prescaled - 1);
        ScaleStep& step = steps[i];
        step.first = frameAt(near);
        step.second = frameAt(far);
        step.weight = position < 0 || step.first == step.second ? 0 : static_cast<int>(position & 255);
        if (step.weight == 0) step.second = step.first;
    }
    return steps;
}

namespace {

std::uint32_t Blend(std::uint32_t a, std::uint32_t b, int weight) {
    const std::uint32_t keep = 256 - weight, take = weight;
    const std::uint32_t redBlue = ((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * take) >> 8 & 0xFF00FFu;
    const std::uint32_t green = ((a & 0xFF00u) * keep + (b & 0xFF00u) * take) >> 8 & 0xFF00u;
    return redBlue | green;
}

}  // namespace

void ScalePicture(const std::uint32_t* frame, int frameWidth, int frameHeight, const PictureLayout& layout,
                  std::uint32_t* out, int pitch) {
    const int width = layout.picture.width, height = layout.picture.height;
    const std::vector<ScaleStep> columns = ScaleSteps(frameWidth, layout.prescaleWidth, width);
    const std::vector<ScaleStep> rows = ScaleSteps(frameHeight, layout.prescaleHeight, height);
    std::vector<int> firstColumn(width);
    bool columnsBlend = false;
    for (int x = 0; x < width; ++x) {
        firstColumn[x] = columns[x].first;
        columnsBlend |= columns[x].weight != 0;
    }
    // A frame row is stretched once, into the slot of its parity: a blend takes two neighbours.
    std::vector<std::uint32_t> lines[2] = {std::vector<std::uint32_t>(width),
                                           std::vector<std::uint32_t>(width)};
    int lineRow[2] = {-1, -1};
    auto line = [&](int row) -> const std::uint32_t* {
        std::uint32_t* slot = lines[row & 1].data();
        if (lineRow[row & 1] == row) return slot;
        lineRow[row & 1] = row;
        const std::uint32_t* in = frame + static_cast<std::size_t>(row) * frameWidth;
        if (!columnsBlend) {
            for (int x = 0; x < width; ++x) slot[x] = in[firstColumn[x]];
            return slot;
        }
        for (int x = 0; x < width; ++x) {
            const ScaleStep& step = columns[x];
            slot[x] = step.weight ? Blend(in[step.first], in[step.second], step.weight) : in[step.first];
        }
        return slot;
    };
    for (int y = 0; y < height; ++y, out += pitch) {
        const ScaleStep& step = rows[y];
        const std::uint32_t* first = line(step.first);
        if (!step.weight) {
            std::memcpy(out, first, sizeof(std::uint32_t) * width);
            continue;
        }
        const std::uint32_t* second = line(step.second);
        const std::uint32_t keep = 256 - step.weight, take = step.weight;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t a = first[x], b = second[x];
            out[x] = (((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * take) >> 8 & 0xFF00FFu) |
                     (((a & 0xFF00u) * keep + (b & 0xFF00u) * take) >> 8 & 0xFF00u);
        }
    }
}

WindowSize OpeningSize(int areaWidth, int areaHeight) {
    if (const int scale = std::min(areaWidth / 640, areaHeight / 480); scale >= 1)
        return {640 * scale, 480 * scale};
    // Whole groups of 4 x 3 pixels, so the size is 4:3 exactly.
    const int groups = std::min(areaWidth / 4, areaHeight / 3);
    if (groups * 4 < smallestWindow.width) return smallestWindow;
    return {groups * 4, groups * 3};
}

WindowSize FittedSize(WindowSize wanted, int areaWidth, int areaHeight) {
    if (wanted.width >= smallestWindow.width && wanted.height >= smallestWindow.height &&
        wanted.width <= areaWidth && wanted.height <= areaHeight)
        return wanted;
    return OpeningSize(areaWidth, areaHeight);
}

namespace {

// Each 6-bit level as Level8 shows it, looked up: the table is made again for every frame shown.
constexpr std::array<std::uint8_t, 64> levels8 = [] {
    std::array<std::uint8_t, 64> levels{};
    for (std::uint8_t level = 0; level < 64; ++level) levels[level] = Level8(level);
    return levels;
}();

}  // namespace

XrgbTable XrgbOf(const Palette& palette) {
    XrgbTable table{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const Rgb6& entry = palette[i];
        table[i] = std::uint32_t{levels8[entry.red & 63u]} << 16 |
                   std::uint32_t{levels8[entry.green & 63u]} << 8 | levels8[entry.blue & 63u];
    }
    return table;
}

// Without a graphics card (a window under Xvfb, a remote desktop) every changed frame is
// converted here before it is scaled, so the conversion has to cost little more than copying
// its result. The screens use few colours: a scene draws nothing above colour 15 and the intro
// nothing above 31. So for each byte of XRGB the entries of 16 consecutive indices make a
// 16-byte table, and one byte shuffle looks a whole register of pixels up in it. A span of up
// to 64 pixels is first ORed together to see how many such groups of 16 it needs; a span
// reaching index 64 goes through the table one pixel at a time. The intro is drawn in its grey
// ramp: where all the colours of the groups a span needs are greys, one lookup serves all three
// channels.

namespace {

void ConvertRowByLookup(const std::uint8_t* in, int width, const XrgbTable& table, std::uint32_t* out) {
    for (int x = 0; x < width; ++x) out[x] = table[in[x]];
}

void ConvertByLookup(const Frame& frame, const XrgbTable& table, std::uint32_t* out, int pitch) {
    const std::uint8_t* in = frame.pixels;
    for (int y = 0; y < frame.height; ++y, out += pitch, in += frame.width)
        ConvertRowByLookup(in, frame.width, table, out);
}

#if PELVORIN_BYTE_SHUFFLES

constexpr int shuffleGroups = 4;  // indices 0 to 63
constexpr int spanChunks = 4;     // 16 pixels each

// channel[c][g][i]: byte c of XRGB (blue, green, red) for index 16 g + i.
struct alignas(16) ChannelGroups {
    std::uint8_t channel[3][shuffleGroups][16];
    int greyGroups = 0;  // how many groups from the first hold nothing but greys
};

ChannelGroups ChannelGroupsOf(const XrgbTable& table) {
    ChannelGroups groups;
    for (int index = 0; index < 16 * shuffleGroups; ++index)
        for (int c = 0; c < 3; ++c)
            groups.channel[c][index / 16][index % 16] = static_cast<std::uint8_t>(table[index] >> (8 * c));
    auto allGrey = [&](int g) {
        const auto& blue = groups.channel[0][g];
        return std::equal(blue, blue + 16, groups.channel[1][g]) &&
               std::equal(blue, blue + 16, groups.channel[2][g]);
    };
    while (groups.greyGroups < shuffleGroups && allGrey(groups.greyGroups)) ++groups.greyGroups;
    return groups;
}

// The code below is compiled once per instruction set (SSSE3, and AVX for its three-operand
// forms, which spare the register copies the two-operand shuffles need); it is always inlined
// into the function of each. AVX2's 32-byte registers were measured no faster on a processor
// that executes them as two halves, and are not used.
#define PELVORIN_SHUFFLE_CODE [[gnu::always_inline, gnu::target("ssse3")]] inline

// One channel of 16 pixels, indices below 16 * groups. A shuffle gives 0 for a selector with
// its top bit set: group g's own indices are moved to 0x70 to 0x7F, all others (saturating) to
// 0x80 or above, and the groups are ORed together.
template <int groups>
PELVORIN_SHUFFLE_CODE __m128i LookUp(const std::uint8_t (&channel)[shuffleGroups][16], __m128i indices) {
    const auto* table = reinterpret_cast<const __m128i*>(channel);
    if constexpr (groups == 1) return _mm_shuffle_epi8(_mm_load_si128(table), indices);
    __m128i bytes = _mm_setzero_si128();
#pragma GCC unroll 4
    for (int g = 0; g < groups; ++g) {
        const __m128i selector = _mm_adds_epu8(
            _mm_sub_epi8(indices, _mm_set1_epi8(static_cast<char>(16 * g))), _mm_set1_epi8(0x70));
        bytes = _mm_or_si128(bytes, _mm_shuffle_epi8(_mm_load_si128(table + g), selector));
    }
    return bytes;
}

// Sixteen pixels. The lookups and the interleaving of three channels into pixels would all
// queue for the same shuffle units, so bytes are paired into words by masks and multiplications
// instead, and only the last step, words into pixels, is a shuffle. For that the pixels are
// first dealt out: 0 to 7 to the even bytes, 8 to 15 to the odd ones.
template <int groups, bool grey>
PELVORIN_SHUFFLE_CODE void Convert16(const std::uint8_t* in, const ChannelGroups& tables,
                                     std::uint32_t* out) {
    const __m128i dealt = _mm_setr_epi8(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
    const __m128i indices = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), dealt);
    const __m128i blue = LookUp<groups>(tables.channel[0], indices);
    const __m128i green = grey ? blue : LookUp<groups>(tables.channel[1], indices);
    const __m128i red = grey ? blue : LookUp<groups>(tables.channel[2], indices);
    const __m128i lowBytes = _mm_set1_epi16(0x00FF);
    const __m128i down8 = _mm_set1_epi16(256);  // the high half of x * 256 is x >> 8
    const __m128i blueGreen0to7 = _mm_or_si128(_mm_and_si128(blue, lowBytes), _mm_slli_epi16(green, 8));
    const __m128i blueGreen8to15 =
        _mm_or_si128(_mm_mulhi_epu16(blue, down8), _mm_andnot_si128(lowBytes, green));
    const __m128i red0to7 = _mm_and_si128(red, lowBytes), red8to15 = _mm_mulhi_epu16(red, down8);
    __m128i* pixels = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(pixels + 0, _mm_unpacklo_epi16(blueGreen0to7, red0to7));
    _mm_storeu_si128(pixels + 1, _mm_unpackhi_epi16(blueGreen0to7, red0to7));
    _mm_storeu_si128(pixels + 2, _mm_unpacklo_epi16(blueGreen8to15, red8to15));
    _mm_storeu_si128(pixels + 3, _mm_unpackhi_epi16(blueGreen8to15, red8to15));
}

// The groups a span whose indices OR to `bits` needs: 1, 2 or 4, or 0 with an index above 63.
// A saturating add sets a byte's top bit exactly where the byte is at least 16, 32 or 64.
PELVORIN_SHUFFLE_CODE int GroupsFor(__m128i bits) {
    if (!_mm_movemask_epi8(_mm_adds_epu8(bits, _mm_set1_epi8(0x70)))) return 1;
    if (!_mm_movemask_epi8(_mm_adds_epu8(bits, _mm_set1_epi8(0x60)))) return 2;
    if (!_mm_movemask_epi8(_mm_adds_epu8(bits, _mm_set1_epi8(0x40)))) return 4;
    return 0;
}

template <bool grey>
PELVORIN_SHUFFLE_CODE void ConvertChunks(int groups, const std::uint8_t* in, int chunks,
                                         const ChannelGroups& tables, const XrgbTable& table,
                                         std::uint32_t* out) {
    switch (groups) {
        case 1:
            for (int c = 0; c < chunks; ++c) Convert16<1, grey>(in + 16 * c, tables, out + 16 * c);
            return;
        case 2:
            for (int c = 0; c < chunks; ++c) Convert16<2, grey>(in + 16 * c, tables, out + 16 * c);
            return;
        case 4:
            for (int c = 0; c < chunks; ++c) Convert16<4, grey>(in + 16 * c, tables, out + 16 * c);
            return;
        default:  // an index above 63
            ConvertRowByLookup(in, 16 * chunks, table, out);
    }
}

// A span of `chunks` times 16 pixels, looked up in as few groups as its indices need.
PELVORIN_SHUFFLE_CODE void ConvertSpan(const std::uint8_t* in, int chunks, const ChannelGroups& tables,
                                       const XrgbTable& table, std::uint32_t* out) {
    __m128i bits = _mm_setzero_si128();
    for (int c = 0; c < chunks; ++c)
        bits = _mm_or_si128(bits, _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * c)));
    const int groups = GroupsFor(bits);
    if (groups <= tables.greyGroups)
        ConvertChunks<true>(groups, in, chunks, tables, table, out);
    else
        ConvertChunks<false>(groups, in, chunks, tables, table, out);
}

PELVORIN_SHUFFLE_CODE void ConvertByShuffles(const Frame& frame, const XrgbTable& table, std::uint32_t* out,
                                             int pitch) {
    const ChannelGroups tables = ChannelGroupsOf(table);
    const std::uint8_t* in = frame.pixels;
    const int width = frame.width;
    for (int y = 0; y < frame.height; ++y, out += pitch, in += width) {
        int x = 0;
        for (; x + 16 * spanChunks <= width; x += 16 * spanChunks)
            ConvertSpan(in + x, spanChunks, tables, table, out + x);
        // The rest of the row: its whole chunks as one shorter span, then pixel by pixel.
        const int chunks = (width - x) / 16;
        if (chunks > 0) ConvertSpan(in + x, chunks, tables, table, out + x);
        x += 16 * chunks;
        ConvertRowByLookup(in + x, width - x, table, out + x);
    }
}

#undef PELVORIN_SHUFFLE_CODE

[[gnu::target("ssse3")]] void ConvertBySsse3(const Frame& frame, const XrgbTable& table, std::uint32_t* out,
                                             int pitch) {
    ConvertByShuffles(frame, table, out, pitch);
}

[[gnu::target("avx")]] void ConvertByAvx(const Frame& frame, const XrgbTable& table, std::uint32_t* out,
                                         int pitch) {
    ConvertByShuffles(frame, table, out, pitch);
}

#endif

}  // namespace

bool CanConvertBy(ConversionPath path) {
    switch (path) {
        case ConversionPath::Lookup:
            return true;
#if PELVORIN_BYTE_SHUFFLES
        case ConversionPath::Ssse3:
            return __builtin_cpu_supports("ssse3");
        case ConversionPath::Avx:
            return __builtin_cpu_supports("avx");
#endif
        default:
            return false;
    }
}

void ConvertFrame(const Frame& frame, const XrgbTable& table, std::uint32_t* out, int pitch,
                  ConversionPath path) {
    switch (path) {
#if PELVORIN_BYTE_SHUFFLES
        case ConversionPath::Ssse3:
            return ConvertBySsse3(frame, table, out, pitch);
        case ConversionPath::Avx:
            return ConvertByAvx(frame, table, out, pitch);
#endif
        default:
            return ConvertByLookup(frame, table, out, pitch);
    }
}

void ConvertFrame(const Frame& frame, const XrgbTable& table, std::uint32_t* out, int pitch) {
    static const ConversionPath fastest = [] {
        for (const ConversionPath path : {ConversionPath::Avx, ConversionPath::Ssse3})
            if (CanConvertBy(path)) return path;
        return ConversionPath::Lookup;
    }();
    ConvertFrame(frame, table, out, pitch, fastest);
}

}  // namespace pelvorin
