// The signals that say the player has gone, taken by a thread of their own.
#pragma once

namespace pelvorin {

// SIGINT, SIGTERM and SIGHUP (a closed terminal) all mean the player has gone. They are taken
// by a thread of their own, which wakes the window's event wait with a quit: with nothing
// happening the game sleeps until an event comes, and looks at nothing on a clock. Every
// thread started after this one (SDL's own too) leaves the signals to it.
void WatchStopSignals();
// One of them has come.
bool StopSignalled();
// SDL's event queue takes events from other threads from the start of SDL to its end: only
// meanwhile does a signal wake the wait.
void OpenEventsToSignals(bool open);

}  // namespace pelvorin
