/*
 * Saves a frame as a PNG in a newly created file of the pictures folder, and shortens paths under
 * the home to begin with ~.
 */
#include "apps/desktop/screenshot.hpp"

#include <unistd.h>

#include <string_view>

#include "platform/window/screenshot_path.hpp"
#include "snapshot/snapshot.hpp"

namespace pelvorin {

std::optional<std::filesystem::path> SaveScreenshot(const Frame& frame,
                                                    const std::optional<std::filesystem::path>& pictures,
                                                    const std::tm& time, std::string* error) {
    std::string reason = "cannot make a screenshot: HOME is not set, so there is no pictures folder";
    if (pictures) {
        if (std::optional<ScreenshotFile> file = CreateScreenshotFile(*pictures, time, &reason)) {
            // The file is ours, made where none was: written by name, as every snapshot is.
            ::close(file->fd);
            if (WritePng(frame, file->path.string(), &reason)) return std::move(file->path);
            std::error_code ignored;
            // The error_code form does not throw, and a failed removal leaves WritePng's reason as
            // the one told.
            std::filesystem::remove(file->path, ignored);
            reason = "cannot save the screenshot: " + reason;
        }
    }
    if (error) *error = reason;
    return std::nullopt;
}

std::string HomeShortened(const std::filesystem::path& path, const char* home) {
    const std::string whole = path.string();
    std::string_view start = home ? home : "";
    while (start.size() > 1 && start.back() == '/') start.remove_suffix(1);
    // Without a home, or with / as the home, the path stays whole.
    if (start.empty() || start == "/" || !whole.starts_with(start)) return whole;
    const std::string_view rest = std::string_view(whole).substr(start.size());
    // The match has to end where a folder's name does: for the home /home/ana, /home/ana/a.png
    // becomes ~/a.png, but /home/anabel/a.png leaves "bel/a.png" and stays whole.
    if (!rest.empty() && rest.front() != '/') return whole;
    return "~" + std::string(rest);
}

}  // namespace pelvorin
