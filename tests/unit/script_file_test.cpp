// A script on the disk and the snapshots it asks for: only a regular file of a bounded size is
// read, and a snapshot is written inside its folder, through no symbolic link, over no file but
// a snapshot, whatever was put there between the check before the run and the write. Files are
// opened without waiting for a FIFO's other end.
#include "replay/script_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless/headless_host.hpp"
#include "replay/regular_file.hpp"
#include "screen/codepage.hpp"
#include "screen/console.hpp"
#include "screen/display.hpp"
#include "snapshot/snapshot.hpp"
#include "snapshot/snapshot_folder.hpp"

namespace pelvorin {
namespace {

namespace fs = std::filesystem;

// A folder of the test's own: by the test's name too, since on node every process has the same id.
struct Scratch {
    fs::path root =
        fs::temp_directory_path() / ("pelvorin-script-file-" + std::to_string(::getpid()) + "-" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Scratch() {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~Scratch() { fs::remove_all(root); }

    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(root / name, std::ios::binary) << text;
        return (root / name).string();
    }
};

TEST(ScriptFile, OnlyARegularFileWithinTheLimitIsRead) {
    const Scratch scratch;
    const std::string good = scratch.Write("good.replay", "\xEF\xBB\xBFkey Enter\r\nsnap a.png\r\n");
    const replay::Script read = replay::LoadScript(good);
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.commands.size(), 2u);

    // At the limit, read: the mistake is on its last line.
    const std::string full =
        scratch.Write("full.replay", std::string(replay::maxScriptBytes - 3, '\n') + "key");
    EXPECT_EQ(replay::LoadScript(full).error, full + ": line 1048574: key needs at least one key name");

    const auto cannot = [](const std::string& path, const std::string& why) {
        return "cannot read the script " + path + " (" + why + ")";
    };
    const auto tooLong = [](const std::string& path) {
        return path + ": longer than 1 MiB (1048576 bytes), the most a script may be";
    };
    const std::string folder = scratch.root.string(), none = (scratch.root / "none.replay").string(),
                      large = scratch.Write("large.replay", std::string(replay::maxScriptBytes + 1, '\n'));
    std::vector<std::pair<std::string, std::string>> cases = {
        {folder, cannot(folder, "a folder, not a file")},
        {"/dev/zero", cannot("/dev/zero", "a device, not a file")},
        {none, cannot(none, "No such file or directory")},
        {large, tooLong(large)},
    };
    // A file that says it is empty and is not (the kernel's symbols, some megabytes): the
    // limit holds while reading as well.
    const std::string kernelSymbols = "/proc/kallsyms";
    struct stat status {};
    std::ifstream symbols(kernelSymbols, std::ios::binary);
    symbols.ignore(replay::maxScriptBytes + 1);
    if (stat(kernelSymbols.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0 &&
        symbols.gcount() > static_cast<std::streamsize>(replay::maxScriptBytes))
        cases.emplace_back(kernelSymbols, tooLong(kernelSymbols));
    for (const auto& [path, error] : cases) {
        const replay::Script script = replay::LoadScript(path);
        EXPECT_EQ(script.error, error);
        EXPECT_TRUE(script.commands.empty()) << path;
    }

    // The path as given, but never a terminal's control codes.
    const std::string strange = (scratch.root / "\x1b]0;pwned\x07.replay").string();
    EXPECT_EQ(replay::LoadScript(strange).error,
              cannot(Printable(strange, 255), "No such file or directory"));
}

// A folder to write into, beside one that nothing may reach.
struct Folders : Scratch {
    fs::path inside = root / "run", outside = root / "outside";
    SnapshotFolder folder;
    HeadlessHost host;
    Console console{host};

