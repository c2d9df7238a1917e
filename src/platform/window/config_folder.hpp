// The player's configuration and state folders, as the XDG base directories have them:
// $XDG_CONFIG_HOME (or $XDG_STATE_HOME) where that is set to an absolute path, else ~/.config
// (or ~/.local/state); none without a home either. The window's pictures folder and the desktop
// game's settings are found from the first, its kept games from the second.
#pragma once

#include <filesystem>
#include <optional>

namespace pelvorin {

std::optional<std::filesystem::path> ConfigFolder(const char* xdgConfigHome, const char* home);
std::optional<std::filesystem::path> StateFolder(const char* xdgStateHome, const char* home);

}  // namespace pelvorin
