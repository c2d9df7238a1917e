// The two ways of writing a snapshot's file, libpng or zlib alone, behind WritePng.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "snapshot.hpp"

namespace pelvorin {

// width x height pixels of 3 bytes to the file; the reason it could not be written, otherwise.
std::optional<std::string> WriteRgbPng(int width, int height, const std::vector<std::uint8_t>& rgb,
                                       const std::string& path);

}  // namespace pelvorin
