// Where the window's screenshot key puts its picture: a file of its own in the player's pictures
// folder, Pelvorin/pelvorin-YYYYMMDD-HHMMSS.png, never one that is there already.
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pelvorin {

// XDG_PICTURES_DIR in the text of a user-dirs.dirs, read as xdg-user-dir reads it: a line
// XDG_PICTURES_DIR="$HOME/..." or ="/...", blanks allowed around the =, a backslash taking the
// next character as it is; any other line is passed over, and of several the last counts.
std::optional<std::filesystem::path> PicturesDirIn(std::string_view userDirs, const std::string& home);

// The player's pictures folder: XDG_PICTURES_DIR from $XDG_CONFIG_HOME/user-dirs.dirs (or
// ~/.config/user-dirs.dirs where that is unset, empty or not an absolute path; a pipe or anything
// else that is not a plain file there is not waited on, and counts as none), else ~/Pictures;
// none without a home.
std::optional<std::filesystem::path> PicturesFolder(const char* xdgConfigHome, const char* home);

// The name of a screenshot taken at `time` (the local time): pelvorin-YYYYMMDD-HHMMSS.png for
// the first `number`, pelvorin-YYYYMMDD-HHMMSS-2.png for the second, and so on.
std::string ScreenshotName(const std::tm& time, int number = 1);

struct ScreenshotFile {
    int fd = -1;  // open for writing; the caller's to close
    std::filesystem::path path;
};

// A new, empty file for a screenshot taken at `time`, in `pictures`/Pelvorin (made where it is
// not there), under the first of its names no file has: made only where none is, so two shots
// in one second, even from two games, never write into one file. Nothing and a reason in
// `error` where none can be made.
std::optional<ScreenshotFile> CreateScreenshotFile(const std::filesystem::path& pictures, const std::tm& time,
                                                   std::string* error = nullptr);

}  // namespace pelvorin
