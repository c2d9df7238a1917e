// The game from start to stop: title mode, the intro, then turns for ever.
#pragma once

namespace pelvorin {

struct Console;

// Runs the game on the console; it never returns by itself: it ends by a BreakSignal or a
// RuntimeError, which RunWithStops turns into the stops.
void PlayGame(Console& console);

}  // namespace pelvorin
