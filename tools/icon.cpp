// Build step: draws the game's icon from the angler's own strokes, at the size asked for, on a
// transparent background: the whole angler with his cap, reel and rod from 48 pixels up, and at
// 16 and 32 pixels his head under the cap, which is all that still reads there. Every stroke has
// a pen of its own width in icon pixels and a dark outline round the whole figure, so that the
// yellow angler stands out on a light background as well as on a dark one. The same shapes make
// the scalable icon and the window's icons.
// Usage: pelvorin-icon SIZE OUTPUT.png   (SIZE 16, 32, 48, 64, 128, 192, 256 or 512)
//        pelvorin-icon svg OUTPUT.svg
//        pelvorin-icon window OUTPUT.cpp  (the window's sizes as ARGB words, for the window)
// Built for the web page (on node, without libpng), it writes its PNGs through the game's own codec.
#ifdef PELVORIN_ICON_WITHOUT_LIBPNG
#include "snapshot/png_codec.hpp"
#else
#include <png.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sdl/window_icon.hpp"
#include "scene/scene.hpp"
#include "screen/display.hpp"

namespace {

using namespace pelvorin;
using Op = Stroke::Op;

struct Rgba {
    std::uint8_t red, green, blue, alpha;
};
constexpr Rgba outlineColour{0x10, 0x10, 0x18, 0xff};

// A stroke as a shape: a line from (x1, y1) to (x2, y2), or the band between two radii round
// (x1, y1) (a disc where the inner one is 0). Scene pixel x covers [x, x + 1), so a stroke
// runs through the middle of its pixels.
struct Shape {
    bool ring = false;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0, inner = 0, outer = 0;
    int colour = 0;
    bool face = false;  // the eyes and the mouth: drawn with the finer pen
};

// How an icon of one size is drawn: the whole angler or his head, the pens in icon pixels,
// and the clear margin inside the edges.
struct Style {
    int size;
    bool whole;
    double pen, facePen, outline, margin;
    bool face, fullHead;
};
constexpr Style styles[] = {
    {16, false, 1.5, 0, 1.0, 1.0, false, true},    {32, false, 2.25, 1.5, 1.0, 1.0, true, false},
    {48, true, 2.0, 0, 1.0, 1.0, false, false},    {64, true, 2.5, 0, 1.25, 1.0, false, false},
    {128, true, 4.5, 2.5, 1.75, 2.0, true, false}, {192, true, 6.25, 3.25, 2.5, 3.0, true, false},
    {256, true, 8.0, 4.0, 3.0, 4.0, true, false},  {512, true, 16.0, 8.0, 6.0, 8.0, true, false},
};

std::optional<Style> StyleFor(int size) {
    for (const Style& style : styles)
        if (style.size == size) return style;
    return std::nullopt;
}

// The angler's strokes as shapes. His head is his largest circle; the strokes inside it are his
// face, and those that stay near it (the cap, its peak and knob) go with the head.
std::vector<Shape> AnglerShapes(bool whole, bool fullHead) {
    std::vector<Shape> shapes;
    int colour = 0;
    for (const Stroke& stroke : AnglerStrokes()) {
        Shape shape;
        shape.colour = colour;
        shape.x1 = stroke.a + 0.5;
        shape.y1 = stroke.b + 0.5;
        switch (stroke.op) {
            case Op::Colour:
                colour = stroke.a;
                continue;
            case Op::Line:
                shape.x2 = stroke.c + 0.5;
                shape.y2 = stroke.d + 0.5;
                break;
            case Op::Circle:
                shape.ring = true;
                shape.inner = shape.outer = stroke.c;
                break;
            case Op::Rings:
                shape.ring = true;
                shape.outer = stroke.c;
                shape.inner = stroke.d;
                break;
            case Op::Locate:
            case Op::PrintLine:
                continue;
        }
        shapes.push_back(shape);
    }
    const auto head = std::max_element(shapes.begin(), shapes.end(), [](const Shape& a, const Shape& b) {
        return (a.ring ? a.outer : 0) < (b.ring ? b.outer : 0);
    });
    const Shape centre = *head;
    if (fullHead) head->inner = 0;
    const auto within = [&](const Shape& shape, double reach) {
        const auto near = [&](double x, double y) {
            return std::hypot(x - centre.x1, y - centre.y1) < reach;
        };
        return shape.ring ? near(shape.x1, shape.y1) && shape.outer < reach
                          : near(shape.x1, shape.y1) && near(shape.x2, shape.y2);
    };
    std::vector<Shape> chosen;
    for (Shape shape : shapes) {
        shape.face = within(shape, centre.outer);
        if (whole || within(shape, 1.6 * centre.outer)) chosen.push_back(shape);
    }
    return chosen;
}

std::vector<Shape> ShapesFor(const Style& style) {
    std::vector<Shape> shapes = AnglerShapes(style.whole, style.fullHead);
    if (!style.face) std::erase_if(shapes, [](const Shape& shape) { return shape.face; });
    return shapes;
}

// The square of the scene an icon shows: the shapes' bounds, with room for the pen, the outline
// and the margin, in the middle.
struct View {
    double left, top, side;
};

View ViewFor(const Style& style, const std::vector<Shape>& shapes) {
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    const auto take = [&](double x, double y, double reach) {
        left = std::min(left, x - reach);
        right = std::max(right, x + reach);
        top = std::min(top, y - reach);
        bottom = std::max(bottom, y + reach);
    };
    for (const Shape& shape : shapes) {
        take(shape.x1, shape.y1, shape.ring ? shape.outer : 0);
        if (!shape.ring) take(shape.x2, shape.y2, 0);
    }
    const double extent = std::max(right - left, bottom - top);
    const double room = std::max(style.pen, style.facePen) / 2 + style.outline + style.margin;
    const double scale = (style.size - 2 * room) / extent;
    const double side = style.size / scale;
    return {(left + right) / 2 - side / 2, (top + bottom) / 2 - side / 2, side};
}

// A shape in icon pixels, its half width the pen's, and the box its outline stays in.
struct Placed {
    Shape shape;
    double halfWidth;
    double left, top, right, bottom;
};

std::vector<Placed> Place(const Style& style, const std::vector<Shape>& shapes, const View& view) {
    const double scale = style.size / view.side;
    std::vector<Placed> placed;
    for (Shape shape : shapes) {
        shape.x1 = (shape.x1 - view.left) * scale;
        shape.y1 = (shape.y1 - view.top) * scale;
        shape.x2 = (shape.x2 - view.left) * scale;
        shape.y2 = (shape.y2 - view.top) * scale;
        shape.inner *= scale;
        shape.outer *= scale;
        const double halfWidth = (shape.face ? style.facePen : style.pen) / 2;
        const double reach = halfWidth + style.outline + (shape.ring ? shape.outer : 0);
        placed.push_back({shape, halfWidth, std::min(shape.x1, shape.ring ? shape.x1 : shape.x2) - reach,
                          std::min(shape.y1, shape.ring ? shape.y1 : shape.y2) - reach,
                          std::max(shape.x1, shape.ring ? shape.x1 : shape.x2) + reach,
                          std::max(shape.y1, shape.ring ? shape.y1 : shape.y2) + reach});
    }
    return placed;
}

// How far a point lies outside a shape's middle: from the line, or from the band of radii.
double Distance(const Shape& shape, double x, double y) {
    if (shape.ring) {
        const double r = std::hypot(x - shape.x1, y - shape.y1);
        return r < shape.inner ? shape.inner - r : std::max(0.0, r - shape.outer);
    }
    const double dx = shape.x2 - shape.x1, dy = shape.y2 - shape.y1;
    const double length2 = dx * dx + dy * dy;
    const double t =
        length2 == 0 ? 0 : std::clamp(((x - shape.x1) * dx + (y - shape.y1) * dy) / length2, 0.0, 1.0);
    return std::hypot(x - shape.x1 - t * dx, y - shape.y1 - t * dy);
}

// Each pixel from 8x8 points in it: the last shape drawn over a point gives its colour, and a
// point within the outline's width of any shape is outline. The points' colours are averaged
// with their coverage, so that the edges are smooth.
std::vector<Rgba> DrawIcon(int size) {
    const Style style = *StyleFor(size);
    const std::vector<Shape> shapes = ShapesFor(style);
    const std::vector<Placed> placed = Place(style, shapes, ViewFor(style, shapes));
    const std::array<Rgb6, 16>& palette = StandardColours();
    constexpr int points = 8;
    std::vector<Rgba> icon;
    icon.reserve(static_cast<std::size_t>(size) * size);
    std::vector<const Placed*> near;
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            near.clear();
            for (const Placed& shape : placed)
                if (shape.left < px + 1 && shape.right > px && shape.top < py + 1 && shape.bottom > py)
                    near.push_back(&shape);
            double red = 0, green = 0, blue = 0, covered = 0;
            for (int j = 0; j < points; ++j)
                for (int i = 0; i < points; ++i) {
                    const double x = px + (i + 0.5) / points, y = py + (j + 0.5) / points;
                    std::optional<Rgba> colour;
                    for (auto shape = near.rbegin(); shape != near.rend() && !colour; ++shape)
                        if (Distance((*shape)->shape, x, y) <= (*shape)->halfWidth) {
                            const Rgb6 c = palette[static_cast<std::size_t>((*shape)->shape.colour)];
                            colour = Rgba{Level8(c.red), Level8(c.green), Level8(c.blue), 255};
                        }
                    for (auto shape = near.begin(); shape != near.end() && !colour; ++shape)
                        if (Distance((*shape)->shape, x, y) <= (*shape)->halfWidth + style.outline)
                            colour = outlineColour;
                    if (!colour) continue;
                    red += colour->red;
                    green += colour->green;
                    blue += colour->blue;
                    covered += 1;
                }
            const auto level = [&](double sum) {
                return static_cast<std::uint8_t>(std::lround(covered == 0 ? 0 : sum / covered));
            };
            icon.push_back({level(red), level(green), level(blue),
                            static_cast<std::uint8_t>(std::lround(covered * 255 / (points * points)))});
        }
    return icon;
}

