// The player's configuration folder, as the XDG base directories have it: $XDG_CONFIG_HOME
// where that is set to an absolute path, else ~/.config; none without a home either. The
// window's pictures folder and the desktop game's settings are both found from it.
#pragma once

#include <filesystem>
#include <optional>

namespace pelvorin {

std::optional<std::filesystem::path> ConfigFolder(const char* xdgConfigHome, const char* home);

}  // namespace pelvorin
