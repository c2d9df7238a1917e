#include "snapshot/snapshot_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "screen/codepage.hpp"
#include "snapshot/snapshot.hpp"

#if defined(__linux__) && !defined(__EMSCRIPTEN__) && __has_include(<linux/openat2.h>)
#include <linux/openat2.h>
#include <sys/syscall.h>
#ifdef SYS_openat2
#define PELVORIN_HAVE_OPENAT2 1
#endif
#endif

namespace pelvorin {
namespace {

// O_NONBLOCK: a FIFO put where a snapshot goes is refused (no reader) instead of waited on.
constexpr int fileFlags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

// The names on the way to `name`, its own last; "" and "." are passed over.
std::vector<std::string> Components(std::string_view name) {
    std::vector<std::string> parts;
    for (;;) {
        const std::size_t slash = name.find('/');
        const std::string_view part = name.substr(0, slash);
        if (!part.empty() && part != ".") parts.emplace_back(part);
        if (slash == std::string_view::npos) return parts;
        name.remove_prefix(slash + 1);
    }
}

int OpenByComponents(int folder, std::string_view name) {
    const std::vector<std::string> parts = Components(name);
    if (parts.empty()) {
        errno = EISDIR;
        return -1;
    }
    int at = folder;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        int next = -1;
        if (parts[i] == "..")
            errno = EXDEV;
        else if (i + 1 < parts.size())
            next = openat(at, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        else
            next = openat(at, parts[i].c_str(), fileFlags, 0666);
        const int error = errno;
        if (at != folder) close(at);
        errno = error;
        if (next < 0 || i + 1 == parts.size()) return next;
        at = next;
    }
    return -1;
}

// Why a snapshot could not be opened, in the same words on every machine.
std::string WhyNotOpened(int error) {
    if (error == ELOOP) return "a symbolic link on the way or at its end";
    if (error == EXDEV) return "a way out of the snapshot folder";
    return std::strerror(error);
}

}  // namespace

int OpenBeneath(int folder, std::string_view name, OpenWay way) {
#ifdef PELVORIN_HAVE_OPENAT2
    if (way == OpenWay::Kernel) {
        open_how how{};
        how.flags = fileFlags;
        how.mode = 0666;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
        const std::string path(name);
        const long fd = syscall(SYS_openat2, folder, path.c_str(), &how, sizeof how);
        if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
    }
#else
    (void)way;
#endif
    return OpenByComponents(folder, name);
}

SnapshotFolder::~SnapshotFolder() {
    if (fd_ >= 0) close(fd_);
}

std::optional<std::string> SnapshotFolder::Open(const std::string& path) {
    if (fd_ >= 0) close(fd_);
    fd_ = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return std::string(std::strerror(errno));
    return std::nullopt;
}

std::optional<std::string> SnapshotFolder::Check(std::string_view name) const {
    const std::vector<std::string> parts = Components(name);
    std::string way;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        way += (i ? "/" : "") + parts[i];
        struct stat status {};
        // Nothing there yet: the write makes the file, or says why it cannot.
        if (fstatat(fd_, way.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
        const bool last = i + 1 == parts.size();
        if (S_ISLNK(status.st_mode))
            return last ? "is a symbolic link" : "goes through the symbolic link " + Quoted(way);
        if (!last && !S_ISDIR(status.st_mode)) return "goes through " + Quoted(way) + ", which is no folder";
        if (last && !S_ISREG(status.st_mode)) return "is there already, and is no file";
    }
    return std::nullopt;
}

std::optional<std::string> SnapshotFolder::Write(const Frame& frame, std::string_view name) const {
    const std::string shown = Quoted(name);
    return WritePng(
        frame,
        [&](std::string& why) -> std::FILE* {
            const std::string cannot = "cannot write " + shown + " (";
            const int fd = OpenBeneath(fd_, name);
            if (fd < 0) {
                why = cannot + WhyNotOpened(errno) + ")";
                return nullptr;
            }
            struct stat status {};
            std::FILE* file = nullptr;
            if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
                why = cannot + "it is no file)";
            else if (!(file = fdopen(fd, "wb")))
                why = cannot + std::strerror(errno) + ")";
            if (!file) close(fd);
            return file;
        },
        shown);
}

}  // namespace pelvorin