    Folders() {
        fs::create_directories(inside / "sub");
        fs::create_directories(outside);
        std::ofstream(outside / "victim.png") << "untouched";
        fs::create_directory_symlink("../outside", inside / "away");
        fs::create_directory_symlink("sub", inside / "near");
        fs::create_symlink("../outside/victim.png", inside / "link.png");
        EXPECT_EQ(folder.Open(inside.string()), std::nullopt);
        SetScreenMode(console, ScreenMode::Scene);
    }
    bool OutsideUntouched() const {
        std::ifstream victim(outside / "victim.png");
        const std::string text{std::istreambuf_iterator<char>(victim), std::istreambuf_iterator<char>()};
        return text == "untouched" &&
               std::distance(fs::directory_iterator(outside), fs::directory_iterator()) == 1;
    }
};

TEST(SnapshotFolder, NamesThroughALinkAreFoundBeforeTheRun) {
    Folders f;
    struct Case {
        const char* name;
        std::optional<std::string> says;
    };
    const Case cases[] = {
        {"a.png", std::nullopt},
        {"sub/a.png", std::nullopt},
        {"new/a.png", std::nullopt},  // no such folder: the write says so
        {"away/x.png", "goes through the symbolic link \"away\""},
        {"near/x.png", "goes through the symbolic link \"near\""},  // a link, though it stays inside
        {"link.png", "is a symbolic link"},
        {"sub", "is there already, and is no file"},
    };
    for (const Case& c : cases) EXPECT_EQ(f.folder.Check(c.name), c.says) << c.name;
}

TEST(SnapshotFolder, TheWriteFollowsNoLinkAndStaysInside) {
    for (const OpenWay way : {OpenWay::Kernel, OpenWay::Components}) {
        SCOPED_TRACE(way == OpenWay::Kernel ? "openat2" : "one name at a time");
        Folders f;
        const int folder = open(f.inside.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(folder, 0);
        struct Case {
            const char* name;
            int error;  // 0 where the file is made
        };
        const Case cases[] = {
            {"a.png", 0},
            {"sub/b.png", 0},
            {"./sub/./c.png", 0},
            {"away/x.png", ELOOP},
            {"near/x.png", ELOOP},
            {"link.png", ELOOP},
            {"../outside/x.png", EXDEV},
            {"sub/../../x.png", EXDEV},
            {"new/x.png", ENOENT},
            {"sub", EISDIR},
        };
        for (const Case& c : cases) {
            errno = 0;
            const int fd = OpenBeneath(folder, c.name, O_WRONLY | O_CREAT, way);
            if (fd >= 0) close(fd);
            // Without openat2, a link to a folder opened as one may also say it is not one.
            const bool refused = fd < 0 && (errno == c.error || (c.error == ELOOP && errno == ENOTDIR));
            EXPECT_TRUE(c.error ? refused : fd >= 0) << c.name << ": " << std::strerror(errno);
        }
        close(folder);
        EXPECT_TRUE(fs::is_regular_file(f.inside / "sub/c.png"));
        EXPECT_TRUE(f.OutsideUntouched());
    }
}

TEST(SnapshotFolder, WritesThePictureAndSaysWhyItCannot) {
    Folders f;
    EXPECT_EQ(f.folder.Write(f.console.display.View(), "sub/scene.png"), std::nullopt);
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    ASSERT_TRUE(ReadPng((f.inside / "sub/scene.png").string(), width, height, rgb));
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
    EXPECT_EQ(f.folder.Write(f.console.display.View(), "link.png"),
              "cannot write \"link.png\" (a symbolic link on the way or at its end)");
    EXPECT_EQ(f.folder.Write(f.console.display.View(), "new/a.png"),
              "cannot write \"new/a.png\" (No such file or directory)");
    EXPECT_TRUE(f.OutsideUntouched());
}

// What a file holds, or "(none)".
std::string Held(const fs::path& path) {
    if (!fs::exists(fs::symlink_status(path))) return "(none)";
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Only snapshots are written over: found before the run, and refused again at the
// write when something else was put there since, the file left as it was.
TEST(SnapshotFolder, ReplacesOnlySnapshots) {
    Folders f;
    const Frame frame = f.console.display.View();
    ASSERT_EQ(f.folder.Write(frame, "own.png"), std::nullopt);
    const std::string own = Held(f.inside / "own.png");
    std::ofstream(f.inside / "other.png", std::ios::binary) << "\x89PNG\r\n\x1a\n not ours";
    std::ofstream(f.inside / "empty.png");
    // By ln: the web build's file system makes no hard links of its own, though node sees them.
    ASSERT_EQ(std::system(("ln '" + (f.inside / "own.png").string() + "' '" +
                           (f.inside / "sub/twin.png").string() + "'")
                              .c_str()),
              0);
    // The screenshot key's picture of a screen is the very file a snapshot of it is.
    ASSERT_TRUE(WritePng(frame, (f.inside / "screenshot.png").string()));
    const std::string notOurs = "is there already, and is no snapshot of Pelvorin's";
    const std::string hardLink = "is a file with other names too (a hard link)";
    struct Case {
        const char* name;
        std::optional<std::string> says;
    };
    const Case cases[] = {
        {"new.png", std::nullopt},  {"other.png", notOurs},
        {"empty.png", notOurs},     {"screenshot.png", std::nullopt},
        {"sub/twin.png", hardLink}, {"own.png", hardLink},  // the same file, by its other name
    };
    for (const Case& c : cases) {
        const std::string before = Held(f.inside / c.name);
        EXPECT_EQ(f.folder.Check(c.name), c.says) << c.name;
        const std::optional<std::string> written = f.folder.Write(frame, c.name);
        if (c.says) {
            EXPECT_EQ(written, "cannot write \"" + std::string(c.name) + "\" (it " + *c.says + ")");
            EXPECT_EQ(Held(f.inside / c.name), before) << c.name;
        } else {
            EXPECT_EQ(written, std::nullopt);
        }
    }
    // Alone again, its own snapshot is written over, as many times as a script asks.
    fs::remove(f.inside / "sub/twin.png");
    fs::resize_file(f.inside / "own.png", 100);  // a snapshot cut short after its mark is still one
    EXPECT_EQ(f.folder.Check("own.png"), std::nullopt);
    EXPECT_EQ(f.folder.Write(frame, "own.png"), std::nullopt);
    EXPECT_EQ(f.folder.Write(frame, "./own.png"), std::nullopt);
    EXPECT_EQ(Held(f.inside / "own.png"), own);
}

// Two names of one file are found as one: the run's outputs and its snapshots are kept apart by
// this, whether the file is there yet or not.
TEST(SnapshotFolder, NamesOfOneFileHaveOneIdentity) {
    Folders f;
    std::ofstream(f.inside / "sub/there.png") << "x";
    const std::string inside = f.inside.string();
    const auto folder = [&](const char* name) { return f.folder.IdentityOf(name); };
    EXPECT_EQ(folder("sub/there.png"), IdentityOf(inside + "/sub/there.png"));
    EXPECT_EQ(folder("./sub/./there.png"),
              IdentityOf(inside + "/near/there.png"));  // through a link of the user's
    EXPECT_EQ(folder("sub/new.png"), IdentityOf(inside + "/sub/new.png"));
    EXPECT_EQ(folder("new.png"), IdentityOf(inside + "/sub/../new.png"));
    ASSERT_TRUE(folder("new.png"));
    EXPECT_NE(folder("new.png"), folder("sub/new.png"));
    EXPECT_NE(folder("sub/there.png"), folder("sub/new.png"));
    EXPECT_NE(folder("link.png"), IdentityOf(inside + "/link.png")) << "the link itself, not what it names";
    EXPECT_EQ(folder("none/a.png"), std::nullopt);
    EXPECT_EQ(IdentityOf(inside + "/none/a.png"), std::nullopt);
}

// Every file the tools open is looked at without waiting: a FIFO with or without a reader, a
// socket, a device and a folder are each refused at once, for reading and for writing.
TEST(RegularFile, OnlyAPlainFileOrANewOneIsOpenedAndNothingWaits) {
    const Scratch scratch;
    const std::string plain = scratch.Write("plain.txt", "text"), fifo = (scratch.root / "fifo").string(),
                      socketPath = (scratch.root / "socket").string(),
                      none = (scratch.root / "none").string(), emptied = scratch.Write("emptied.txt", "old");
    // By mkfifo(1): the web build's file system makes none of its own, though node sees them.
    ASSERT_EQ(std::system(("mkfifo '" + fifo + "'").c_str()), 0);
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    const bool haveSocket = bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    struct Case {
        std::string path;
        int flags;
        const char* why;  // nullptr where it opens
    };
    std::vector<Case> cases = {
        {plain, O_RDONLY, nullptr},
        {plain, O_WRONLY, nullptr},
        {none, O_WRONLY | O_CREAT, nullptr},
        {none + "/x", O_WRONLY | O_CREAT, "Not a directory"},
        {(scratch.root / "gone.txt").string(), O_WRONLY, "No such file or directory"},
        {fifo, O_RDONLY, "a FIFO, not a file"},
        {fifo, O_WRONLY, "a FIFO, not a file"},
        {fifo, O_WRONLY | O_CREAT, "a FIFO, not a file"},
        {fifo, O_WRONLY | O_CREAT | O_TRUNC, "a FIFO, not a file"},
        {emptied, O_WRONLY | O_CREAT | O_TRUNC, nullptr},
        {"/dev/null", O_WRONLY, "a device, not a file"},
        {"/dev/zero", O_RDONLY, "a device, not a file"},
        {scratch.root.string(), O_RDONLY, "a folder, not a file"},
    };
    if (haveSocket) cases.push_back({socketPath, O_WRONLY | O_CREAT, "a socket, not a file"});
    for (const Case& c : cases) {
        std::string why;
        const int fd = replay::OpenRegularFile(c.path, c.flags, why);
        if (fd >= 0) close(fd);
        EXPECT_EQ(fd >= 0, !c.why) << c.path;
        if (c.why) {
            EXPECT_EQ(why, c.why) << c.path;
        }
    }
#ifndef __EMSCRIPTEN__  // node would open the reader's end and wait
    // With a reader at its other end a FIFO would open: it is still no file.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string why;
    EXPECT_EQ(replay::OpenRegularFile(fifo, O_WRONLY, why), -1);
    EXPECT_EQ(why, "a FIFO, not a file");
    close(reader);
#endif
    close(listener);
    EXPECT_EQ(Held(plain), "text") << "opened, never emptied";
    EXPECT_EQ(Held(emptied), "") << "emptied once it was known to be a file";
}

}  // namespace
}  // namespace pelvorin
