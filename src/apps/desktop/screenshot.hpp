// The window's screenshot: the screen saved as pelvorin-replay saves a snapshot of it, byte for
// byte, in a file of its own in the player's pictures folder.
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "screen/display.hpp"

namespace pelvorin {

// Writes the frame as it is (640 x 480 in the game, the title's 320 x 200 in the intro) into a
// new file for a shot taken at `time` in `pictures`/Pelvorin (CreateScreenshotFile's); its
// path. Nothing, and the reason in `error`, where it cannot be saved, or where there is no
// pictures folder (no home); a file begun is taken away again.
std::optional<std::filesystem::path> SaveScreenshot(const Frame& frame,
                                                    const std::optional<std::filesystem::path>& pictures,
                                                    const std::tm& time, std::string* error = nullptr);

// The path as the player knows it, with the home as ~.
std::string HomeShortened(const std::filesystem::path& path, const char* home);

}  // namespace pelvorin
