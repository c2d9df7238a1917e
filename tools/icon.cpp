// Build step: draws the game's icon, the angler with his cap, reel and rod, from the angler's own
// strokes with the game's own line and circle code, at the size asked for, on a transparent
// background. The same strokes make the scalable icon and the window's icon.
// Usage: pelvorin-icon SIZE OUTPUT.png   (SIZE 32, 48, 64, 128, 192, 256 or 512)
//        pelvorin-icon svg OUTPUT.svg
//        pelvorin-icon window OUTPUT.cpp  (the 64-pixel icon as ARGB words, for the window)
#ifdef PELVORIN_ICON_WITHOUT_LIBPNG
#include "png_codec.hpp"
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
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/headless_host.hpp"
#include "platform/sdl/window_icon.hpp"
#include "scene/scene.hpp"
#include "screen/console.hpp"
#include "screen/draw.hpp"

namespace {

using namespace pelvorin;
using Op = Stroke::Op;

// The square of the scene an icon shows. The small icons show the head, so that the cap and
// the eyes stay readable; the others the angler from the cap to the reel, with the rod's tip.
struct View {
    int left, top, side;
};
constexpr View headView{192, 136, 60};
constexpr View anglerView{165, 95, 160};
constexpr int sizes[] = {32, 48, 64, 128, 192, 256, 512};
// The scene is 480 pixels tall: a larger icon is a smaller one at twice the size.
constexpr int largestDrawn = 256;

View ViewFor(int size) {
    return size < 64 ? headView : anglerView;
}

// The pen grows with the icon, so that its lines keep their weight against its size.
int PenRadius(int size) {
    return static_cast<int>(std::lround(size / 80.0));
}

// Icon pixels from scene coordinates: scene pixel x covers [x, x + 1).
struct Mapping {
    View view;
    double scale;
    int X(int x) const { return static_cast<int>(std::floor((x + 0.5 - view.left) * scale)); }
    int Y(int y) const { return static_cast<int>(std::floor((y + 0.5 - view.top) * scale)); }
    int Radius(int radius) const {
        return radius == 0 ? 0 : std::max(1, static_cast<int>(std::lround(radius * scale)));
    }
};

struct Rgba {
    std::uint8_t red, green, blue, alpha;
};

// Draws the angler's strokes into the top left of a scene screen, each stroke once for every
// point of a disc of the pen's radius, and reads the square back; colour 0 is the background.
std::vector<Rgba> DrawIcon(int size) {
    const Mapping map{ViewFor(size), static_cast<double>(size) / ViewFor(size).side};
    const int pen = PenRadius(size);
    HeadlessHost host;
    Console console(host);
    SetScreenMode(console, ScreenMode::Scene);
    for (const Stroke& stroke : AnglerStrokes()) {
        if (stroke.op == Op::Colour) SetColour(console, stroke.a);
        for (int dy = -pen; dy <= pen; ++dy)
            for (int dx = -pen; dx <= pen; ++dx) {
                if (dx * dx + dy * dy > pen * pen) continue;
                const Point centre{map.X(stroke.a) + dx, map.Y(stroke.b) + dy};
                switch (stroke.op) {
                    case Op::Line:
                        DrawLine(console, centre, {map.X(stroke.c) + dx, map.Y(stroke.d) + dy});
                        break;
                    case Op::Circle:
                        DrawCircle(console, centre, static_cast<float>(map.Radius(stroke.c)));
                        break;
                    case Op::Rings:
                        for (int radius = map.Radius(stroke.c); radius >= map.Radius(stroke.d); --radius)
                            DrawCircle(console, centre, static_cast<float>(radius));
                        break;
                    case Op::Colour:
                    case Op::Locate:
                    case Op::PrintLine:
                        break;
                }
            }
    }
    const Display& screen = console.display;
    std::vector<Rgba> icon;
    icon.reserve(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const std::uint8_t index = screen.pixels[static_cast<std::size_t>(y) * screen.width + x];
            const Rgb6 colour = screen.palette[index];
            icon.push_back({Level8(colour.red), Level8(colour.green), Level8(colour.blue),
                            static_cast<std::uint8_t>(index == 0 ? 0 : 255)});
        }
    return icon;
}

std::vector<Rgba> IconPixels(int size) {
    if (size <= largestDrawn) return DrawIcon(size);
    const std::vector<Rgba> half = IconPixels(size / 2);
    std::vector<Rgba> icon(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            icon[static_cast<std::size_t>(y) * size + x] =
                half[static_cast<std::size_t>(y / 2) * (size / 2) + x / 2];
    return icon;
}

bool WriteIconPng(int size, const char* path) {
    const std::vector<Rgba> icon = IconPixels(size);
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

std::string Hex(const Rgb6& colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", Level8(colour.red), Level8(colour.green),
                  Level8(colour.blue));
    return text;
}

// The same strokes in scene coordinates, the pen as wide as the largest icon's.
bool WriteIconSvg(const char* path) {
    const View view = anglerView;
    const double penWidth = (2 * PenRadius(256) + 1) * static_cast<double>(view.side) / 256;
    const std::array<Rgb6, 16>& colours = StandardColours();
    std::ofstream svg(path);
    svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"" << view.left
        << ' ' << view.top << ' ' << view.side << ' ' << view.side << "\">\n"
        << "<g fill=\"none\" stroke-linecap=\"round\" stroke-width=\"" << penWidth << "\">\n";
    std::string colour;
    for (const Stroke& stroke : AnglerStrokes()) {
        const double x = stroke.a + 0.5, y = stroke.b + 0.5;
        switch (stroke.op) {
            case Op::Colour:
                colour = Hex(colours[static_cast<std::size_t>(stroke.a)]);
                break;
            case Op::Line:
                svg << "<line x1=\"" << x << "\" y1=\"" << y << "\" x2=\"" << stroke.c + 0.5 << "\" y2=\""
                    << stroke.d + 0.5 << "\" stroke=\"" << colour << "\"/>\n";
                break;
            case Op::Circle:
                svg << "<circle cx=\"" << x << "\" cy=\"" << y << "\" r=\"" << stroke.c << "\" stroke=\""
                    << colour << "\"/>\n";
                break;
            case Op::Rings:  // one ring as wide as all its outlines
                svg << "<circle cx=\"" << x << "\" cy=\"" << y << "\" r=\"" << (stroke.c + stroke.d) / 2.0
                    << "\" stroke=\"" << colour << "\" stroke-width=\"" << stroke.c - stroke.d + penWidth
                    << "\"/>\n";
                break;
            case Op::Locate:
            case Op::PrintLine:
                break;
        }
    }
    svg << "</g>\n</svg>\n";
    return static_cast<bool>(svg.flush());
}

// The window's icon as a C++ source: ARGB words, row by row.
bool WriteWindowIcon(const char* path) {
    const std::vector<Rgba> icon = DrawIcon(kWindowIconSize);
    std::ofstream source(path);
    source << "// Generated by pelvorin-icon: the window's icon.\n"
           << "#include \"platform/sdl/window_icon.hpp\"\n\n"
           << "namespace pelvorin {\n\nconst std::uint32_t windowIconPixels[kWindowIconSize * "
              "kWindowIconSize] = {\n";
    for (std::size_t i = 0; i < icon.size(); ++i) {
        const Rgba& p = icon[i];
        char word[16];
        std::snprintf(word, sizeof word, "0x%02x%02x%02x%02x,", p.alpha, p.red, p.green, p.blue);
        source << (i % 8 == 0 ? "    " : " ") << word << (i % 8 == 7 ? "\n" : "");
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
        bool known = false;
        for (int candidate : sizes) known = known || candidate == size;
        if (!known) {
            std::fprintf(stderr, "pelvorin-icon: no icon of size %s (32, 48, 64, 128, 192, 256 or 512)\n",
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
