#include "platform/headless/terminal.hpp"

#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace pelvorin {

bool StandardOutputIsATerminal() {
#ifdef __EMSCRIPTEN__
    // Built for the web, the scripted game runs on node, whose file system calls every standard
    // stream a terminal; node itself knows better.
    return EM_ASM_INT({ return process.stdout.isTTY ? 1 : 0; }) != 0;
#else
    return isatty(STDOUT_FILENO) != 0;
#endif
}

}  // namespace pelvorin
