// The games the desktop keeps: where, under which names, which is the last one played, and
// which are removed to keep the newest few.
#include "apps/desktop/kept_games.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace pelvorin {
namespace {

namespace fs = std::filesystem;

// An absolute state folder wins even when there is no home. A relative or empty one counts as not
// set, and with neither setting there is no folder to name.
TEST(KeptGamesFolder, XdgStateHomeWhenAbsoluteElseTheHomesStateFolder) {
    struct Case {
        const char* state;
        const char* home;
        std::optional<fs::path> expected;
    };
    const Case cases[] = {
        {"/s", "/h", fs::path("/s/pelvorin/games")},
        {"relative", "/h", fs::path("/h/.local/state/pelvorin/games")},
        {"", "/h", fs::path("/h/.local/state/pelvorin/games")},
        {nullptr, "/h", fs::path("/h/.local/state/pelvorin/games")},
        {nullptr, nullptr, std::nullopt},
        {"/s", nullptr, fs::path("/s/pelvorin/games")},
    };
    for (const Case& c : cases) EXPECT_EQ(KeptGamesFolder(c.state, c.home), c.expected);
}

// Each test gets a tree of its own. folder_ is only a path until Write or StartKeptGame makes it,
// so a test can start with no folder on disk.
class KeptGamesOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        // The random number keeps test runs that overlap from using, and at the end deleting, the
        // same files.
        root_ = fs::temp_directory_path() / ("pelvorin-kept-" + std::to_string(std::random_device{}()));
        folder_ = root_ / "state" / "pelvorin" / "games";
    }
    void TearDown() override { fs::remove_all(root_); }

    // A file written `age` seconds ago.
    fs::path Write(const std::string& name, int age) {
        fs::create_directories(folder_);
        const fs::path path = folder_ / name;
        // The stream is a temporary that closes at the end of this statement. The text must reach
        // the file before the time is set below, since a later write would make the file new
        // again.
        std::ofstream(path) << "idle 1\n";
        const auto written = fs::file_time_type::clock::now() - std::chrono::seconds(age);
        fs::last_write_time(path, written);
        // Node's file system under the web build does not take the time.
        if (fs::last_write_time(path) - written > std::chrono::seconds(1)) timesTaken_ = false;
        return path;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const fs::path& game : KeptGames(folder_)) names.push_back(game.filename().string());
        return names;
    }

    fs::path root_, folder_;
    // Goes false once a file dated in the past reads back more than a second newer than asked, and
    // then stays false for the rest of the test.
    bool timesTaken_ = true;
    std::tm start_ = [] {
        std::tm start{};
        // tm_year counts from 1900 and tm_mon from 0, so 127, 0 and 2 are 2027-01-02.
        start.tm_year = 127, start.tm_mon = 0, start.tm_mday = 2;
        start.tm_hour = 18, start.tm_min = 17, start.tm_sec = 12;
        return start;
    }();
};

TEST_F(KeptGamesOnDisk, ANewGameMakesTheFolderForThePlayerAloneAndTakesAFreeName) {
    const NewKeptGame first = StartKeptGame(folder_, start_);
    // The check must end the test on failure, as the descriptor is closed next.
    ASSERT_GE(first.fd, 0) << first.error;
    close(first.fd);
    EXPECT_EQ(first.path, folder_ / "2027-01-02_18-17-12.replay");
    struct stat status {};
    ASSERT_EQ(stat(folder_.c_str(), &status), 0);
    // st_mode also holds the file type, which the mask takes off. 0700 lets the owner alone read,
    // write and enter.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // Two games started in the same second.
    const NewKeptGame second = StartKeptGame(folder_, start_);
    ASSERT_GE(second.fd, 0) << second.error;
    close(second.fd);
    // The first game's file is still there after its close, so the second takes the same name with
    // -2 before the extension.
    EXPECT_EQ(second.path, folder_ / "2027-01-02_18-17-12-2.replay");
    // A file where the folder should be: one line that names it.
    fs::remove_all(root_ / "state");
    std::ofstream(root_ / "state") << "";
    const NewKeptGame none = StartKeptGame(folder_, start_);
    EXPECT_LT(none.fd, 0);
    // rfind from position 0 can match only at the start, so this checks the prefix and leaves the
    // reason after the colon open.
    EXPECT_EQ(none.error.rfind("cannot keep this game in " + folder_.string() + ": ", 0), 0u) << none.error;
}

TEST_F(KeptGamesOnDisk, TheLastPlayedComesFirstAndOnlyTheGamesOwnFilesCount) {
    Write("2027-01-01_10-00-00.replay", 30);
    Write("2026-12-31_23-59-59.replay", 10);  // started earlier, played on later
    Write("2027-01-01_10-00-00-2.replay", 20);
    // This file and the next are the newest, so they would head the list if the names were not
    // looked at.
    Write("notes.replay", 0);
    Write("2027-01-01_10-00-00.replay~", 0);
    fs::create_symlink(folder_ / "2027-01-01_10-00-00.replay", folder_ / "2027-01-03_10-00-00.replay");
    if (!timesTaken_) GTEST_SKIP() << "the file system does not keep the times written";
    // The order follows the last write, 10, 20 and 30 seconds ago. By the dates in the names the
    // 2026 game would come last.
    EXPECT_EQ(Names(), (std::vector<std::string>{"2026-12-31_23-59-59.replay", "2027-01-01_10-00-00-2.replay",
                                                 "2027-01-01_10-00-00.replay"}));
    EXPECT_TRUE(KeptGames(root_ / "none").empty());
}

TEST_F(KeptGamesOnDisk, RemovesAllButTheNewestTheGamePlayedAmongThem) {
    struct Case {
        int keep;
        bool playingOldest;
        std::vector<std::string> left;
    };
    // With two to keep and the oldest in play, that game takes one of the two places, so the game
    // of January 2 goes and not the one of January 3.
    const Case cases[] = {
        {10,
         false,
         {"2027-01-03_00-00-00.replay", "2027-01-02_00-00-00.replay", "2027-01-01_00-00-00.replay"}},
        {2, false, {"2027-01-03_00-00-00.replay", "2027-01-02_00-00-00.replay"}},
        {2, true, {"2027-01-03_00-00-00.replay", "2027-01-01_00-00-00.replay"}},
        {0, false, {}},
        // The game being played is never removed under it.
        {0, true, {"2027-01-01_00-00-00.replay"}},
    };
    for (const Case& c : cases) {
        fs::remove_all(folder_);
        const fs::path oldest = Write("2027-01-01_00-00-00.replay", 30);
        Write("2027-01-02_00-00-00.replay", 20);
        Write("2027-01-03_00-00-00.replay", 10);
        // Older than the three games, so a removal by age alone would take it first.
        Write("mine.txt", 40);
        EXPECT_EQ(
            RemoveOlderKeptGames(folder_, c.keep, c.playingOldest ? std::optional(oldest) : std::nullopt),
            std::nullopt);
        std::vector<std::string> left = Names();
        std::sort(left.begin(), left.end());
        std::vector<std::string> wanted = c.left;
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(left, wanted) << c.keep;
        EXPECT_TRUE(fs::exists(folder_ / "mine.txt"));
    }
}

}  // namespace
}  // namespace pelvorin
