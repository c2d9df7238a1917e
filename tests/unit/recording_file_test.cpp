// The file --record writes: what it refuses before the game starts, and a recording the disk
// stops taking, cut back to its last whole line.
#include "apps/desktop/recording_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace pelvorin {
namespace {

namespace fs = std::filesystem;

class RecordingFileTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef __EMSCRIPTEN__
        GTEST_SKIP()
            << "the desktop game's recording: node's file system has no pipes, devices or file size limit";
#endif
        folder_ =
            fs::temp_directory_path() / ("pelvorin-recording-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder_);
    }
    void TearDown() override {
        fs::remove_all(folder_);
    }

    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path folder_;
};

// Refused at once, before any window opens, each with one line that says why; nothing made.
TEST_F(RecordingFileTest, WhatCannotBeARecordingIsRefusedAtOnce) {
    const fs::path pipe = folder_ / "pipe.replay";
    ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
    struct Row {
        const char* what;
        fs::path name;
        std::string said;  // what the line ends with
    };
    const Row rows[] = {
        {"a pipe nobody reads", pipe, ": it is not a file"},
        {"a device", "/dev/null", ": it is not a file"},
        {"a folder", folder_, ": Is a directory"},
        {"a folder that is not there", folder_ / "no-such" / "game.replay", ": No such file or directory"},
    };
    for (const Row& row : rows) {
        RecordingFile file(row.name.string());
        const auto refused = file.Check();
        ASSERT_TRUE(refused) << row.what;
        EXPECT_EQ(0u, refused->rfind("cannot write the recording " + row.name.string(), 0)) << *refused;
        EXPECT_TRUE(refused->ends_with(row.said)) << row.what << ": " << *refused;
    }
    // A pipe that has a reader would be written to as it is read: refused all the same.
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    RecordingFile read(pipe.string());
    const auto refused = read.Check();
    close(reader);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->ends_with(": it is not a file")) << *refused;
    EXPECT_FALSE(fs::exists(folder_ / "no-such"));
}

TEST_F(RecordingFileTest, AnOlderRecordingIsReplacedAndANewOneMadeAsItBegins) {
    const fs::path old = folder_ / "old.replay", fresh = folder_ / "new.replay";
    std::ofstream(old) << std::string(5000, 'k');
    for (const fs::path& name : {old, fresh}) {
        RecordingFile file(name.string());
        ASSERT_FALSE(file.Check()) << name;
        ASSERT_FALSE(file.Begin()) << name;
        EXPECT_TRUE(file.WriteLine("# a game"));
        EXPECT_TRUE(file.WriteLine("key Space"));
        EXPECT_EQ(Read(name), "# a game\nkey Space\n") << name;
    }
}

// The disk stops taking the recording in the middle of a line (here the largest file the process
// may write): the file ends at the last whole line, which the replay reads, it is said once
// why, and nothing more is written.
TEST_F(RecordingFileTest, ALineTheDiskCannotTakeCutsTheFileBackToItsLastWholeLine) {
    const fs::path name = folder_ / "game.replay";
    RecordingFile file(name.string());
    ASSERT_FALSE(file.Check());
    ASSERT_FALSE(file.Begin());
    rlimit before{};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &before));
    const auto signal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    small.rlim_cur = 100;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    const std::string line(29, 'x');  // 30 bytes with its line end
    int written = 0;
    while (written < 10 && file.WriteLine(line)) ++written;
    const bool again = file.WriteLine("key Enter");
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, signal);
    EXPECT_EQ(written, 3);
    EXPECT_FALSE(again);
    EXPECT_EQ(Read(name), line + "\n" + line + "\n" + line + "\n");
    EXPECT_EQ(file.Fault(),
              "cannot write the recording " + name.string() + ": " + std::strerror(EFBIG) +
                  "; the recording is kept up to its last whole line, and the game goes on unrecorded");
    EXPECT_EQ(file.Note(), std::string("recording stopped: ") + std::strerror(EFBIG));
}

}  // namespace
}  // namespace pelvorin
