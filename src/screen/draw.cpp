#include "screen/draw.hpp"

#include <cmath>
#include <cstring>

#include "screen/console.hpp"
#include "screen/errors.hpp"
#include "screen/numeric.hpp"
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

void DrawCircleOn(const Canvas& canvas, std::int64_t cx, std::int64_t cy, int r, int aspectNumerator,
                  std::uint8_t colour) {
    const ClipRect& clip = canvas.clip;
    const int reach = AspectOffset(r, aspectNumerator);
    if (cx - r >= clip.left && cx + r <= clip.right && cy - reach >= clip.top && cy + reach <= clip.bottom) {
        std::uint8_t* centre = canvas.pixels + cy * canvas.stride + cx;
        TraceCircle(r, aspectNumerator, [&](int dx, int dy) { centre[dy * canvas.stride + dx] = colour; });
        return;
    }
    TraceCircle(r, aspectNumerator, [&](int dx, int dy) {
        const std::int64_t x = cx + dx, y = cy + dy;
        if (x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom)
            canvas.pixels[y * canvas.stride + x] = colour;
    });
}

namespace {

Canvas ScreenCanvas(Display& display) {
    return {display.pixels.data(), display.width, {0, 0, display.width - 1, display.height - 1}};
}

void RequireGraphics(const Display& display, std::source_location where = std::source_location::current()) {
    if (!display.IsGraphics()) Raise(ErrorKind::IllegalFunctionCall, where);
}

// A colour given with the call: its low byte; scene mode has nothing above 15 to show.
std::uint8_t GivenColour(const Display& display, int colour) {
    const auto low = static_cast<std::uint8_t>(colour);
    return low > display.maxColour ? static_cast<std::uint8_t>(display.maxColour) : low;
}

}  // namespace

void DrawLine(Console& console, Point from, Point to, std::optional<int> colour) {
    CheckBreak(console);
    Display& display = console.display;
    RequireGraphics(display);
    const std::uint8_t drawing = colour ? GivenColour(display, *colour) : display.currentColour;
    DrawLineOn(ScreenCanvas(display), from, to, drawing);
    display.Touch();
}

namespace {

void DrawCircleAt(Console& console, std::int64_t cx, std::int64_t cy, float radius,
                  std::optional<int> colour) {
    Display& display = console.display;
    if (colour && *colour < -1) Raise(ErrorKind::IllegalFunctionCall);
    // A radius with a minus sign is refused even when it rounds to 0.
    if (std::signbit(radius)) Raise(ErrorKind::IllegalFunctionCall);
    const std::int32_t r = ToInt32(radius);
    if (r >= 32768) Raise(ErrorKind::Overflow);
    const std::uint8_t drawing =
        colour && *colour != -1 ? GivenColour(display, *colour) : display.currentColour;
    DrawCircleOn(ScreenCanvas(display), cx, cy, r, display.aspectNumerator, drawing);
    display.Touch();
}

}  // namespace

void DrawCircle(Console& console, Point centre, float radius, std::optional<int> colour) {
    CheckBreak(console);
    RequireGraphics(console.display);
    DrawCircleAt(console, centre.x, centre.y, radius, colour);
}

void DrawCircle(Console& console, float centreX, float centreY, float radius, std::optional<int> colour) {
    CheckBreak(console);
    RequireGraphics(console.display);
    const std::int32_t cx = ToInt32(centreX);
    const std::int32_t cy = ToInt32(centreY);
    DrawCircleAt(console, cx, cy, radius, colour);
}

}  // namespace pelvorin