bool WriteIconPng(int size, const char* path) {
    const std::vector<Rgba> icon = DrawIcon(size);
#ifdef PELVORIN_ICON_WITHOUT_LIBPNG
    std::vector<std::uint8_t> bytes;
    bytes.reserve(icon.size() * 4);
    for (const Rgba& pixel : icon)
        bytes.insert(bytes.end(), {pixel.red, pixel.green, pixel.blue, pixel.alpha});
    const std::vector<std::uint8_t> file = EncodePngRgba(size, size, bytes);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(out.flush());
#else
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = image.height = static_cast<png_uint_32>(size);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path, 0, icon.data(), 0, nullptr) != 0;
#endif
}

std::string Hex(const Rgba& colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
    return text;
}

// The largest icon's shapes and pens in scene coordinates: first the outline under all of
// them, then the strokes in their colours.
bool WriteIconSvg(const char* path) {
    const Style style = styles[std::size(styles) - 1];
    const std::vector<Shape> shapes = ShapesFor(style);
    const View view = ViewFor(style, shapes);
    const double unit = view.side / style.size;  // one icon pixel in scene units
    const std::array<Rgb6, 16>& palette = StandardColours();
    std::ofstream svg(path);
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << style.size << "\" height=\"" << style.size
        << "\" viewBox=\"" << view.left << ' ' << view.top << ' ' << view.side << ' ' << view.side << "\">\n"
        << "<g fill=\"none\" stroke-linecap=\"round\">\n";
    for (const bool outline : {true, false})
        for (const Shape& shape : shapes) {
            const Rgb6 c = palette[static_cast<std::size_t>(shape.colour)];
            const std::string colour =
                Hex(outline ? outlineColour : Rgba{Level8(c.red), Level8(c.green), Level8(c.blue), 255});
            const double width =
                ((shape.face ? style.facePen : style.pen) + (outline ? 2 * style.outline : 0)) * unit;
            if (!shape.ring) {
                svg << "<line x1=\"" << shape.x1 << "\" y1=\"" << shape.y1 << "\" x2=\"" << shape.x2
                    << "\" y2=\"" << shape.y2 << "\" stroke=\"" << colour << "\" stroke-width=\"" << width
                    << "\"/>\n";
            } else if (shape.inner <= width / 2) {  // no hole left: a disc
                svg << "<circle cx=\"" << shape.x1 << "\" cy=\"" << shape.y1 << "\" r=\""
                    << shape.outer + width / 2 << "\" fill=\"" << colour << "\" stroke=\"none\"/>\n";
            } else {
                svg << "<circle cx=\"" << shape.x1 << "\" cy=\"" << shape.y1 << "\" r=\""
                    << (shape.inner + shape.outer) / 2 << "\" stroke=\"" << colour << "\" stroke-width=\""
                    << shape.outer - shape.inner + width << "\"/>\n";
            }
        }
    svg << "</g>\n</svg>\n";
    return static_cast<bool>(svg.flush());
}

