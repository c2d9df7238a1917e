// Build step: draws the game's icon, the angler with his cap, reel and rod, with the game's own
// line and circle code, and writes it as PNG.
// Usage: pelvorin-icon SIZE OUTPUT.png   (SIZE 32, 64, 128 or 256)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/headless/headless_host.hpp"
#include "scene/scene.hpp"
#include "screen/console.hpp"
#include "snapshot.hpp"

namespace {

using namespace pelvorin;

// Which part of the scene each size shows, and how many icon pixels a scene pixel becomes:
// the small icons zoom in on the head so that the cap and the eyes stay readable.
struct Crop {
    int size, left, top, zoom;
};
constexpr Crop crops[] = {
    {32, 205, 152, 1},    // the head with its cap and eyes
    {64, 196, 140, 1},    // head, arms and reel
    {128, 184, 98, 1},   // the angler from the cap to the rod's tip
    {256, 184, 98, 2},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pelvorin-icon SIZE OUTPUT.png\n");
        return 2;
    }
    const int size = std::atoi(argv[1]);
    const Crop* crop = nullptr;
    for (const Crop& candidate : crops)
        if (candidate.size == size) crop = &candidate;
    if (!crop) {
        std::fprintf(stderr, "pelvorin-icon: no icon of size %s (32, 64, 128 or 256)\n", argv[1]);
        return 2;
    }

    HeadlessHost host;
    Console console(host);
    SetScreenMode(console, ScreenMode::Scene);
    DrawLandscape(console);
    DrawAngler(console);

    const Display& scene = console.display;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels[static_cast<std::size_t>(y) * size + x] =
                scene.pixels[static_cast<std::size_t>(crop->top + y / crop->zoom) * scene.width + crop->left +
                             x / crop->zoom];
    Frame icon;
    icon.pixels = pixels.data();
    icon.width = icon.height = size;
    icon.palette = &scene.palette;
    std::string error;
    if (!WritePng(icon, argv[2], &error)) {
        std::fprintf(stderr, "pelvorin-icon: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
