#include "platform/window/placement.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace pelvorin {
namespace {

// Edges as wide numbers: a corner far off plus a size still adds up.
struct Box {
    std::int64_t left, top, right, bottom;
};

Box BoxOf(ScreenRect rect) {
    return {rect.x, rect.y, std::int64_t{rect.x} + rect.width, std::int64_t{rect.y} + rect.height};
}

std::vector<std::int64_t> Sorted(std::vector<std::int64_t> edges) {
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    return edges;
}

}  // namespace

bool LandsOnScreen(ScreenRect window, std::span<const ScreenRect> screens) {
    if (window.width <= 0 || window.height <= 0) return false;
    const Box whole = BoxOf(window);
    // The parts of the window each screen shows.
    std::vector<Box> parts;
    std::vector<std::int64_t> columns{whole.left, whole.right}, rows{whole.top, whole.bottom};
    for (const ScreenRect& screen : screens) {
        const Box on = BoxOf(screen);
        const Box part{std::max(on.left, whole.left), std::max(on.top, whole.top),
                       std::min(on.right, whole.right), std::min(on.bottom, whole.bottom)};
        if (part.left >= part.right || part.top >= part.bottom) continue;
        parts.push_back(part);
        columns.insert(columns.end(), {part.left, part.right});
        rows.insert(rows.end(), {part.top, part.bottom});
    }
    // The window cut along every edge of every part: each cell is on a screen or it is not.
    columns = Sorted(std::move(columns));
    rows = Sorted(std::move(rows));
    std::int64_t shown = 0;
    for (std::size_t i = 0; i + 1 < columns.size(); ++i)
        for (std::size_t j = 0; j + 1 < rows.size(); ++j) {
            const bool onScreen = std::any_of(parts.begin(), parts.end(), [&](const Box& part) {
                return part.left <= columns[i] && columns[i + 1] <= part.right && part.top <= rows[j] &&
                       rows[j + 1] <= part.bottom;
            });
            if (onScreen) shown += (columns[i + 1] - columns[i]) * (rows[j + 1] - rows[j]);
        }
    const std::int64_t area = std::int64_t{window.width} * window.height;
    return 2 * shown >= area;
}

}  // namespace pelvorin
