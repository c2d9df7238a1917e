// Files the game and its tools read or write, opened without waiting for anything: a FIFO with
// no one at its other end, a socket or a device put where a file is expected is refused at
// once, never opened and waited on.
#pragma once

#include <sys/types.h>

#include <string>

namespace pelvorin::replay {

// What a thing that is no regular file is, for a message: "a FIFO, not a file".
std::string NotAFile(mode_t mode);
// Opens the regular file at `path` with `flags` (O_RDONLY, O_WRONLY or O_RDWR, O_CREAT to make a
// new one, O_TRUNC to empty it, which is done only once it is known to be a regular file),
// non-blocking and close-on-exec, never as the controlling terminal. -1 otherwise, with the
// reason in `why` and errno as the failing call left it (ENOENT for nothing there, ENXIO for no
// regular file).
int OpenRegularFile(const std::string& path, int flags, std::string& why);

}  // namespace pelvorin::replay
