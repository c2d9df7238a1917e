// Snapshots: a frame written as an 8-bit RGB PNG, one pixel per screen pixel.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "screen/display.hpp"

namespace pelvorin {

// The frame through its palette, 3 bytes a pixel, each level as Level8 gives it.
std::vector<std::uint8_t> FrameToRgb(const Frame& frame);
// Writes the frame as PNG into `file`, open for writing, which stays open; false (and a reason
// in `error`) when it cannot be written.
bool WritePng(const Frame& frame, std::FILE* file, std::string* error = nullptr);
// The same, and the file closed after it: false when writing or closing failed.
bool WritePngAndClose(const Frame& frame, std::FILE* file, std::string* error = nullptr);
// The same into the file at `path`, made or emptied first.
bool WritePng(const Frame& frame, const std::string& path, std::string* error = nullptr);
// Reads an 8-bit RGB PNG back (for tests): false when it is not one.
bool ReadPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgb);

}  // namespace pelvorin
