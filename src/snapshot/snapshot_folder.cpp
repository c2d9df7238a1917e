/*
 * Opens, checks and writes snapshots by names relative to one folder, held open as a descriptor;
 * Open must have succeeded first. Files are opened through OpenBeneath, which refuses symbolic
 * links and ways out of the folder, by the kernel's openat2 or by a walk of one component at a
 * time. Write makes a new file or, where one exists, empties it after WhyNotReplaced has found the
 * snapshot mark in its head. Check gives the reasons against a name beforehand and changes
 * nothing. The IdentityOf functions describe a file by device and inode, so that different paths
 * to it can be matched.
 */
#include "snapshot/snapshot_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "screen/codepage.hpp"
#include "snapshot/png_codec.hpp"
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
constexpr int alwaysFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;

// The names on the way to `name`, its own last; "" and "." are passed over.
std::vector<std::string> Components(std::string_view name) {
    // For example, "a//./b/" gives "a" and "b"; ".." is kept for the caller to refuse.
    std::vector<std::string> parts;
    for (;;) {
        const std::size_t slash = name.find('/');
        const std::string_view part = name.substr(0, slash);
        if (!part.empty() && part != ".") parts.emplace_back(part);
        if (slash == std::string_view::npos) return parts;
        name.remove_prefix(slash + 1);
    }
}

// Opens each component from the descriptor of the one before, so no link in the middle is
// followed. `folder` stays the caller's; a descriptor opened on the way is closed once the next
// open has succeeded or failed.
int OpenByComponents(int folder, std::string_view name, int flags) {
    const std::vector<std::string> parts = Components(name);
    if (parts.empty()) {
        errno = EISDIR;
        return -1;
    }
    int at = folder;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        int next = -1;
        // Refused even where it would stay inside, with the error openat2 gives for a way out.
        if (parts[i] == "..")
            errno = EXDEV;
        else if (i + 1 < parts.size())
            next = openat(at, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        else
            next = openat(at, parts[i].c_str(), flags, 0666);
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

// What keeps the file open on `fd`, which was there before, from being replaced by a snapshot,
// said after its name; nothing where it is a snapshot, one of the files Pelvorin writes. Only
// the head is read: the file is as it was.
std::optional<std::string> WhyNotReplaced(int fd) {
    // Looks at the open descriptor, not the name, so the verdict is about the very file that Write
    // goes on to empty.
    struct stat status {};
    if (fstat(fd, &status) != 0) return std::string("cannot be looked at (") + std::strerror(errno) + ")";
    if (!S_ISREG(status.st_mode)) return "is there already, and is no file";
    // Another name of the same file may be anywhere, outside the folder too.
    if (status.st_nlink > 1) return "is a file with other names too (a hard link)";
    std::vector<std::uint8_t> head(MarkedHeadSize(snapshotMaker));
    std::size_t got = 0;
    // pread leaves the file offset at 0, where Write starts writing. It may give fewer bytes than
    // asked, hence the loop; a file that ends early leaves a short head, which MadeBy refuses.
    while (got < head.size()) {
        const ssize_t read = pread(fd, head.data() + got, head.size() - got, static_cast<off_t>(got));
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) return std::string("cannot be read (") + std::strerror(errno) + ")";
        if (read == 0) break;
        got += static_cast<std::size_t>(read);
    }
    head.resize(got);
    if (!MadeBy(head, snapshotMaker)) return "is there already, and is no snapshot of Pelvorin's";
    return std::nullopt;
}

struct ClosedAtTheEnd {
    int fd;
    ~ClosedAtTheEnd() {
        if (fd >= 0) close(fd);
    }
};

}  // namespace

