// Lines and circle outlines on the indexed screen, clipped to it.
#pragma once

#include <optional>

namespace pelvorin {

struct Console;

struct Point {
    int x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Draws the line from `from` to `to`, both included, clipped to the screen; without a colour,
// in the current colour. Outside a graphics mode: "Illegal function call".
void DrawLine(Console& console, Point from, Point to, std::optional<int> colour = std::nullopt);

// Draws a circle outline of the nearest whole radius (halves to even). Points off the screen
// are skipped. A radius with a minus sign (even -0), or a colour below -1, is "Illegal function
// call"; a radius of 32768 or more "Overflow".
void DrawCircle(Console& console, Point centre, float radius, std::optional<int> colour = std::nullopt);
// The same with a single-precision centre, taken to the nearest integers (halves to even).
void DrawCircle(Console& console, float centreX, float centreY, float radius,
                std::optional<int> colour = std::nullopt);

}  // namespace pelvorin
