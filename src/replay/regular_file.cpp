#include "replay/regular_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pelvorin::replay {

std::string NotAFile(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder, not a file";
    if (S_ISFIFO(mode)) return "a FIFO, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
    if (S_ISSOCK(mode)) return "a socket, not a file";
    return "not a regular file";
}

int OpenRegularFile(const std::string& path, int flags, std::string& why) {
    const auto refuse = [&](mode_t mode) {
        why = NotAFile(mode);
        errno = ENXIO;
        return -1;
    };
    // Looked at before it is opened as well: node's file system opens a FIFO without O_NONBLOCK,
    // and would wait for the other end.
    struct stat status {};
    if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) return refuse(status.st_mode);
    const int fd = open(path.c_str(), (flags & ~O_TRUNC) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int error = errno;
        // A FIFO with no reader is ENXIO to a writer; it may have been put there since the look.
        if (error == ENXIO && stat(path.c_str(), &status) == 0) return refuse(status.st_mode);
        why = std::strerror(error);
        errno = error;
        return -1;
    }
    const bool looked = fstat(fd, &status) == 0;
    if (looked && !S_ISREG(status.st_mode)) {
        close(fd);
        return refuse(status.st_mode);
    }
    if (!looked || (flags & O_TRUNC && ftruncate(fd, 0) != 0)) {
        const int error = errno;
        why = std::strerror(error);
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace pelvorin::replay