// The window's icons as a C++ source: for each size, its ARGB words row by row.
bool WriteWindowIcon(const char* path) {
    std::ofstream source(path);
    source << "// Generated by pelvorin-icon: the window's icons.\n"
           << "#include \"platform/sdl/window_icon.hpp\"\n\n"
           << "namespace pelvorin {\n\nconst std::uint32_t windowIconPixels[kWindowIconWords] = {\n";
    for (const int size : kWindowIconSizes) {
        source << "    // " << size << "x" << size << "\n";
        const std::vector<Rgba> icon = DrawIcon(size);
        for (std::size_t i = 0; i < icon.size(); ++i) {
            const Rgba& p = icon[i];
            char word[16];
            std::snprintf(word, sizeof word, "0x%02x%02x%02x%02x,", p.alpha, p.red, p.green, p.blue);
            source << (i % 8 == 0 ? "    " : " ") << word << (i % 8 == 7 ? "\n" : "");
        }
    }
    source << "};\n\n}  // namespace pelvorin\n";
    return static_cast<bool>(source.flush());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pelvorin-icon SIZE|svg|window OUTPUT\n");
        return 2;
    }
    const std::string_view what = argv[1];
    bool written = false;
    if (what == "svg") {
        written = WriteIconSvg(argv[2]);
    } else if (what == "window") {
        written = WriteWindowIcon(argv[2]);
    } else {
        const int size = std::atoi(argv[1]);
        if (!StyleFor(size)) {
            std::fprintf(stderr, "pelvorin-icon: no icon of size %s (16, 32, 48, 64, 128, 192, 256 or 512)\n",
                         argv[1]);
            return 2;
        }
        written = WriteIconPng(size, argv[2]);
    }
    if (!written) {
        std::fprintf(stderr, "pelvorin-icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
