// The file --record names: looked at before the window opens, begun once it is open, and
// written a whole line at a time. A line the disk cannot take (it is full, say) ends the
// recording with the file cut back to its last whole line, so that it still plays.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelvorin {

class RecordingFile {
public:
    explicit RecordingFile(std::string name) : name_(std::move(name)) {}
    RecordingFile(const RecordingFile&) = delete;
    RecordingFile& operator=(const RecordingFile&) = delete;
    ~RecordingFile();

    // Why the file cannot be written, without changing it; nothing when it can. A file that is
    // there must be a plain file, and stays open for Begin; a new one needs a folder that takes
    // it. Nothing is waited for: a pipe, a socket or a device in its place is refused at once.
    std::optional<std::string> Check();
    // The file emptied, or made, for the recording to begin; why not, where that cannot be
    // done after all.
    std::optional<std::string> Begin();
    // One line and its line end, written at once. False once a line could not be written: the
    // file is then cut back to the last whole line, `Fault` says what happened, and nothing more
    // is written.
    bool WriteLine(std::string_view line);
    // Why the recording stopped, in one line; empty while it goes on.
    const std::string& Fault() const { return fault_; }
    // The same for the window's title, in a few words.
    const std::string& Note() const { return note_; }

private:
    // What went wrong, from errno, in one line.
    std::string Failure() const;
    std::optional<std::string> NotAFile();
    // The file just opened in fd_ is a plain one; why not, where it is not.
    std::optional<std::string> Opened();

    std::string name_;
    int fd_ = -1;
    long long whole_ = 0;  // the bytes of the lines written whole
    std::string fault_, note_;
};

}  // namespace pelvorin
