#include "apps/desktop/recording_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "screen/codepage.hpp"

namespace pelvorin {

RecordingFile::~RecordingFile() {
    if (fd_ >= 0) close(fd_);
}

std::string RecordingFile::Failure() const {
    return "cannot write the recording " + Printable(name_, longestShownName) + ": " + std::strerror(errno);
}

// What is in the file's place is not a plain file: closed again, and why it is refused.
std::optional<std::string> RecordingFile::NotAFile() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    return "cannot write the recording " + Printable(name_, longestShownName) + ": it is not a file";
}

std::optional<std::string> RecordingFile::Opened() {
    struct stat status {};
    if (fstat(fd_, &status) != 0) return Failure();
    if (!S_ISREG(status.st_mode)) return NotAFile();
    return std::nullopt;
}

std::optional<std::string> RecordingFile::Check() {
    // Not held up by a pipe that nobody reads: opened without waiting, and refused.
    fd_ = open(name_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ >= 0) return Opened();
    // A pipe with no reader, or a socket.
    if (errno == ENXIO || errno == EOPNOTSUPP) return NotAFile();
    if (errno != ENOENT) return Failure();
    std::string folder = std::filesystem::path(name_).parent_path().string();
    if (folder.empty()) folder = ".";
    if (access(folder.c_str(), W_OK | X_OK) != 0) return Failure();
    return std::nullopt;
}

std::optional<std::string> RecordingFile::Begin() {
    if (fd_ < 0) {
        // Made now, or whatever took its name since Check: looked at again before it is emptied.
        fd_ = open(name_.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0666);
        if (fd_ < 0) return errno == ENXIO || errno == EOPNOTSUPP ? NotAFile() : Failure();
        if (auto refused = Opened()) return refused;
    }
    if (ftruncate(fd_, 0) != 0) return Failure();
    whole_ = 0;
    return std::nullopt;
}

bool RecordingFile::WriteLine(std::string_view line) {
    if (fd_ < 0 || !fault_.empty()) return false;
    std::string bytes(line);
    bytes += '\n';
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t step = write(fd_, bytes.data() + written, bytes.size() - written);
        if (step < 0 && errno == EINTR) continue;
        if (step == 0) errno = ENOSPC;
        if (step <= 0) break;
        written += static_cast<std::size_t>(step);
    }
    if (written == bytes.size()) {
        whole_ += static_cast<long long>(written);
        return true;
    }
    // The part of the line that got in would end the script in the middle of a command.
    const int reason = errno;
    fault_ = Failure();
    note_ = std::string("recording stopped: ") + std::strerror(reason);
    if (ftruncate(fd_, static_cast<off_t>(whole_)) == 0)
        fault_ += "; the recording is kept up to its last whole line, and the game goes on unrecorded";
    else
        fault_ += std::string("; nor could it be cut back to its last whole line: ") + std::strerror(errno);
    close(fd_);
    fd_ = -1;
    return false;
}

}  // namespace pelvorin
