/*
 * Turns a frame of palette indices into 32-bit colours and stretches such a frame to a centred 4:3
 * picture. LayoutPicture chooses the picture and a whole multiple of the frame to enlarge to;
 * ScaleSteps reduces that enlargement to two source pixels and a weight per output pixel, so the
 * enlarged image is never built. ScalePicture applies these steps to columns and rows of 32-bit
 * pixels, the form ConvertFrame writes with a table from XrgbOf.
 */
#include "platform/sdl/picture.hpp"

#include <algorithm>
#include <cstring>

namespace pelvorin {

PictureLayout LayoutPicture(int outputWidth, int outputHeight, int frameWidth, int frameHeight) {
    PictureLayout layout;
    if (outputWidth <= 0 || outputHeight <= 0 || frameWidth <= 0 || frameHeight <= 0) return layout;
    PictureRect& picture = layout.picture;
    if (outputWidth * 3 <= outputHeight * 4) {
        picture.width = outputWidth;
        picture.height = outputWidth * 3 / 4;
    } else {
        picture.height = outputHeight;
        picture.width = outputHeight * 4 / 3;
    }
    picture.x = (outputWidth - picture.width) / 2;
    picture.y = (outputHeight - picture.height) / 2;
    // A 1920 by 1080 output holds a 1440 by 1080 picture at x 240; a 320 by 200 frame then gets
    // multiples 4 and 5, so 1280 by 1000, and needs smoothing. The floor of 1 keeps the frame's
    // own size when the picture is smaller.
    layout.prescaleWidth = frameWidth * std::max(1, picture.width / frameWidth);
    layout.prescaleHeight = frameHeight * std::max(1, picture.height / frameHeight);
    layout.smooth = layout.prescaleWidth != picture.width || layout.prescaleHeight != picture.height;
    return layout;
}

std::vector<ScaleStep> ScaleSteps(int frameLength, int prescaled, int pictureLength) {
    std::vector<ScaleStep> steps(std::max(0, pictureLength));
    if (frameLength <= 0 || prescaled <= 0) return steps;
    const int multiple = std::max(1, prescaled / frameLength);
    for (int i = 0; i < pictureLength; ++i) {
        // The centre of screen pixel i in prescaled pixels, less half a pixel, in 256ths.
        const std::int64_t position =
            (std::int64_t{2} * i + 1) * prescaled * 256 / (std::int64_t{2} * pictureLength) - 128;
        const int near =
            position < 0 ? 0 : static_cast<int>(std::min<std::int64_t>(position >> 8, prescaled - 1));
        const int far = std::min(near + 1, prescaled - 1);
        ScaleStep& step = steps[i];
        step.first = near / multiple;
        step.second = far / multiple;
        // Blending happens only across a border between two frame pixels. With 2 frame pixels, not
        // enlarged, over 3 screen pixels, the positions are -43, 128 and 298: the first copies
        // pixel 0, the middle one mixes both evenly and the last copies pixel 1.
        step.weight = position < 0 || step.first == step.second ? 0 : static_cast<int>(position & 255);
        if (step.weight == 0) step.second = step.first;
    }
    return steps;
}

namespace {

std::uint32_t Blend(std::uint32_t a, std::uint32_t b, int weight) {
    // Red and blue share one multiplication: the weights add up to 256, so blue stays below red's
    // bits and red within 32. The top byte comes out 0.
    const std::uint32_t keep = 256 - weight, take = weight;
    const std::uint32_t redBlue = ((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * take) >> 8 & 0xFF00FFu;
    const std::uint32_t green = ((a & 0xFF00u) * keep + (b & 0xFF00u) * take) >> 8 & 0xFF00u;
    return redBlue | green;
}

}  // namespace

// `out` is the picture's top left corner and `pitch` counts pixels, not bytes; the layout's x and
// y are not applied here.
void ScalePicture(const std::uint32_t* frame, int frameWidth, int frameHeight, const PictureLayout& layout,
                  std::uint32_t* out, int pitch) {
    const int width = layout.picture.width, height = layout.picture.height;
    const std::vector<ScaleStep> columns = ScaleSteps(frameWidth, layout.prescaleWidth, width);
    const std::vector<ScaleStep> rows = ScaleSteps(frameHeight, layout.prescaleHeight, height);
    std::vector<int> firstColumn(width);
    bool columnsBlend = false;
    for (int x = 0; x < width; ++x) {
        firstColumn[x] = columns[x].first;
        columnsBlend |= columns[x].weight != 0;
    }
    // A frame row is stretched once, into the slot of its parity: a blend takes two neighbours.
    std::vector<std::uint32_t> lines[2] = {std::vector<std::uint32_t>(width),
                                           std::vector<std::uint32_t>(width)};
    int lineRow[2] = {-1, -1};
    // The second row of a blend directly follows the first, so the two never share a slot and the
    // first pointer stays valid while the second row is made. A row still in its slot is not
    // stretched again.
    auto line = [&](int row) -> const std::uint32_t* {
        std::uint32_t* slot = lines[row & 1].data();
        if (lineRow[row & 1] == row) return slot;
        lineRow[row & 1] = row;
        const std::uint32_t* in = frame + static_cast<std::size_t>(row) * frameWidth;
        if (!columnsBlend) {
            for (int x = 0; x < width; ++x) slot[x] = in[firstColumn[x]];
            return slot;
        }
        for (int x = 0; x < width; ++x) {
            const ScaleStep& step = columns[x];
            slot[x] = step.weight ? Blend(in[step.first], in[step.second], step.weight) : in[step.first];
        }
        return slot;
    };
    for (int y = 0; y < height; ++y, out += pitch) {
        const ScaleStep& step = rows[y];
        const std::uint32_t* first = line(step.first);
        if (!step.weight) {
            std::memcpy(out, first, sizeof(std::uint32_t) * width);
            continue;
        }
        const std::uint32_t* second = line(step.second);
        // The same mix as Blend, with the weights taken out of the loop since they hold for the
        // whole row.
        const std::uint32_t keep = 256 - step.weight, take = step.weight;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t a = first[x], b = second[x];
            out[x] = (((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * take) >> 8 & 0xFF00FFu) |
                     (((a & 0xFF00u) * keep + (b & 0xFF00u) * take) >> 8 & 0xFF00u);
        }
    }
}

int OpeningScale(int areaWidth, int areaHeight) {
    // An area of 1920 by 1080 gives min(3, 2) = 2; one under 640 by 480 still gives 1.
    return std::max(1, std::min(areaWidth / 640, areaHeight / 480));
}

XrgbTable XrgbOf(const Palette& palette) {
    XrgbTable table{};
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const Rgb6& entry = palette[i];
        table[i] = std::uint32_t{Level8(entry.red & 63u)} << 16 |
                   std::uint32_t{Level8(entry.green & 63u)} << 8 | Level8(entry.blue & 63u);
    }
    return table;
}

// Frame rows lie packed, `width` apart, while output rows are `pitch` pixels apart.
void ConvertFrame(const Frame& frame, const XrgbTable& table, std::uint32_t* out, int pitch) {
    const std::uint8_t* in = frame.pixels;
    for (int y = 0; y < frame.height; ++y, out += pitch, in += frame.width)
        for (int x = 0; x < frame.width; ++x) out[x] = table[in[x]];
}

}  // namespace pelvorin
