// The arithmetic of lines and circles, apart from the console: clipping, the pixels of a line,
// the points of a circle outline, and drawing them into any indexed canvas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "runtime/wide.hpp"
#include "screen/draw.hpp"

namespace pelvorin {

struct ClipRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

namespace outcode {
inline constexpr int Left = 1, Right = 2, Top = 4, Bottom = 8;
}

constexpr int OutCode(Point p, const ClipRect& clip) {
    int code = 0;
    if (p.x < clip.left) code |= outcode::Left;
    if (p.x > clip.right) code |= outcode::Right;
    if (p.y < clip.top) code |= outcode::Top;
    if (p.y > clip.bottom) code |= outcode::Bottom;
    return code;
}

namespace raster_detail {

// The moved coordinate when A slides along the line to `border` on its own axis: the whole
// quotient's share plus the remainder's share rounded to nearest, halves away from zero.
// `along`/`across` are A's and B's coordinates on the axis that reaches the border and on the
// other one. The remainder's product can pass 64 bits for far-flung coordinates.
constexpr std::int64_t SlideTo(std::int64_t border, std::int64_t alongA, std::int64_t alongB,
                               std::int64_t acrossA, std::int64_t acrossB) {
    const std::int64_t d = border - alongA;
    const std::int64_t span = alongB - alongA;
    const std::int64_t q = (acrossB - acrossA) / span;
    const std::int64_t r = (acrossB - acrossA) % span;
    const std::int64_t v = wide::TwiceProductOver(r, d, span);
    const std::int64_t share = v >= 0 ? (v + 1) >> 1 : v >> 1;
    return acrossA + q * d + share;
}

}  // namespace raster_detail

// Clips the line to the rectangle, moving its end points onto the border; false when nothing
// of it is left to draw. The end points may come back exchanged.
constexpr bool ClipLine(Point& a, Point& b, const ClipRect& clip) {
    int codeA = OutCode(a, clip);
    int codeB = OutCode(b, clip);
    for (;;) {
        if ((codeA | codeB) == 0) return true;
        if (codeA & codeB) return false;
        if (codeA == 0) {
            const Point point = a;
            a = b;
            b = point;
            const int code = codeA;
            codeA = codeB;
            codeB = code;
        }
        using raster_detail::SlideTo;
        if (codeA & (outcode::Left | outcode::Right)) {
            const int border = (codeA & outcode::Left) ? clip.left : clip.right;
            a = {border, static_cast<int>(SlideTo(border, a.x, b.x, a.y, b.y))};
        } else {
            const int border = (codeA & outcode::Top) ? clip.top : clip.bottom;
            a = {static_cast<int>(SlideTo(border, a.y, b.y, a.x, b.x)), border};
        }
        codeA = OutCode(a, clip);
    }
}

// Calls plot(x, y) for every pixel of the line from p to q, both ends included. The minor
// coordinate steps once the true line is a quarter of a pixel past it, not at the midpoint.
template <class Plot>
constexpr void TraceLine(Point p, Point q, Plot&& plot) {
    if (q.x < p.x) {
        const Point point = p;
        p = q;
        q = point;
    }
    const std::int64_t n = static_cast<std::int64_t>(q.x) - p.x;
    const std::int64_t dy = static_cast<std::int64_t>(q.y) - p.y;
    const std::int64_t m = dy < 0 ? -dy : dy;
    const int s = dy < 0 ? -1 : 1;
    int x = p.x, y = p.y;
    if (m < n) {
        std::int64_t e = 4 * m - n;
        for (std::int64_t k = 0; k <= n; ++k) {
            plot(x, y);
            ++x;
            if (e >= 0) {
                y += s;
                e += 4 * (m - n);
            } else {
                e += 4 * m;
            }
        }
    } else if (n > 0) {
        std::int64_t e = 4 * n - m;
        for (std::int64_t k = 0; k <= m; ++k) {
            plot(x, y);
            y += s;
            if (e >= 0) {
                ++x;
                e += 4 * (n - m);
            } else {
                e += 4 * n;
            }
        }
    } else {
        for (std::int64_t k = 0; k <= m; ++k, y += s) plot(x, y);
    }
}

// A vertical circle offset on a mode with the given aspect (vertical : horizontal = numerator
// : 256), to nearest, halves up; 256 leaves it as it is.
constexpr int AspectOffset(int v, int aspectNumerator) {
    return static_cast<int>((static_cast<std::int64_t>(aspectNumerator) * v + 128) >> 8);
}

// Calls step(x, y) for every point of one octant of the outline of radius r (0 or more), from
// (0, r) on: x grows by one a step, y never grows, and the last point has x >= y.
template <class Step>
constexpr void WalkOctant(int r, Step&& step) {
    int x = 0, y = r, d = 1 - r;
    for (;;) {
        step(x, y);
        if (x >= y) return;
        // Whether y steps down follows no pattern a branch predictor could learn: it is masked
        // in, not branched on.
        const int down = d >= 0 ? -1 : 0;
        d += down & (2 - 2 * y);
        y += down;
        d += 2 * x + 3;
        ++x;
    }
}

// Calls visit(dx, dy) for the eight mirrored offsets of every point of one octant of the
// outline of radius r (0 or more), with the vertical offsets scaled by the aspect. Coinciding
// offsets come more than once.
template <class Visit>
constexpr void TraceCircle(int r, int aspectNumerator, Visit&& visit) {
    WalkOctant(r, [&](int x, int y) {
        const int sx = AspectOffset(x, aspectNumerator);
        const int sy = AspectOffset(y, aspectNumerator);
        visit(y, sx), visit(-y, sx), visit(y, -sx), visit(-y, -sx);
        visit(x, sy), visit(-x, sy), visit(x, -sy), visit(-x, -sy);
    });
}

// Indexed pixels, `stride` bytes a row, drawn into only within `clip`.
struct Canvas {
    std::uint8_t* pixels = nullptr;
    std::ptrdiff_t stride = 0;
    ClipRect clip;
};

// The line clipped to the canvas; a horizontal one goes in as a single run.
void DrawLineOn(const Canvas& canvas, Point a, Point b, std::uint8_t colour);
// The outline about (cx, cy); points outside the clip are skipped, and tested for only when the
// circle's extent crosses an edge of it.
void DrawCircleOn(const Canvas& canvas, std::int64_t cx, std::int64_t cy, int r, int aspectNumerator,
                  std::uint8_t colour);

}  // namespace pelvorin
