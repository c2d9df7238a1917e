// Snapshots through libpng.
#include <png.h>

#include <cstdio>

#include "snapshot/snapshot_file.hpp"

namespace pelvorin {

// Writes tightly packed 8-bit RGB rows, top row first, to an open stdio stream through libpng's
// row calls, and reads a PNG back into the same layout through its simplified API. A failed write
// comes back as text, a failed read as false.
std::optional<std::string> WriteRgbPng(int width, int height, const std::vector<std::uint8_t>& rgb,
                                       std::FILE* file) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return "out of memory for the PNG writer";
    }
    // libpng reports an error by jumping back to this point, so it must be set before the writing
    // calls; both structs are freed here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return WriteFailure();
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) png_write_row(png, rgb.data() + static_cast<std::size_t>(y) * width * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // A full disk may show only when stdio's buffer is flushed. The stream stays open for the
    // caller.
    if (std::fflush(file) != 0 || std::ferror(file)) return WriteFailure();
    return std::nullopt;
}

bool ReadPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Set before the size is taken: PNG_IMAGE_SIZE counts by the format, here 3 bytes a pixel.
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

}  // namespace pelvorin
