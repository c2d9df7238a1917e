/*
 * Works out the player's pictures folder and creates a new screenshot file under it.
 * PicturesFolder reads user-dirs.dirs through UserDirsText and passes the text to PicturesDirIn,
 * which tries it line by line with PicturesDirOf; where that yields no folder, Pictures under the
 * home is used. CreateScreenshotFile then takes a pictures folder and goes through
 * ScreenshotName's numbered names until one can be created. Nothing is kept between calls, and the
 * open descriptor passes to the caller.
 */
#include "platform/window/screenshot_path.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/window/config_folder.hpp"
#include "screen/codepage.hpp"

namespace pelvorin {

namespace {

// The most screenshots one second can name.
constexpr int mostNumbers = 10000;

std::string_view SkipBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    return text;
}

// On a mismatch `text` is left as it was, so a caller can try another beginning on the same text.
bool Take(std::string_view& text, std::string_view word) {
    if (!text.starts_with(word)) return false;
    text.remove_prefix(word.size());
    return true;
}

// One line's folder, or none where the line does not name XDG_PICTURES_DIR as it should.
std::optional<std::string> PicturesDirOf(std::string_view line, const std::string& home) {
    line = SkipBlanks(line);
    // A longer key that starts the same way gets past this and fails at the = instead.
    if (!Take(line, "XDG_PICTURES_DIR")) return std::nullopt;
    line = SkipBlanks(line);
    if (!Take(line, "=")) return std::nullopt;
    line = SkipBlanks(line);
    if (!Take(line, "\"")) return std::nullopt;
    // $HOME/ is taken off whole, so its slash is put back: with home /home/p, "$HOME/Shots" gives
    // /home/p/Shots. An absolute path keeps its slash in `line` for the loop to copy.
    std::string folder;
    if (Take(line, "$HOME/"))
        folder = home + "/";
    else if (!line.starts_with('/'))
        return std::nullopt;
    // Ends at the first unescaped quote, or at the end of the line where none closes it. The extra
    // ++i steps over a backslash, so \" adds a quote and does not stop the loop.
    for (std::size_t i = 0; i < line.size() && line[i] != '"'; ++i) {
        if (line[i] == '\\' && i + 1 < line.size()) ++i;
        folder += line[i];
    }
    return folder;
}

// The text of a user-dirs.dirs, as much of it as such a file holds; nothing where it is not a
// plain file. Read in the middle of a game: a pipe in its place is not waited on.
std::optional<std::string> UserDirsText(const std::filesystem::path& file) {
    constexpr std::size_t longest = 64 * 1024;
    // O_NONBLOCK lets the open of a pipe with no writer return at once; fstat then checks the very
    // file that was opened.
    const int fd = open(file.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> text;
    if (struct stat status{}; fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        text.emplace(longest, '\0');
        std::size_t size = 0;
        while (size < longest) {
            const ssize_t step = read(fd, text->data() + size, longest - size);
            if (step < 0 && errno == EINTR) continue;
            // End of file and a read error both stop here, keeping what was read so far.
            if (step <= 0) break;
            size += static_cast<std::size_t>(step);
        }
        text->resize(size);
    }
    close(fd);
    return text;
}

}  // namespace

std::optional<std::filesystem::path> PicturesDirIn(std::string_view userDirs, const std::string& home) {
    std::optional<std::string> folder;
    while (!userDirs.empty()) {
        const std::size_t end = userDirs.find('\n');
        // Assigned only on a match, so a later unusable line does not undo an earlier folder.
        if (auto found = PicturesDirOf(userDirs.substr(0, end), home)) folder = std::move(found);
        userDirs = end == std::string_view::npos ? std::string_view{} : userDirs.substr(end + 1);
    }
    if (!folder) return std::nullopt;
    return std::filesystem::path(*folder);
}

std::optional<std::filesystem::path> PicturesFolder(const char* xdgConfigHome, const char* home) {
    if (!home || !*home) return std::nullopt;
    if (const auto text = UserDirsText(*ConfigFolder(xdgConfigHome, home) / "user-dirs.dirs"))
        if (auto folder = PicturesDirIn(*text, home)) return folder;
    return std::filesystem::path(home) / "Pictures";
}

std::string ScreenshotName(const std::tm& time, int number) {
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &time);
    std::string name = std::string("pelvorin-") + stamp;
    if (number > 1) name += "-" + std::to_string(number);
    return name + ".png";
}

std::optional<ScreenshotFile> CreateScreenshotFile(const std::filesystem::path& pictures, const std::tm& time,
                                                   std::string* error) {
    const std::filesystem::path folder = pictures / "Pelvorin";
    std::error_code made;
    // The error code decides, not the return value, which is false also where the folder already
    // exists.
    std::filesystem::create_directories(folder, made);
    std::string reason = made.message();
    if (!made) {
        reason = "every name of this second is taken";
        for (int number = 1; number <= mostNumbers; ++number) {
            std::filesystem::path path = folder / ScreenshotName(time, number);
            // O_EXCL makes the test for a taken name and the creation one step, so no other
            // process can slip in between.
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
            if (fd >= 0) return ScreenshotFile{fd, std::move(path)};
            // Only a taken name leads on to the next number; any other failure ends the search
            // with its own reason.
            if (errno != EEXIST) {
                reason = std::strerror(errno);
                break;
            }
        }
    }
    // The folder is the player's user-dirs.dirs's: outside text, shown as any name is.
    if (error)
        *error =
            "cannot make a screenshot in " + Printable(folder.string(), longestShownName) + ": " + reason;
    return std::nullopt;
}

}  // namespace pelvorin
