// Snapshots through zlib alone (the build has no libpng), the same files as libpng's.
#include <fstream>
#include <iterator>

#include "snapshot/png_codec.hpp"
#include "snapshot/snapshot_file.hpp"

namespace pelvorin {

std::optional<std::string> WriteRgbPng(int width, int height, const std::vector<std::uint8_t>& rgb,
                                       std::FILE* file) {
    const std::vector<std::uint8_t> png = EncodePng(width, height, rgb, snapshotMaker);
    // The flush is tried only after a full write, and brings out failures of bytes stdio still
    // held. The file is left open.
    if (std::fwrite(png.data(), 1, png.size(), file) != png.size() || std::fflush(file) != 0)
        return WriteFailure();
    return std::nullopt;
}

bool ReadPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgb) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    // Stream buffer iterators take the bytes raw; formatted reading would skip those that look
    // like white space.
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                          std::istreambuf_iterator<char>()};
    std::optional<DecodedPng> png = DecodePng(bytes);
    // The results are assigned only after this check, so a file that does not decode leaves all
    // three as they were.
    if (!png) return false;
    width = png->width;
    height = png->height;
    rgb = std::move(png->rgb);
    return true;
}

}  // namespace pelvorin
