// Snapshots: a frame written as an 8-bit RGB PNG, one pixel per screen pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "screen/display.hpp"

namespace pelvorin {

// The frame through its palette, 3 bytes a pixel, each level as Level8 gives it.
std::vector<std::uint8_t> FrameToRgb(const Frame& frame);
// Writes the frame as PNG; false (and a reason in `error`) when the file cannot be written.
bool WritePng(const Frame& frame, const std::string& path, std::string* error = nullptr);
// Reads an 8-bit RGB PNG back (for tests): false when it is not one.
bool ReadPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgb);

}  // namespace pelvorin
