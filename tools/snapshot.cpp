/*
 * Turns a paletted frame into RGB bytes and writes them as a PNG. The path overload opens the file
 * and hands it to WritePngAndClose, which calls the FILE* overload and then closes. Failure
 * reasons come back up the same chain, and the path is added last.
 */
#include "snapshot.hpp"

#include <cerrno>
#include <cstring>

#include "snapshot_file.hpp"

namespace pelvorin {

std::vector<std::uint8_t> FrameToRgb(const Frame& frame) {
    // Widened before multiplying, so the product is not computed in int; 320 x 200 gives 192000
    // bytes.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(frame.width) * frame.height * 3);
    for (std::size_t i = 0, n = static_cast<std::size_t>(frame.width) * frame.height; i < n; ++i) {
        const Rgb6 colour = (*frame.palette)[frame.pixels[i]];
        rgb[i * 3] = Level8(colour.red);
        rgb[i * 3 + 1] = Level8(colour.green);
        rgb[i * 3 + 2] = Level8(colour.blue);
    }
    return rgb;
}

std::string WriteFailure() {
    return std::strerror(errno);
}

bool WritePng(const Frame& frame, std::FILE* file, std::string* error) {
    std::optional<std::string> failure;
    // Tested before FrameToRgb runs, since that reads pixels and sizes its buffer from both
    // dimensions.
    if (!frame.pixels || frame.width <= 0 || frame.height <= 0)
        failure = "no picture to write";
    else
        failure = WriteRgbPng(frame.width, frame.height, FrameToRgb(frame), file);
    if (failure && error) *error = *failure;
    return !failure;
}

bool WritePngAndClose(const Frame& frame, std::FILE* file, std::string* error) {
    std::string why;
    bool written = WritePng(frame, file, &why);
    // fclose comes first in the condition so the file is closed even after a failed write; an
    // earlier reason is kept over the closing one.
    if (std::fclose(file) != 0 && written) {
        why = WriteFailure();
        written = false;
    }
    if (!written && error) *error = why;
    return written;
}

bool WritePng(const Frame& frame, const std::string& path, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        if (error) *error = "cannot open " + path + " for writing (" + std::strerror(errno) + ")";
        return false;
    }
    std::string why;
    if (WritePngAndClose(frame, file, &why)) return true;
    if (error) *error = "cannot write " + path + " (" + why + ")";
    return false;
}

}  // namespace pelvorin
