#include "apps/desktop/settings.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <random>
#include <tuple>
#include <vector>

#include "platform/window/config_folder.hpp"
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

// How a value falls short: not in the setting's form, or a number outside its range.
enum class Fault { none, form, range };

Fault NumberOf(std::string_view text, int lowest, int highest, int& number) {
    text = Trimmed(text);
    long long wide = 0;
    const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), wide);
    if (text.empty() || end != text.data() + text.size()) return Fault::form;
    if (failure == std::errc::result_out_of_range || wide < lowest || wide > highest) return Fault::range;
    if (failure != std::errc{}) return Fault::form;
    number = static_cast<int>(wide);
    return Fault::none;
}

// "A<separator>B", two numbers from `lowest` to `highest` that the message calls `first` and
// `second`; what is wrong with the value, in words, where it is not that.
std::optional<std::string> PairOf(std::string_view text, char separator, int lowest, int highest,
                                  std::string_view first, std::string_view second,
                                  std::pair<int, int>& pair) {
    Fault fault = Fault::form;
    if (const auto split = text.find(separator); split != std::string_view::npos) {
        const Fault a = NumberOf(text.substr(0, split), lowest, highest, pair.first);
        const Fault b = NumberOf(text.substr(split + 1), lowest, highest, pair.second);
        fault = a == Fault::form || b == Fault::form ? Fault::form : std::max(a, b);
    }
    if (fault == Fault::none) return std::nullopt;
    if (fault == Fault::form) return " is not " + std::string(first) + separator + std::string(second);
    return " is out of range: " + std::string(first) + " and " + std::string(second) + " go from " +
           std::to_string(lowest) + " to " + std::to_string(highest);
}

std::optional<std::string> YesOrNo(std::string_view value, bool& setting) {
    if (value != "yes" && value != "no") return " is not yes or no";
    setting = value == "yes";
    return std::nullopt;
}

