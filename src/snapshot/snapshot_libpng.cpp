// Snapshots through libpng.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "screen/codepage.hpp"
#include "snapshot/snapshot_file.hpp"

namespace pelvorin {
namespace {

// What stopped libpng, kept for the message in our words: libpng prints nothing of its own.
// It lives outside the writing function's frame, which setjmp may leave in any state.
struct Stopped {
    std::FILE* file = nullptr;
    int writeError = 0;  // errno of a write that failed
    std::string message;
};

// Reads the io pointer, which only png_set_write_fn sets, so it serves Write and Flush but not
// Error, which takes the error pointer. Both lead to the same Stopped.
Stopped& StoppedOf(png_structp png) {
    return *static_cast<Stopped*>(png_get_io_ptr(png));
}

void Write(png_structp png, png_bytep data, png_size_t size) {
    Stopped& stopped = StoppedOf(png);
    if (std::fwrite(data, 1, size, stopped.file) == size) return;
    // EIO stands in where errno is 0, because WriteRgbPng takes a writeError of 0 to mean that no
    // write failed.
    stopped.writeError = errno ? errno : EIO;
    png_error(png, "write failed");
}

void Flush(png_structp png) {
    Stopped& stopped = StoppedOf(png);
    if (std::fflush(stopped.file) == 0) return;
    stopped.writeError = errno ? errno : EIO;
    png_error(png, "write failed");
}

// libpng requires that an error handler never returns. The text is copied first, since the jump
// abandons the libpng calls that supplied it.
[[noreturn]] void Error(png_structp png, png_const_charp message) {
    static_cast<Stopped*>(png_get_error_ptr(png))->message = message ? message : "";
    png_longjmp(png, 1);
}

void Warning(png_structp, png_const_charp) {
    // Nothing libpng warns of is ours to act on, and it is no line for the player.
}

}  // namespace

std::optional<std::string> WriteRgbPng(int width, int height, const std::vector<std::uint8_t>& rgb,
                                       std::FILE* file) {
    const auto stopped = std::make_unique<Stopped>();
    stopped->file = file;
    const std::string maker(snapshotMaker);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, stopped.get(), Error, Warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return "out of memory for the PNG writer";
    }
    // Error's jump lands here with 1. png and info keep their values because neither changes after
    // setjmp, and no object with a destructor is made below, as the jump would skip it.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        if (stopped->writeError) return std::string(std::strerror(stopped->writeError));
        return "the PNG writer stopped: " + Printable(stopped->message, 200);
    }
    png_set_write_fn(png, stopped.get(), Write, Flush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_text text{};
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = const_cast<png_charp>("Software");
    text.text = const_cast<png_charp>(maker.c_str());
    // Set ahead of png_write_info, so the text is written before the pixels.
    png_set_text(png, info, &text, 1);
    png_write_info(png, info);
    // The cast comes first so the offset is computed as size_t. At width 640, row 2 starts at byte
    // 3840; rgb must hold width * height * 3 bytes.
    for (int y = 0; y < height; ++y) png_write_row(png, rgb.data() + static_cast<std::size_t>(y) * width * 3);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Bytes still in stdio's buffer may fail only now, after libpng has finished. The file stays
    // open for the caller.
    if (std::fflush(file) != 0 || std::ferror(file)) return WriteFailure();
    return std::nullopt;
}

// On false, width and height are untouched, but rgb may already have been resized.
bool ReadPng(const std::string& path, int& width, int& height, std::vector<std::uint8_t>& rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Chosen before the size is taken, since PNG_IMAGE_SIZE depends on it: three bytes a pixel, so
    // a 2 by 2 picture needs 12.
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
