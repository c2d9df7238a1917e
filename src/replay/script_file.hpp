// Reading a replay script from its file: only a regular file, no larger than a script may be.
#pragma once

#include <string>
#include <string_view>

#include "replay/script.hpp"

namespace pelvorin::replay {

// The whole text of a script file, parsed; on failure the error names the file ("FILE: line
// N: ..." or "cannot read the script FILE (...)"). Only a regular file of at most
// maxScriptBytes is read: a folder, a FIFO, a device or a socket is refused without waiting
// for anything. With `text`, the file's text too.
Script LoadScript(const std::string& path, std::string* text = nullptr);
// A file's path as a message shows it: escaped, and cut after its first 255 characters.
std::string ShownPath(std::string_view path);

}  // namespace pelvorin::replay
