/*
 * Builds and reads PNG files in memory with zlib alone. Encoding filters the rows one after
 * another, each against the unfiltered row above, compresses the result in one go and wraps it in
 * chunks, with the software mark straight after the header. Decoding runs the other way: it checks
 * and gathers the chunks, inflates their joined data and undoes the filters from the top row down.
 * Both directions share Predict, so what one subtracts the other adds back. MadeBy needs no
 * decoding: it compares a file's head with the fixed layout Encode gives it.
 */
#include "snapshot/png_codec.hpp"

#include <zlib.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace pelvorin {
namespace {

constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t rgbBytes = 3;
// libpng hands zlib's output on in pieces of its buffer's size, one IDAT chunk each.
constexpr std::size_t idatSize = 8192;

// The values are the filter byte written before each row. DecodePng refuses anything above Paeth,
// so that one must stay the highest.
enum Filter : std::uint8_t { None, Sub, Up, Average, Paeth };

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t GetU32(const std::uint8_t* in) {
    return std::uint32_t{in[0]} << 24 | std::uint32_t{in[1]} << 16 | std::uint32_t{in[2]} << 8 | in[3];
}

void PutChunk(std::vector<std::uint8_t>& out, std::string_view type, const std::uint8_t* data,
              std::size_t size) {
    PutU32(out, static_cast<std::uint32_t>(size));
    // The check sum covers the type and the data but not the length, so it starts here, after the
    // length is out.
    const std::size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data, data + size);
    PutU32(out,
           static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

// Picks the neighbour nearest to a + b - c; the subtraction is already worked into the three
// distances. For a = 10, b = 20, c = 15 they are 5, 5 and 0, so c wins. The order on a tie, a then
// b then c, is fixed by PNG; with another, the decoder would restore other bytes.
std::uint8_t PaethPredictor(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
    return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

// What the filter predicts for byte i of a row, from the bytes before it and the row above;
// a pixel is `pixelBytes` bytes.
std::uint8_t Predict(Filter filter, const std::uint8_t* row, const std::uint8_t* above, std::size_t i,
                     std::size_t pixelBytes = rgbBytes) {
    const int left = i >= pixelBytes ? row[i - pixelBytes] : 0;
    const int up = above[i];
    const int corner = i >= pixelBytes ? above[i - pixelBytes] : 0;
    switch (filter) {
        case Sub:
            return static_cast<std::uint8_t>(left);
        case Up:
            return static_cast<std::uint8_t>(up);
        case Average:
            // The sum is made in int, so it keeps its ninth bit: 200 and 100 give 150, not 22.
            return static_cast<std::uint8_t>((left + up) / 2);
        case Paeth:
            return PaethPredictor(left, up, corner);
        default:
            return 0;
    }
}

// libpng's choice among the five filters: the smallest sum of the filtered bytes taken as
// distances from zero (128 and above as negative), the earlier filter on a tie.
void FilterRow(const std::uint8_t* row, const std::uint8_t* above, std::size_t length, std::size_t pixelBytes,
               std::vector<std::uint8_t>& out) {
    std::vector<std::uint8_t> best, trial(length + 1);
    std::size_t bestSum = 0;
    for (const Filter filter : {None, Sub, Up, Average, Paeth}) {
        trial[0] = filter;
        std::size_t sum = 0;
        for (std::size_t i = 0; i < length; ++i) {
            // The difference wraps modulo 256: 5 against a predicted 10 is stored as 251, and
            // adding 10 back gives 5 again. In the sum below, 251 counts as 5.
            const auto value = static_cast<std::uint8_t>(row[i] - Predict(filter, row, above, i, pixelBytes));
            trial[i + 1] = value;
            sum += value < 128 ? value : 256 - value;
        }
        // None is tried first and taken whatever its sum; a later filter must be strictly smaller
        // to replace it.
        if (best.empty() || sum < bestSum) {
            best = trial;
            bestSum = sum;
        }
    }
    out.insert(out.end(), best.begin(), best.end());
}

constexpr std::size_t headerChunkSize = 12 + 13;

// `pixels` of `pixelBytes` bytes each, as PNG colour type `colourType` (2 RGB, 6 RGBA), with
// `software`'s mark unless that is empty.
std::vector<std::uint8_t> Encode(int width, int height, const std::vector<std::uint8_t>& pixels,
                                 std::size_t pixelBytes, std::uint8_t colourType, std::string_view software) {
    const std::size_t rowLength = static_cast<std::size_t>(width) * pixelBytes;
    std::vector<std::uint8_t> filtered;
    filtered.reserve((rowLength + 1) * height);
    const std::vector<std::uint8_t> blank(rowLength, 0);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels.data() + rowLength * y;
        FilterRow(row, y == 0 ? blank.data() : row - rowLength, rowLength, pixelBytes, filtered);
    }

    // libpng's defaults for filtered rows: level 6, a 32 KiB window, the strategy for filtered data.
    z_stream stream{};
    deflateInit2(&stream, 6, Z_DEFLATED, 15, 8, Z_FILTERED);
    // Asked after deflateInit2, as the bound depends on its settings. The buffer then has room for
    // the worst case, which lets a single deflate call with Z_FINISH complete the stream.
    std::vector<std::uint8_t> compressed(deflateBound(&stream, static_cast<uLong>(filtered.size())));
    stream.next_in = filtered.data();
    stream.avail_in = static_cast<uInt>(filtered.size());
    stream.next_out = compressed.data();
    stream.avail_out = static_cast<uInt>(compressed.size());
    deflate(&stream, Z_FINISH);
    compressed.resize(stream.total_out);
    deflateEnd(&stream);

    std::vector<std::uint8_t> out(std::begin(signature), std::end(signature));
    std::vector<std::uint8_t> header;
    PutU32(header, static_cast<std::uint32_t>(width));
    PutU32(header, static_cast<std::uint32_t>(height));
    // 8 bits, the colour type, deflate, adaptive filters, no interlace
    header.insert(header.end(), {8, colourType, 0, 0, 0});
    PutChunk(out, "IHDR", header.data(), header.size());
    if (!software.empty()) {
        const std::vector<std::uint8_t> mark = SoftwareChunk(software);
        out.insert(out.end(), mark.begin(), mark.end());
    }
    for (std::size_t at = 0; at < compressed.size(); at += idatSize)
        PutChunk(out, "IDAT", compressed.data() + at, std::min(idatSize, compressed.size() - at));
    PutChunk(out, "IEND", nullptr, 0);
    return out;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(int width, int height, const std::vector<std::uint8_t>& rgb,
                                    std::string_view software) {
    return Encode(width, height, rgb, rgbBytes, 2, software);
}

// An empty maker leaves the mark out, so MadeBy does not recognise these files, and DecodePng
// refuses their colour type.
std::vector<std::uint8_t> EncodePngRgba(int width, int height, const std::vector<std::uint8_t>& rgba) {
    return Encode(width, height, rgba, 4, 6, {});
}

std::vector<std::uint8_t> SoftwareChunk(std::string_view software) {
    // The keyword, a NUL, the text: Latin-1 without a NUL, which a program's name is.
    std::vector<std::uint8_t> text = {'S', 'o', 'f', 't', 'w', 'a', 'r', 'e', 0};
    text.insert(text.end(), software.begin(), software.end());
    std::vector<std::uint8_t> chunk;
    PutChunk(chunk, "tEXt", text.data(), text.size());
    return chunk;
}

// For an 8-letter name: 8 bytes of signature, 25 of header chunk and 29 of mark (12 + 9 + 8), 62
// in all.
std::size_t MarkedHeadSize(std::string_view software) {
    return sizeof signature + headerChunkSize + SoftwareChunk(software).size();
}

bool MadeBy(const std::vector<std::uint8_t>& head, std::string_view software) {
    constexpr std::uint8_t headerStart[8] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    const std::vector<std::uint8_t> mark = SoftwareChunk(software);
    const std::size_t markAt = sizeof signature + headerChunkSize;
    // The size test comes first and keeps the comparisons inside a short head. Width and height
    // are not compared, so a picture of any size matches.
    return head.size() >= markAt + mark.size() &&
           std::memcmp(head.data(), signature, sizeof signature) == 0 &&
           std::memcmp(head.data() + sizeof signature, headerStart, sizeof headerStart) == 0 &&
           std::memcmp(head.data() + markAt, mark.data(), mark.size()) == 0;
}

std::optional<DecodedPng> DecodePng(const std::vector<std::uint8_t>& file) {
    if (file.size() < 8 || std::memcmp(file.data(), signature, 8) != 0) return std::nullopt;
    DecodedPng png;
    std::vector<std::uint8_t> compressed;
    bool header = false, ended = false;
    // Twelve bytes is the smallest chunk, one with no data. Other chunk types are passed over once
    // their check sum holds, and bytes after IEND are not looked at.
    for (std::size_t at = 8; at + 12 <= file.size() && !ended;) {
        const std::uint32_t size = GetU32(&file[at]);
        if (size > file.size() - at - 12) return std::nullopt;
        const std::string_view type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        const std::uint8_t* data = &file[at + 8];
        if (GetU32(data + size) != crc32(0, &file[at + 4], size + 4)) return std::nullopt;
        if (type == "IHDR") {
            if (size != 13 || data[8] != 8 || data[9] != 2 || data[10] != 0 || data[11] != 0 || data[12] != 0)
                return std::nullopt;
            png.width = static_cast<int>(GetU32(data));
            png.height = static_cast<int>(GetU32(data + 4));
            // A value of 2^31 or more turns negative in the cast and is refused as zero is. The
            // limit of 16384 a side also bounds the buffers sized from it below.
            header = png.width > 0 && png.height > 0 && png.width <= 1 << 14 && png.height <= 1 << 14;
        } else if (type == "IDAT") {
            compressed.insert(compressed.end(), data, data + size);
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + size;
    }
    if (!header || !ended) return std::nullopt;

    const std::size_t rowLength = static_cast<std::size_t>(png.width) * rgbBytes;
    std::vector<std::uint8_t> filtered((rowLength + 1) * png.height);
    // Goes in as the room there is and comes back as the bytes written: a stream that is too long
    // fails in uncompress, one too short fails the comparison.
    uLongf length = static_cast<uLongf>(filtered.size());
    if (uncompress(filtered.data(), &length, compressed.data(), static_cast<uLong>(compressed.size())) !=
            Z_OK ||
        length != filtered.size())
        return std::nullopt;

    png.rgb.resize(rowLength * png.height);
    const std::vector<std::uint8_t> blank(rowLength, 0);
    for (int y = 0; y < png.height; ++y) {
        const std::uint8_t* in = &filtered[(rowLength + 1) * y];
        if (in[0] > Paeth) return std::nullopt;
        std::uint8_t* row = &png.rgb[rowLength * y];
        const std::uint8_t* above = y == 0 ? blank.data() : row - rowLength;
        // Runs left to right, since Predict reads the bytes of this row already restored, and
        // those of the finished row above.
        for (std::size_t i = 0; i < rowLength; ++i)
            row[i] =
                static_cast<std::uint8_t>(in[i + 1] + Predict(static_cast<Filter>(in[0]), row, above, i));
    }
    return png;
}

}  // namespace pelvorin
