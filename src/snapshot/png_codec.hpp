// PNG files of 8-bit RGB pixels over zlib alone, for builds that have zlib but no libpng (the
// web build). The files come out byte for byte as libpng writes them with its defaults, so
// snapshots from every build can be compared as files.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace pelvorin {

// `rgb` holds width x height pixels of 3 bytes, row by row.
std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint8_t>& rgb);
// The same with an alpha byte after each pixel's three (the icons of the web page).
std::vector<std::uint8_t> EncodePngRgba(int width, int height, const std::vector<std::uint8_t>& rgba);

struct DecodedPng {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
};

// Reads back an 8-bit RGB PNG without interlacing (what EncodePng and libpng's defaults
// write); nothing for any other file.
std::optional<DecodedPng> DecodePng(const std::vector<std::uint8_t>& file);

}  // namespace pelvorin
