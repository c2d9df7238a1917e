// A look at a Wayland display before SDL is let at it.
#pragma once

#include <optional>
#include <string>

namespace pelvorin {

// Why the Wayland display named by the environment will not do for the game, where it will
// not: it has no keyboard (SDL would crash on it). Nothing where it will do, or where there is
// none to reach (SDL then finds that out itself).
std::optional<std::string> WaylandUnfit();

// libwayland writes its complaints (a socket path too long for a socket, a display that went
// away) to standard error unless it is given a handler of its own. From here on they are not
// said at all: what fails for the game the game says itself. Call before anything, SDL included,
// connects to a Wayland display.
void QuietWaylandLog();

// Why the Wayland display the environment names cannot even be looked for, as a clause of the
// one line after what it says of X: its socket's path does not fit in a socket address.
// Nothing where it fits, or where no runtime folder or full path names a socket.
std::optional<std::string> WaylandSocketTooLong();

}  // namespace pelvorin
