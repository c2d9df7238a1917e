// A look at a Wayland display before SDL is let at it.
#pragma once

#include <optional>
#include <string>

namespace pelvorin {

// Why the Wayland display named by the environment will not do for the game, where it will
// not: it has no keyboard (SDL would crash on it). Nothing where it will do, or where there is
// none to reach (SDL then finds that out itself).
std::optional<std::string> WaylandUnfit();

}  // namespace pelvorin
