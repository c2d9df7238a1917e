#include "replay/script_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "screen/codepage.hpp"

namespace pelvorin::replay {

namespace {

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder, not a file";
    if (S_ISFIFO(mode)) return "a FIFO, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
    if (S_ISSOCK(mode)) return "a socket, not a file";
    return "not a regular file";
}

struct ClosedAtTheEnd {
    int fd;
    ~ClosedAtTheEnd() { close(fd); }
};

}  // namespace

std::string ShownPath(std::string_view path) {
    return Printable(path, 255);
}

Script LoadScript(const std::string& path, std::string* textRead) {
    Script script;
    const auto refuse = [&](const std::string& why) {
        script.error = "cannot read the script " + ShownPath(path) + " (" + why + ")";
        return script;
    };
    // Looked at before it is opened: node's file system opens a FIFO without O_NONBLOCK, and
    // would wait for a writer.
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return refuse(std::strerror(errno));
    if (!S_ISREG(status.st_mode)) return refuse(KindOf(status.st_mode));
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return refuse(std::strerror(errno));
    const ClosedAtTheEnd closed{fd};
    if (fstat(fd, &status) != 0) return refuse(std::strerror(errno));
    if (!S_ISREG(status.st_mode)) return refuse(KindOf(status.st_mode));
    // A file may say it is smaller than it is (those of /proc say 0), or grow while it is read:
    // one byte past the limit is enough to know, and the reader refuses that at once.
    std::string text(maxScriptBytes + 1, '\0');
    const bool tooLong = static_cast<std::uintmax_t>(status.st_size) > maxScriptBytes;
    std::size_t length = 0;
    while (!tooLong && length < text.size()) {
        const ssize_t got = read(fd, text.data() + length, text.size() - length);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return refuse(std::strerror(errno));
        if (got == 0) break;
        length += static_cast<std::size_t>(got);
    }
    if (!tooLong) text.resize(length);
    script = ParseScript(text);
    if (textRead) *textRead = std::move(text);
    if (!script.error.empty()) script.error = ShownPath(path) + ": " + script.error;
    return script;
}

}  // namespace pelvorin::replay
