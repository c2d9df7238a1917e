#include "screen/draw.hpp"

#include <cmath>
#include <cstring>

#include "runtime/errors.hpp"
#include "runtime/numeric.hpp"
#include "screen/console.hpp"
#include "screen/raster.hpp"

namespace pelvorin {

void DrawLineOn(const Canvas& canvas, Point a, Point b, std::uint8_t colour) {
    if (!ClipLine(a, b, canvas.clip)) return;
    if (a.y == b.y) {
        const int left = a.x < b.x ? a.x : b.x;
        const int length = (a.x < b.x ? b.x - a.x : a.x - b.x) + 1;
        std::memset(canvas.pixels + a.y * canvas.stride + left, colour, static_cast<std::size_t>(length));
        return;
    }
    TraceLine(a, b, [&](int x, int y) { canvas.pixels[y * canvas.stride + x] = colour; });
}

namespace {

// A clipped circle's octant walk is kept for radii up to this (some 13 kB of stack); the game's
// largest is 208. Larger ones test every point.
constexpr int keptRadius = 1024;
constexpr int keptSteps = keptRadius * 3 / 4;
constexpr int keptHeights = keptRadius / 3;
// The offsets kept are 32-bit, so canvases with rows as wide as this at most.
constexpr std::ptrdiff_t keptStride = (std::int64_t{1} << 30) / (keptRadius + 1);

// The largest offset v >= 0 that the aspect scales to t or less; -1 when there is none.
constexpr std::int64_t LargestScaledTo(std::int64_t t, int aspectNumerator) {
    return t < 0 ? -1 : (256 * t + 127) / aspectNumerator;
}

struct StepSpan {
    std::int64_t first = 0, last = 0;  // the steps first..last-1
};

StepSpan Both(StepSpan a, StepSpan b) {
    return {a.first > b.first ? a.first : b.first, a.last < b.last ? a.last : b.last};
}

}  // namespace

void DrawCircleOn(const Canvas& canvas, std::int64_t cx, std::int64_t cy, int r, int aspectNumerator,
                  std::uint8_t colour) {
    const ClipRect& clip = canvas.clip;
    const std::ptrdiff_t stride = canvas.stride;
    const int reach = AspectOffset(r, aspectNumerator);
    if (cx - r >= clip.left && cx + r <= clip.right && cy - reach >= clip.top && cy + reach <= clip.bottom) {
        std::uint8_t* centre = canvas.pixels + cy * stride + cx;
        TraceCircle(r, aspectNumerator, [&](int dx, int dy) { centre[dy * stride + dx] = colour; });
        return;
    }
    if (cx + r < clip.left || cx - r > clip.right || cy + reach < clip.top || cy - reach > clip.bottom)
        return;
    if (r > keptRadius || aspectNumerator <= 0 || stride > keptStride || stride < -keptStride) {
        TraceCircle(r, aspectNumerator, [&](int dx, int dy) {
            const std::int64_t x = cx + dx, y = cy + dy;
            if (x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom)
                canvas.pixels[y * stride + x] = colour;
        });
        return;
    }

    // Step i of the walk has x = i; along it x and its scaled offset grow while y and its scaled
    // offset shrink. So each of the eight mirror images of the octant lies inside the clip
    // rectangle along one span of steps, found from the borders without a test per point. For
    // the spans each step keeps its pixels' offsets from the centre: the four mirror images in
    // the rows of the scaled x (wide) and in those of the scaled y (tall) are these or their
    // negatives.
    std::int32_t wideSum[keptSteps], wideDifference[keptSteps];  // rows of scaled x, then + y and - y
    std::int32_t tallSum[keptSteps], tallDifference[keptSteps];  // rows of scaled y, then + x and - x
    std::int16_t lastStepAt[keptHeights];                        // by r - y
    int steps = 0, lowestY = r;
    const auto rows = static_cast<std::int32_t>(stride);
    WalkOctant(r, [&](int x, int y) {
        lastStepAt[r - y] = static_cast<std::int16_t>(steps);
        const std::int32_t wide = AspectOffset(x, aspectNumerator) * rows;
        const std::int32_t tall = AspectOffset(y, aspectNumerator) * rows;
        wideSum[steps] = wide + y, wideDifference[steps] = wide - y;
        tallSum[steps] = tall + x, tallDifference[steps] = tall - x;
        lowestY = y;
        ++steps;
    });
    // The steps whose y lies in lo..hi, and those whose x does.
    auto yWithin = [&](std::int64_t lo, std::int64_t hi) -> StepSpan {
        auto firstAtOrBelow = [&](std::int64_t y) -> std::int64_t {
            if (y >= r) return 0;
            if (y < lowestY) return steps;
            return lastStepAt[r - y - 1] + 1;
        };
        return {firstAtOrBelow(hi), firstAtOrBelow(lo - 1)};
    };
    auto xWithin = [&](std::int64_t lo, std::int64_t hi) -> StepSpan {
        return {lo < 0 ? 0 : lo, hi + 1 < steps ? hi + 1 : steps};
    };
    auto scaledWithin = [&](std::int64_t lo, std::int64_t hi) -> std::pair<std::int64_t, std::int64_t> {
        return {LargestScaledTo(lo - 1, aspectNumerator) + 1, LargestScaledTo(hi, aspectNumerator)};
    };
    auto fill = [&]<int sign>(std::uint8_t* centre, const std::int32_t* offsets, StepSpan span) {
#pragma GCC unroll 4
        for (std::int64_t i = span.first; i < span.last; ++i) centre[sign * offsets[i]] = colour;
    };

    std::uint8_t* const pixels = canvas.pixels;
    const std::ptrdiff_t centre = cy * stride + cx;
    auto mirror = [&]<int side, int updown>() {
        // The offsets from the centre that stay inside, across and along.
        const std::int64_t acrossLo = side > 0 ? clip.left - cx : cx - clip.right;
        const std::int64_t acrossHi = side > 0 ? clip.right - cx : cx - clip.left;
        const std::int64_t alongLo = updown > 0 ? clip.top - cy : cy - clip.bottom;
        const std::int64_t alongHi = updown > 0 ? clip.bottom - cy : cy - clip.top;
        const auto [scaledLo, scaledHi] = scaledWithin(alongLo, alongHi);
        // (cx + side * y, cy + updown * scaled x) and (cx + side * x, cy + updown * scaled y)
        const StepSpan wide = Both(yWithin(acrossLo, acrossHi), xWithin(scaledLo, scaledHi));
        const StepSpan tall = Both(xWithin(acrossLo, acrossHi), yWithin(scaledLo, scaledHi));
        fill.template operator()<updown>(pixels + centre, side == updown ? wideSum : wideDifference, wide);
        fill.template operator()<updown>(pixels + centre, side == updown ? tallSum : tallDifference, tall);
    };
    mirror.template operator()<1, 1>();
    mirror.template operator()<-1, 1>();
    mirror.template operator()<1, -1>();
    mirror.template operator()<-1, -1>();
}

namespace {

Canvas ScreenCanvas(Display& display) {
    return {display.pixels.data(), display.width, {0, 0, display.width - 1, display.height - 1}};
}

// Whether the screen is in a graphics mode; "Illegal function call" when it is not.
bool RequireGraphics(const Display& display, std::source_location where = std::source_location::current()) {
    if (!display.IsGraphics()) Raise(ErrorKind::IllegalFunctionCall, where);
    return display.IsGraphics();
}

// ToInt32 of a single-precision value. Below 2^23, adding and taking away 2^23 rounds it to a
// whole number, halves to even, without the slow extended rounding.
std::int32_t NearestInt32(float value, std::source_location where = std::source_location::current()) {
    if (std::fabs(value) < 0x1p23f)
        return static_cast<std::int32_t>(value >= 0 ? (value + 0x1p23f) - 0x1p23f
                                                    : (value - 0x1p23f) + 0x1p23f);
    return ToInt32(value, where);
}

// A colour given with the call: its low byte; scene mode has nothing above 15 to show.
std::uint8_t GivenColour(const Display& display, int colour) {
    const auto low = static_cast<std::uint8_t>(colour);
    return low > display.maxColour ? static_cast<std::uint8_t>(display.maxColour) : low;
}

}  // namespace

void DrawLine(Console& console, Point from, Point to, std::optional<int> colour) {
    if (!CheckBreak(console)) return;
    Display& display = console.display;
    if (!RequireGraphics(display)) return;
    const std::uint8_t drawing = colour ? GivenColour(display, *colour) : display.currentColour;
    DrawLineOn(ScreenCanvas(display), from, to, drawing);
    display.Touch();
}

namespace {

void DrawCircleAt(Console& console, std::int64_t cx, std::int64_t cy, float radius,
                  std::optional<int> colour) {
    Display& display = console.display;
    if (colour && *colour < -1) return Raise(ErrorKind::IllegalFunctionCall);
    // A radius with a minus sign is refused even when it rounds to 0.
    if (std::signbit(radius)) return Raise(ErrorKind::IllegalFunctionCall);
    const std::int32_t r = NearestInt32(radius);
    if (Stopping()) return;
    if (r >= 32768) return Raise(ErrorKind::Overflow);
    const std::uint8_t drawing =
        colour && *colour != -1 ? GivenColour(display, *colour) : display.currentColour;
    DrawCircleOn(ScreenCanvas(display), cx, cy, r, display.aspectNumerator, drawing);
    display.Touch();
}

}  // namespace

void DrawCircle(Console& console, Point centre, float radius, std::optional<int> colour) {
    if (!CheckBreak(console) || !RequireGraphics(console.display)) return;
    DrawCircleAt(console, centre.x, centre.y, radius, colour);
}

void DrawCircle(Console& console, float centreX, float centreY, float radius, std::optional<int> colour) {
    if (!CheckBreak(console) || !RequireGraphics(console.display)) return;
    const std::int32_t cx = NearestInt32(centreX);
    const std::int32_t cy = NearestInt32(centreY);
    if (Stopping()) return;
    DrawCircleAt(console, cx, cy, radius, colour);
}

}  // namespace pelvorin
