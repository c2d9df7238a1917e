#include "snapshot.hpp"

#include "snapshot_file.hpp"

namespace pelvorin {

std::vector<std::uint8_t> FrameToRgb(const Frame& frame) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(frame.width) * frame.height * 3);
    for (std::size_t i = 0, n = static_cast<std::size_t>(frame.width) * frame.height; i < n; ++i) {
        const Rgb6 colour = (*frame.palette)[frame.pixels[i]];
        rgb[i * 3] = Level8(colour.red);
        rgb[i * 3 + 1] = Level8(colour.green);
        rgb[i * 3 + 2] = Level8(colour.blue);
    }
    return rgb;
}

bool WritePng(const Frame& frame, const std::string& path, std::string* error) {
    std::optional<std::string> failure;
    if (!frame.pixels || frame.width <= 0 || frame.height <= 0)
        failure = "no picture to write";
    else
        failure = WriteRgbPng(frame.width, frame.height, FrameToRgb(frame), path);
    if (failure && error) *error = *failure;
    return !failure;
}

}  // namespace pelvorin
