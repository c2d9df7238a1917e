// The folder pelvorin-replay writes a script's snapshots into, and nothing outside it: a snap
// line's name is a path inside the folder. No symbolic link is followed on the way to a
// snapshot or at its end. The names are looked at before the run; at each write the kernel is
// asked to refuse links and ways out (openat2), or, where it has no such call, every folder on
// the way and the file itself are opened one at a time, none of them through a link. A snapshot
// makes a new file, or replaces a snapshot (known by the mark Pelvorin writes in it), never any
// other file and never a file with other names (a hard link).
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "screen/display.hpp"

namespace pelvorin {

// Which file a name stands for, to tell two names of one file from two files: the device and
// inode of the file there, or, where there is none yet, of its folder and the name it would have.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::string newName;  // empty for a file that is there
    bool operator==(const FileIdentity&) const = default;
};
// The identity of the file at the user's own `path` (links followed); nothing where neither it
// nor its folder is there.
std::optional<FileIdentity> IdentityOf(const std::string& path);

class SnapshotFolder {
public:
    SnapshotFolder() = default;
    SnapshotFolder(const SnapshotFolder&) = delete;
    SnapshotFolder& operator=(const SnapshotFolder&) = delete;
    ~SnapshotFolder();

    // Opens the folder at `path` (a link to a folder is followed there: the path is the user's
    // own); the reason it cannot be opened, otherwise.
    std::optional<std::string> Open(const std::string& path);
    // What stands in the way of writing `name` (one the script reader took) as the folder is
    // now, said after the name: a symbolic link on the way or at the end, something there that
    // is no folder, no file, a hard link, or a file that is no snapshot.
    // nullopt when nothing does.
    std::optional<std::string> Check(std::string_view name) const;
    // The identity of the file `name` inside the folder, no link followed; nothing where a folder
    // on the way is not there.
    std::optional<FileIdentity> IdentityOf(std::string_view name) const;
    // Writes the frame as the PNG file `name`, made new or over a snapshot (whatever was put
    // there since Check); the reason it could not, otherwise.
    std::optional<std::string> Write(const Frame& frame, std::string_view name) const;

private:
    int fd_ = -1;
};

// How a snapshot's file is opened inside its folder.
enum class OpenWay {
    Kernel,      // openat2, refusing links and ways out; where the kernel has none, as Components
    Components,  // one name at a time from the folder, each opened without following a link
};
// Opens the file `name` inside the folder open as `folder` with `flags` (open(2)'s; never
// waiting, never as a terminal), following no symbolic link and never leaving the folder; -1
// with errno otherwise (ELOOP for a link, EXDEV for a way out).
int OpenBeneath(int folder, std::string_view name, int flags, OpenWay way = OpenWay::Kernel);

}  // namespace pelvorin
