#include "scene/scene.hpp"

#include "screen/console.hpp"
#include "screen/display.hpp"
#include "screen/draw.hpp"
#include "screen/text.hpp"

namespace pelvorin {
namespace {

using Op = Stroke::Op;

constexpr Stroke At(int row, int column) {
    return {Op::Locate, row, column};
}
constexpr Stroke Colour(int colour) {
    return {Op::Colour, colour};
}
constexpr Stroke PrintLine(const char* text) {
    return {Op::PrintLine, 0, 0, 0, 0, text};
}
constexpr Stroke Line(int x1, int y1, int x2, int y2) {
    return {Op::Line, x1, y1, x2, y2};
}
constexpr Stroke Circle(int x, int y, int radius) {
    return {Op::Circle, x, y, radius};
}
constexpr Stroke Rings(int x, int y, int largest, int smallest) {
    return {Op::Rings, x, y, largest, smallest};
}

constexpr Stroke landscape[] = {
    At(30, 70),
    Colour(12),
    PrintLine("v. 0.01a"),
    Colour(6),
    Line(1, 200, 199, 200),    // horizon of the land
    Line(120, 151, 118, 300),  // tree trunk
    Line(120, 210, 145, 185),  // branch
    Colour(10),
    Circle(120, 100, 50),  // crown
    Circle(160, 170, 20),  // leaves at the end of the branch
    Colour(3),
    Line(200, 200, 423, 480),  // shore, down past the bottom edge
    Line(200, 200, 640, 200),  // far edge of the lake, past the right edge
    Colour(7),
    Circle(400, 30, 50),  // clouds
    Circle(350, 60, 70),
    Circle(500, 10, 90),
    Circle(630, 40, 90),
    Colour(14),
    Rings(10, 10, 20, 1),  // sun
};

constexpr Stroke angler[] = {
    Colour(12),
    Line(226, 176, 234, 178),  // mouth
    Colour(14),
    Line(200, 300, 220, 240),  // legs
    Line(220, 240, 240, 300),
    Line(220, 240, 220, 190),  // body
    Circle(220, 170, 20),      // head
    Line(200, 165, 240, 165),  // band at the lower edge of the cap
    Line(220, 200, 230, 220),  // upper arms
    Line(220, 200, 210, 220),
    Line(210, 220, 240, 240),  // forearm holding the rod
    Line(230, 220, 245, 230),  // forearm reaching the reel
    Colour(6),
    Line(234, 250, 300, 100),  // rod; the fishing line hangs from its tip
    Colour(4),
    Rings(245, 230, 5, 0),  // reel
    Colour(11),
    Line(245, 230, 245, 245),  // crank
    Colour(6),
    Line(245, 245, 250, 245),  // crank handle
    Colour(12),
    Circle(220, 150, 2),       // knob on the cap
    Line(220, 150, 220, 164),  // cap
    Line(220, 150, 205, 164),
    Line(220, 150, 235, 164),
    Line(220, 165, 250, 165),  // peak, towards the lake
    Colour(4),
    Line(245, 165, 250, 165),  // tip of the peak
    Colour(11),
    Rings(230, 171, 3, 1),  // eyes
    Rings(221, 171, 3, 1),
};

void Draw(Console& console, std::span<const Stroke> strokes) {
    for (const Stroke& stroke : strokes) {
        switch (stroke.op) {
            case Op::Locate:
                Locate(console, stroke.a, stroke.b);
                break;
            case Op::Colour:
                SetColour(console, stroke.a);
                break;
            case Op::PrintLine:
                PrintText(console, stroke.text, true);
                break;
            case Op::Line:
                DrawLine(console, {stroke.a, stroke.b}, {stroke.c, stroke.d});
                break;
            case Op::Circle:
                DrawCircle(console, Point{stroke.a, stroke.b}, static_cast<float>(stroke.c));
                break;
            case Op::Rings:
                for (int radius = stroke.c; radius >= stroke.d; --radius)
                    DrawCircle(console, Point{stroke.a, stroke.b}, static_cast<float>(radius));
                break;
        }
    }
}

}  // namespace

void DrawLandscape(Console& console) {
    Draw(console, landscape);
}

void DrawAngler(Console& console) {
    Draw(console, angler);
}

std::span<const Stroke> AnglerStrokes() {
    return angler;
}

}  // namespace pelvorin