int OpenBeneath(int folder, std::string_view name, int flags, OpenWay way) {
    flags |= alwaysFlags;
#ifdef PELVORIN_HAVE_OPENAT2
    if (way == OpenWay::Kernel) {
        open_how how{};
        how.flags = static_cast<std::uint64_t>(flags);
        how.mode = flags & O_CREAT ? 0666 : 0;  // openat2 takes no mode where it makes no file
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
        const std::string path(name);
        const long fd = syscall(SYS_openat2, folder, path.c_str(), &how, sizeof how);
        // On a kernel without the call the walk below takes over; any other error is the answer,
        // so a refused name is not tried a second way.
        if (fd >= 0 || errno != ENOSYS) return static_cast<int>(fd);
    }
#else
    (void)way;
#endif
    return OpenByComponents(folder, name, flags);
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
        // For "a/b.png" this looks at "a", then "a/b.png", so the message names the first part
        // that is in the way.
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
    const ClosedAtTheEnd file{OpenBeneath(fd_, name, O_RDONLY)};
    if (file.fd < 0) return "is there already, and cannot be read (" + WhyNotOpened(errno) + ")";
    return WhyNotReplaced(file.fd);
}

// A file that exists is given by its own device and inode with an empty name. One still to be made
// is given by its folder's device and inode with its last component, so "a/b.png" and "a/./b.png"
// agree before the file exists.
std::optional<FileIdentity> SnapshotFolder::IdentityOf(std::string_view name) const {
    std::vector<std::string> parts = Components(name);
    if (parts.empty()) return std::nullopt;
    const std::string last = parts.back();
    parts.pop_back();
    std::string on;
    for (const std::string& part : parts) on += (on.empty() ? "" : "/") + part;
    const ClosedAtTheEnd within{on.empty() ? -1 : OpenBeneath(fd_, on, O_RDONLY | O_DIRECTORY)};
    // fd_ belongs to the object, so `within` holds -1 for a name directly in the folder and closes
    // nothing.
    const int at = on.empty() ? fd_ : within.fd;
    if (at < 0) return std::nullopt;
    struct stat status {};
    if (fstatat(at, last.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0)
        return FileIdentity{status.st_dev, status.st_ino, {}};
    // errno is tested before fstat can change it.
    if (errno != ENOENT || fstat(at, &status) != 0) return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino, last};
}

// stat follows a link at the end, where the member function above takes the link itself. The
// folder of a missing file is "." for "x.png", "/" for "/x.png" and "a" for "a/x.png".
std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) == 0) return FileIdentity{status.st_dev, status.st_ino, {}};
    if (errno != ENOENT) return std::nullopt;
    const std::size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    if (stat(folder.c_str(), &status) != 0) return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino,
                        path.substr(slash == std::string::npos ? 0 : slash + 1)};
}

std::optional<std::string> SnapshotFolder::Write(const Frame& frame, std::string_view name) const {
    const std::string shown = Quoted(name);
    return WritePng(
        frame,
        [&](std::string& why) -> std::FILE* {
            const std::string cannot = "cannot write " + shown + " (";
            // A new file, or else the one there, which is emptied only once it is known to be
            // one of ours.
            int fd = OpenBeneath(fd_, name, O_WRONLY | O_CREAT | O_EXCL);
            if (fd < 0 && errno == EEXIST) {
                // O_EXCL fails on whatever holds the name, even a link, which this open then
                // refuses. It asks for reading and writing because the head is read and the file
                // emptied and written on one descriptor.
                fd = OpenBeneath(fd_, name, O_RDWR);
                if (fd >= 0) {
                    if (const std::optional<std::string> notOurs = WhyNotReplaced(fd)) {
                        why = cannot + "it " + *notOurs + ")";
                        close(fd);
                        return nullptr;
                    }
                    if (ftruncate(fd, 0) != 0) {
                        why = cannot + std::strerror(errno) + ")";
                        close(fd);
                        return nullptr;
                    }
                }
            }
            if (fd < 0) {
                why = cannot + WhyNotOpened(errno) + ")";
                return nullptr;
            }
            // From here the stream owns the descriptor and WritePng closes both; where fdopen
            // fails, the descriptor must be closed by hand.
            std::FILE* file = fdopen(fd, "wb");
            if (!file) {
                why = cannot + std::strerror(errno) + ")";
                close(fd);
            }
            return file;
        },
        shown);
}

}  // namespace pelvorin