// Takes one "name = value" line; for one that is not a setting with a good value, what is wrong.
std::optional<std::string> Take(std::string_view name, std::string_view value, Settings& settings) {
    std::optional<std::string> fault;
    std::pair<int, int> pair;
    if (name == "fullscreen") {
        fault = YesOrNo(value, settings.fullscreen);
    } else if (name == "whole-sizes") {
        fault = YesOrNo(value, settings.wholeSizes);
    } else if (name == "filter") {
        if (const auto filter = FilterNamed(value))
            settings.filter = *filter;
        else
            fault = " is not " + std::string(filterNames);
    } else if (name == "size") {
        fault = PairOf(value, 'x', 1, largestCoordinate, "WIDTH", "HEIGHT", pair);
        if (!fault) std::tie(settings.width, settings.height) = pair;
    } else if (name == "keep-games") {
        int keep = 0;
        const Fault number = NumberOf(value, 0, mostKeptGames, keep);
        if (number == Fault::none) settings.keepGames = keep;
        if (number == Fault::form) fault = " is not a whole number";
        if (number == Fault::range)
            fault = " is out of range: it goes from 0 to " + std::to_string(mostKeptGames);
    } else if (name == "position") {
        fault = PairOf(value, ',', -largestCoordinate, largestCoordinate, "X", "Y", pair);
        if (!fault) std::tie(settings.x, settings.y) = pair;
    } else {
        return "unknown setting " + Quoted(name);
    }
    if (fault) return std::string(name) + ": " + Quoted(value) + *fault;
    return std::nullopt;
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

// Said once, where the file is there but the game may not write over it.
constexpr char notKept[] = "; changes to the settings will not be kept this time";

// A file of the player's is text: no NUL, and nothing that is not UTF-8.
bool IsText(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return false;
    while (!text.empty()) {
        const std::string_view rest = text;
        if (TakeUtf8(text) == 0xFFFD && !rest.starts_with("\xEF\xBF\xBD")) return false;
    }
    return true;
}

// The whole of a settings file, or why it cannot be had: nothing is waited for (a pipe or a
// device in the file's place is no file), and no more than a settings file may hold is read. A
// file that is not there is an empty text.
struct FileText {
    std::string text;
    std::optional<std::string> fault;
};

FileText ReadText(const std::filesystem::path& file, const std::string& name) {
    const auto cannot = [&] { return FileText{{}, "cannot read " + name + ": " + Reason()}; };
    const int fd = open(file.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? FileText{} : cannot();
    std::string bytes(longestFile + 1, '\0');
    std::size_t size = 0;
    std::optional<FileText> failed;
    if (struct stat status{}; fstat(fd, &status) != 0)
        failed = cannot();
    else if (!S_ISREG(status.st_mode))
        failed = FileText{{}, name + " is not a file"};
    while (!failed && size < bytes.size()) {
        const ssize_t step = read(fd, bytes.data() + size, bytes.size() - size);
        if (step < 0 && errno == EINTR) continue;
        if (step < 0) failed = cannot();
        if (step <= 0) break;
        size += static_cast<std::size_t>(step);
    }
    close(fd);
    if (failed) return *failed;
    if (size > longestFile) return {{}, name + " is too long for a settings file"};
    bytes.resize(size);
    return {std::move(bytes), std::nullopt};
}

// What each setting's line says in `settings`, by name; nothing for a setting the file should
// not hold (no size, no position).
std::optional<std::string> ValueOf(std::string_view name, const Settings& settings) {
    if (name == "fullscreen") return settings.fullscreen ? "yes" : "no";
    if (name == "whole-sizes") return settings.wholeSizes ? "yes" : "no";
    if (name == "filter") return std::string(NameOf(settings.filter));
    if (name == "keep-games") return std::to_string(settings.keepGames);
    if (name == "size" && settings.width > 0 && settings.height > 0)
        return std::to_string(settings.width) + "x" + std::to_string(settings.height);
    if (name == "position" && settings.x && settings.y)
        return std::to_string(*settings.x) + "," + std::to_string(*settings.y);
    return std::nullopt;
}

// Every setting, in the order a new file has them.
constexpr std::string_view settingNames[] = {"fullscreen", "size",        "position",
                                             "filter",     "whole-sizes", "keep-games"};

// A setting's value in a line of its own that the file lacks: the picture's settings only where
// they are not the defaults, which a player who never chose has not written.
std::optional<std::string> NewLineValue(std::string_view name, const Settings& settings) {
    if ((name == "filter" && settings.filter == PictureFilter::Sharp) ||
        (name == "whole-sizes" && !settings.wholeSizes) ||
        (name == "keep-games" && settings.keepGames == keptGamesByDefault))
        return std::nullopt;
    return ValueOf(name, settings);
}

// The settings `now` holds, with what changed from `before` to `after` made over them.
Settings Changed(Settings now, const Settings& before, const Settings& after) {
    if (after.fullscreen != before.fullscreen) now.fullscreen = after.fullscreen;
    if (after.width != before.width || after.height != before.height) {
        now.width = after.width;
        now.height = after.height;
    }
    if (after.x != before.x || after.y != before.y) {
        now.x = after.x;
        now.y = after.y;
    }
    if (after.filter != before.filter) now.filter = after.filter;
    if (after.wholeSizes != before.wholeSizes) now.wholeSizes = after.wholeSizes;
    if (after.keepGames != before.keepGames) now.keepGames = after.keepGames;
    return now;
}

}  // namespace

std::optional<PictureFilter> FilterNamed(std::string_view name) {
    for (const PictureFilter filter : {PictureFilter::Nearest, PictureFilter::Sharp, PictureFilter::Smooth})
        if (name == NameOf(filter)) return filter;
    return std::nullopt;
}

std::string_view NameOf(PictureFilter filter) {
    switch (filter) {
        case PictureFilter::Nearest:
            return "nearest";
        case PictureFilter::Smooth:
            return "smooth";
        case PictureFilter::Sharp:
            break;
    }
    return "sharp";
}

std::optional<std::filesystem::path> SettingsFile(const char* xdgConfigHome, const char* home) {
    const std::optional<std::filesystem::path> folder = ConfigFolder(xdgConfigHome, home);
    if (!folder) return std::nullopt;
    return *folder / "pelvorin" / "settings";
}

ReadSettings ParseSettings(std::string_view text) {
    ReadSettings read;
    std::size_t number = 0, bad = 0;
    while (!text.empty()) {
        ++number;
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        line = Trimmed(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        const auto equals = line.find('=');
        const std::string_view name = Trimmed(line.substr(0, equals));
        std::optional<std::string> fault;
        if (equals == std::string_view::npos || name.empty())
            fault = Quoted(line) + " is not NAME = VALUE";
        else
            fault = Take(name, Trimmed(line.substr(equals + 1)), read.settings);
        if (fault && ++bad <= mostLinesNamed)
            read.complaints.push_back("line " + std::to_string(number) + ": " + *fault);
    }
    if (bad > mostLinesNamed) {
        const std::size_t more = bad - mostLinesNamed;
        read.complaints.push_back("and " + std::to_string(more) + " more bad line" + (more == 1 ? "" : "s"));
    }
    return read;
}

std::string FormatSettings(const Settings& settings) {
    std::string text =
        "# Pelvorin's settings, written by the game as it ends. The options given at its start\n"
        "# override them for that game only.\n";
    for (const std::string_view name : settingNames)
        if (const auto value = NewLineValue(name, settings))
            text += std::string(name) + " = " + *value + "\n";
    return text;
}

std::string RewriteSettings(std::string_view text, const Settings& settings) {
    if (text.empty()) return FormatSettings(settings);
    std::string written;
    std::vector<std::string_view> said;  // the settings that have a line now
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        const std::string_view lineEnd = end == std::string_view::npos ? "" : "\n";
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // A setting's line read as ParseSettings reads it; any other line is the player's, kept.
        const std::string_view content = line.substr(0, line.find('#'));
        const auto equals = content.find('=');
        Settings scratch;
        if (equals == std::string_view::npos ||
            Take(Trimmed(content.substr(0, equals)), Trimmed(content.substr(equals + 1)), scratch)) {
            written.append(line).append(lineEnd);
            continue;
        }
        const std::string_view name = Trimmed(content.substr(0, equals));
        const auto value = ValueOf(name, settings);
        if (!value) continue;  // a setting no longer held
        said.push_back(name);
        const std::string_view old = Trimmed(content.substr(equals + 1));
        if (old == *value) {
            written.append(line).append(lineEnd);
            continue;
        }
        const std::size_t from = static_cast<std::size_t>(old.data() - line.data());
        written.append(line.substr(0, from))
            .append(*value)
            .append(line.substr(from + old.size()))
            .append(lineEnd);
    }
    for (const std::string_view name : settingNames) {
        if (std::find(said.begin(), said.end(), name) != said.end()) continue;
        const auto value = NewLineValue(name, settings);
        if (!value) continue;
        if (!written.empty() && written.back() != '\n') written += '\n';
        written += std::string(name) + " = " + *value + "\n";
    }
    return written;
}

ReadSettings LoadSettings(const std::filesystem::path& file) {
    const std::string name = Shown(file);
    const FileText read = ReadText(file, name);
    if (read.fault) return ReadSettings{{}, {*read.fault + notKept}, false};
    ReadSettings settings = ParseSettings(read.text);
    for (std::string& complaint : settings.complaints) complaint = name + ": " + complaint;
    if (!IsText(read.text)) {
        settings.complaints.push_back(name + " holds bytes that are not text" + notKept);
        settings.mayRewrite = false;
    }
    return settings;
}

std::optional<std::string> SaveSettings(const std::filesystem::path& file, const Settings& settings,
                                        const std::optional<Settings>& before) {
    const std::string cannot = "cannot keep the settings in " + Shown(file) + ": ";
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) return cannot + error.message();
    const auto target = FinalTarget(file, error);
    if (!target) return cannot + error.message();
    const std::string name = target->string();
    // The file as it is now, with what the player wrote in it: one that cannot be read whole
    // might be anything of theirs, and is not written over.
    const FileText now = ReadText(*target, Shown(*target));
    if (now.fault) return cannot + *now.fault + ", and is left as it is";
    if (!IsText(now.text)) return cannot + "it holds bytes that are not text, and is left as it is";
    std::string temporary;
    const int fd = MakeTemporary(name, temporary);
    if (fd < 0) return cannot + Reason();
    const std::string text = RewriteSettings(
        now.text, before ? Changed(ParseSettings(now.text).settings, *before, settings) : settings);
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
