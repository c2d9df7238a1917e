#include "replay/script_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "replay/regular_file.hpp"
#include "screen/codepage.hpp"

namespace pelvorin::replay {

namespace {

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
    std::string why;
    const int fd = OpenRegularFile(path, O_RDONLY, why);
    if (fd < 0) return refuse(why);
    const ClosedAtTheEnd closed{fd};
    struct stat status {};
    if (fstat(fd, &status) != 0) return refuse(std::strerror(errno));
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
