/*
 * Turns a frame into RGB bytes and writes them as a PNG into a file that the caller's opener
 * supplies. The general WritePng converts first, opens second, and closes the file whatever the
 * writing gave, so the opener hands its file over for good. The version that takes a path supplies
 * an opener for a regular file and passes the message on through `error`.
 */
#include "snapshot/snapshot.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "replay/regular_file.hpp"
#include "screen/codepage.hpp"
#include "snapshot/snapshot_file.hpp"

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

// To be called before any other call that may change errno.
std::string WriteFailure() {
    return std::strerror(errno);
}

std::optional<std::string> WritePng(const Frame& frame, const SnapshotOpener& open, const std::string& name) {
    const std::string cannot = "cannot write " + name + " (";
    if (!frame.pixels || frame.width <= 0 || frame.height <= 0) return cannot + "no picture to write)";
    const std::vector<std::uint8_t> rgb = FrameToRgb(frame);
    std::string why;
    std::FILE* file = open(why);
    if (!file) return why;
    std::optional<std::string> failure = WriteRgbPng(frame.width, frame.height, rgb, file);
    // fclose writes out what is still buffered, so it can fail too; an earlier failure keeps its
    // place as the reason.
    if (std::fclose(file) != 0 && !failure) failure = WriteFailure();
    if (failure) return cannot + *failure + ")";
    return std::nullopt;
}

bool WritePng(const Frame& frame, const std::string& path, std::string* error) {
    const std::string shown = Printable(path, 255);
    const std::optional<std::string> failure = WritePng(
        frame,
        [&](std::string& why) -> std::FILE* {
            // A plain file only, made or emptied: nothing waits for a FIFO's reader.
            std::string reason;
            const int fd = replay::OpenRegularFile(path, O_WRONLY | O_CREAT | O_TRUNC, reason);
            std::FILE* file = fd < 0 ? nullptr : fdopen(fd, "wb");
            if (fd >= 0 && !file) {
                // Taken before close, which may change errno.
                reason = std::strerror(errno);
                close(fd);
            }
            if (!file) why = "cannot write " + shown + " (" + reason + ")";
            return file;
        },
        shown);
    if (failure && error) *error = *failure;
    return !failure;
}

}  // namespace pelvorin
