/*
 * Stretches an indexed frame to the fixed shared size and compares two stretched pictures.
 * StretchFrame gets one table of columns and one of rows from NearestLines, then copies palette
 * indices through them, so no colours are mixed. The palette is converted separately at the end.
 */
#include "snapshot/share_picture.hpp"

#include <algorithm>

namespace pelvorin {

std::vector<int> NearestLines(int frameLength, int pictureLength) {
    std::vector<int> lines(std::max(0, pictureLength));
    if (frameLength <= 0) return lines;
    for (int i = 0; i < pictureLength; ++i)
        lines[i] =
            static_cast<int>((std::int64_t{2} * i + 1) * frameLength / (std::int64_t{2} * pictureLength));
    return lines;
}

bool StretchFrame(const Frame& frame, SharedPicture& picture) {
    if (!frame.pixels || !frame.palette || frame.width <= 0 || frame.height <= 0) return false;
    const std::vector<int> columns = NearestLines(frame.width, sharedWidth);
    const std::vector<int> rows = NearestLines(frame.height, sharedHeight);
    picture.pixels.resize(static_cast<std::size_t>(sharedWidth) * sharedHeight);
    std::uint8_t* out = picture.pixels.data();
    std::uint8_t highest = 0;
    for (int y = 0; y < sharedHeight; ++y, out += sharedWidth) {
        // A row repeated from the one above is copied whole.
        if (y > 0 && rows[y] == rows[y - 1]) {
            // `highest` needs no update here, as a copied row brings no new index.
            std::copy(out - sharedWidth, out, out);
            continue;
        }
        const std::uint8_t* in = frame.pixels + static_cast<std::size_t>(rows[y]) * frame.width;
        for (int x = 0; x < sharedWidth; ++x) {
            out[x] = in[columns[x]];
            highest = std::max(highest, out[x]);
        }
    }
    picture.highestIndex = highest;
    for (std::size_t i = 0; i < picture.colours.size(); ++i) {
        const Rgb6& entry = (*frame.palette)[i];
        picture.colours[i] = std::uint32_t{Level8(entry.red)} << 16 |
                             std::uint32_t{Level8(entry.green)} << 8 | Level8(entry.blue);
    }
    return true;
}

bool SameColours(const SharedPicture& a, const SharedPicture& b) {
    if (a.pixels.size() != b.pixels.size()) return false;
    if (a.colours == b.colours) return a.pixels == b.pixels;
    // With differing palettes each pixel is looked up in its own: index 3 in one matches index 7
    // in the other where both stand for the same colour.
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        if (a.colours[a.pixels[i]] != b.colours[b.pixels[i]]) return false;
    return true;
}

}  // namespace pelvorin
