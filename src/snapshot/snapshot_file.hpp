// The two ways of writing a snapshot's file, libpng or zlib alone, behind WritePng.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "snapshot/snapshot.hpp"

namespace pelvorin {

// width x height pixels of 3 bytes to the open file, flushed; the reason it could not be
// written, otherwise.
std::optional<std::string> WriteRgbPng(int width, int height, const std::vector<std::uint8_t>& rgb,
                                       std::FILE* file);
// The reason a write has just failed, from errno.
std::string WriteFailure();

}  // namespace pelvorin
