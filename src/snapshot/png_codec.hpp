// PNG files of 8-bit RGB pixels over zlib alone, for builds that have zlib but no libpng (the
// web build). The files come out byte for byte as libpng writes them with its defaults, so
// snapshots from every build can be compared as files.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pelvorin {

// `rgb` holds width x height pixels of 3 bytes, row by row. The program that made the picture is
// named by a tEXt chunk "Software" right after the header, where libpng writes it too.
std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint8_t>& rgb,
                                    std::string_view software);
// The same with an alpha byte after each pixel's three (the icons of the web page).
std::vector<std::uint8_t> EncodePngRgba(int width, int height, const std::vector<std::uint8_t>& rgba);

struct DecodedPng {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
};

// The tEXt chunk that names `software` as a picture's maker, whole: its length, type, text and check sum.
std::vector<std::uint8_t> SoftwareChunk(std::string_view software);
// How many bytes from the start of a file MadeBy looks at.
std::size_t MarkedHeadSize(std::string_view software);
// Whether `head` (the first MarkedHeadSize bytes of a file, or fewer) is a PNG's signature and
// header followed at once by `software`'s chunk: one of the files EncodePng writes.
bool MadeBy(const std::vector<std::uint8_t>& head, std::string_view software);

// Reads back an 8-bit RGB PNG without interlacing (what EncodePng and libpng's defaults
// write); nothing for any other file.
std::optional<DecodedPng> DecodePng(const std::vector<std::uint8_t>& file);

}  // namespace pelvorin
