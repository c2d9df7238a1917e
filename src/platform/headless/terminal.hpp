// Whether the scripted game's console output, on standard output, reaches a terminal: the
// shell's prompt then wants a line of its own after the last text.
#pragma once

namespace pelvorin {

bool StandardOutputIsATerminal();

}  // namespace pelvorin
