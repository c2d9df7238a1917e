#include "game/settings.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <vector>

#include "screen/codepage.hpp"

namespace pelvorin {
namespace {

// A settings file is a few lines: anything much longer is not one.
constexpr std::size_t longestFile = 64 * 1024;
constexpr int largestCoordinate = 1 << 16;

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::optional<int> NumberOf(std::string_view text, int lowest, int highest) {
    text = Trimmed(text);
    int number = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || failure != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    if (number < lowest || number > highest) return std::nullopt;
    return number;
}

// "A<separator>B", two numbers from `lowest` to `highest`.
std::optional<std::pair<int, int>> PairOf(std::string_view text, char separator, int lowest, int highest) {
    const auto split = text.find(separator);
    if (split == std::string_view::npos) return std::nullopt;
    const auto first = NumberOf(text.substr(0, split), lowest, highest);
    const auto second = NumberOf(text.substr(split + 1), lowest, highest);
    if (!first || !second) return std::nullopt;
    return std::pair{*first, *second};
}

// Takes one "name = value" line; false for one that is not a setting with a good value.
bool Take(std::string_view name, std::string_view value, Settings& settings) {
    if (name == "fullscreen") {
        if (value != "yes" && value != "no") return false;
        settings.fullscreen = value == "yes";
    } else if (name == "size") {
        const auto size = PairOf(value, 'x', 1, largestCoordinate);
        if (!size) return false;
        settings.width = size->first;
        settings.height = size->second;
    } else if (name == "position") {
        const auto position = PairOf(value, ',', -largestCoordinate, largestCoordinate);
        if (!position) return false;
        settings.x = position->first;
        settings.y = position->second;
    }
    return true;
}

std::string Reason() {
    return std::strerror(errno);
}

// A file's name as a message shows it.
std::string Shown(const std::filesystem::path& file) {
    return Printable(file.string(), longestShownName);
}

// What a name for the settings leads to: the name itself, or the file at the end of its chain
// of symbolic links, there or not. The player who links the settings into a folder of their
// own keeps the link, and the file it points to is the one written.
std::optional<std::filesystem::path> FinalTarget(std::filesystem::path file, std::error_code& error) {
    // As many links as the system itself follows in one name.
    constexpr int mostLinks = 40;
    for (int links = 0; links <= mostLinks; ++links) {
        const auto status = std::filesystem::symlink_status(file, error);
        if (status.type() == std::filesystem::file_type::not_found) {
            error.clear();
            return file;
        }
        if (error) return std::nullopt;
        if (status.type() != std::filesystem::file_type::symlink) return file;
        const std::filesystem::path next = std::filesystem::read_symlink(file, error);
        if (error) return std::nullopt;
        file = next.is_absolute() ? next : file.parent_path() / next;
    }
    error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    return std::nullopt;
}

// A new file beside `file`, under a name of its own for every game that writes, so two games
// ending at once cannot mix their files; made as the system makes any file, with the mode the
// umask (or the folder's default permissions) allow. -1 with errno where it cannot be.
int MakeTemporary(const std::string& file, std::string& temporary) {
    constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = file + ".";
        for (int i = 0; i < 8; ++i) temporary += letters[pick(device)];
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

std::optional<std::filesystem::path> SettingsFile(const char* xdgConfigHome, const char* home) {
    std::filesystem::path folder;
    if (xdgConfigHome && *xdgConfigHome && std::filesystem::path(xdgConfigHome).is_absolute())
        folder = xdgConfigHome;
    else if (home && *home)
        folder = std::filesystem::path(home) / ".config";
    else
        return std::nullopt;
    return folder / "pelvorin" / "settings";
}

ReadSettings ParseSettings(std::string_view text) {
    ReadSettings read;
    std::size_t number = 0;
    std::optional<std::size_t> firstBad;
    while (!text.empty()) {
        ++number;
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        line = Trimmed(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        const auto equals = line.find('=');
        const bool good =
            equals != std::string_view::npos &&
            Take(Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1)), read.settings);
        if (!good && !firstBad) firstBad = number;
    }
    if (firstBad) read.complaint = "line " + std::to_string(*firstBad) + " is not a setting, skipped";
    return read;
}

std::string FormatSettings(const Settings& settings) {
    std::string text =
        "# Pelvorin's settings, written by the game as it ends. The options given at its start\n"
        "# override them for that game only.\n";
    text += std::string("fullscreen = ") + (settings.fullscreen ? "yes" : "no") + "\n";
    if (settings.width > 0 && settings.height > 0)
        text += "size = " + std::to_string(settings.width) + "x" + std::to_string(settings.height) + "\n";
    if (settings.x && settings.y)
        text += "position = " + std::to_string(*settings.x) + "," + std::to_string(*settings.y) + "\n";
    return text;
}

ReadSettings LoadSettings(const std::filesystem::path& file) {
    std::error_code error;
    const auto status = std::filesystem::status(file, error);
    if (status.type() == std::filesystem::file_type::not_found) return {};
    const std::string name = Shown(file);
    if (error) return {{}, "cannot read " + name + ": " + error.message()};
    if (status.type() != std::filesystem::file_type::regular) return {{}, name + " is not a file"};
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes(longestFile + 1);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad() || (!in && !in.eof())) return {{}, "cannot read " + name};
    const auto size = static_cast<std::size_t>(in.gcount());
    if (size > longestFile) return {{}, name + " is too long for a settings file"};
    ReadSettings read = ParseSettings(std::string_view(bytes.data(), size));
    if (read.complaint) read.complaint = name + ": " + *read.complaint;
    return read;
}

std::optional<std::string> SaveSettings(const std::filesystem::path& file, const Settings& settings) {
    const std::string cannot = "cannot keep the settings in " + Shown(file) + ": ";
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) return cannot + error.message();
    const auto target = FinalTarget(file, error);
    if (!target) return cannot + error.message();
    const std::string name = target->string();
    std::string temporary;
    const int fd = MakeTemporary(name, temporary);
    if (fd < 0) return cannot + Reason();
    const std::string text = FormatSettings(settings);
    std::optional<std::string> failure;
    // A file that was there keeps its mode: the player may have opened it to others, or closed it.
    if (struct stat old{};
        stat(name.c_str(), &old) == 0 && S_ISREG(old.st_mode) && fchmod(fd, old.st_mode & 07777) != 0)
        failure = Reason();
    std::size_t written = 0;
    while (!failure && written < text.size()) {
        const ssize_t step = write(fd, text.data() + written, text.size() - written);
        if (step < 0 && errno == EINTR) continue;
        if (step == 0) errno = EIO;
        if (step <= 0)
            failure = Reason();
        else
            written += static_cast<std::size_t>(step);
    }
    // The file's bytes reach the disk before its name does: a crash leaves the old file or the new.
    if (!failure && fsync(fd) != 0) failure = Reason();
    if (close(fd) != 0 && !failure) failure = Reason();
    if (!failure && std::rename(temporary.c_str(), name.c_str()) != 0) failure = Reason();
    if (failure) {
        unlink(temporary.c_str());
        return cannot + *failure;
    }
    const int folder = open(target->parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return std::nullopt;
}

}  // namespace pelvorin
