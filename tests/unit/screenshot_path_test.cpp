// Where the screenshot key puts its picture: the pictures folder as xdg-user-dir finds it, the
// name of the second taken, and a file of its own for every shot; and the picture itself, the
// replay's snapshot of the screen.
#include "platform/window/screenshot_path.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "apps/desktop/screenshot.hpp"
#include "snapshot/snapshot.hpp"

namespace pelvorin {
namespace {

namespace fs = std::filesystem;

// A local time, as the calendar writes it.
std::tm At(int year, int month, int day, int hour, int minute, int second) {
    // Fields not set below stay zero. The year counts from 1900 and the month from 0, so March
    // 2024 is stored as 124 and 2.
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}

TEST(PicturesDirIn, ReadAsXdgUserDirReadsIt) {
    struct Row {
        const char* what;
        const char* text;
        const char* expected;  // none: the file does not say
    };
    // A value counts only when quoted and starting with a slash or with $HOME and a slash. Of
    // several lines the last acceptable one wins, and an unacceptable one leaves the earlier
    // result alone.
    const Row rows[] = {
        {"under the home", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/p/Bilder"},
        {"absolute", "XDG_PICTURES_DIR=\"/data/kuvat\"", "/data/kuvat"},
        {"the home itself", "XDG_PICTURES_DIR=\"$HOME/\"", "/home/p/"},
        {"blanks around the =", "  \tXDG_PICTURES_DIR \t= \t\"$HOME/Kuvat\"", "/home/p/Kuvat"},
        {"a backslash takes the next character", R"(XDG_PICTURES_DIR="$HOME/a\"b\\c")", "/home/p/a\"b\\c"},
        {"the text ends at the closing quote", "XDG_PICTURES_DIR=\"/x\" # kuvat", "/x"},
        {"no closing quote", "XDG_PICTURES_DIR=\"/x", "/x"},
        {"the last of several", "XDG_PICTURES_DIR=\"/first\"\nXDG_PICTURES_DIR=\"/last\"\n", "/last"},
        {"a bad line after a good one changes nothing",
         "XDG_PICTURES_DIR=\"/good\"\nXDG_PICTURES_DIR=\"relative\"\n", "/good"},
        {"among the other folders and comments",
         "# This file is written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_PICTURES_DIR=\"$HOME/Pictures\"\nXDG_VIDEOS_DIR=\"$HOME/Videos\"\n",
         "/home/p/Pictures"},
        {"not quoted", "XDG_PICTURES_DIR=$HOME/Pictures", nullptr},
        {"relative", "XDG_PICTURES_DIR=\"Pictures\"", nullptr},
        {"the home without a slash", "XDG_PICTURES_DIR=\"$HOME\"", nullptr},
        {"another variable of the shell", "XDG_PICTURES_DIR=\"$XDG_DATA_HOME/p\"", nullptr},
        {"a longer name", "XDG_PICTURES_DIRS=\"/x\"", nullptr},
        {"commented out", "#XDG_PICTURES_DIR=\"/x\"", nullptr},
        {"another folder", "XDG_DOWNLOAD_DIR=\"/x\"", nullptr},
        {"empty", "", nullptr},
    };
    for (const Row& row : rows) {
        const auto folder = PicturesDirIn(row.text, "/home/p");
        if (!row.expected) {
            // The message is built only on failure, so the empty optional is not dereferenced when
            // the row passes.
            EXPECT_FALSE(folder) << row.what << ": " << *folder;
        } else {
            // Must be an ASSERT: it leaves the test before the next line would dereference an
            // empty optional.
            ASSERT_TRUE(folder) << row.what;
            // Paths compare element by element, and a trailing slash adds an empty element, so
            // "/home/p/" and "/home/p" differ here.
            EXPECT_EQ(fs::path(row.expected), *folder) << row.what;
        }
    }
}

struct ScreenshotPathTest : ::testing::Test {
    // The process id and a random number give each test its own folder, so tests running at once
    // cannot meet in it.
    fs::path home = fs::temp_directory_path() / ("pelvorin-shots-" + std::to_string(::getpid()) + "-" +
                                                 std::to_string(std::random_device{}()));
    ScreenshotPathTest() { fs::create_directories(home); }
    ~ScreenshotPathTest() override { fs::remove_all(home); }

    // Replaces what the file held. The temporary stream closes at the end of its statement, so the
    // text is in the file before the caller goes on.
    void Write(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // A file that cannot be opened reads as an empty string, not as an error.
    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(ScreenshotPathTest, ThePicturesFolderFromTheUsersFoldersFileElseTheHomesPictures) {
    const std::string h = home.string();
    EXPECT_EQ(home / "Pictures", PicturesFolder(nullptr, h.c_str())) << "no file";
    Write(home / ".config" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Kuvat\"\n");
    EXPECT_EQ(fs::path(h + "/Kuvat"), PicturesFolder(nullptr, h.c_str()));
    EXPECT_EQ(fs::path(h + "/Kuvat"), PicturesFolder("", h.c_str())) << "empty: as unset";
    EXPECT_EQ(fs::path(h + "/Kuvat"), PicturesFolder("relative", h.c_str())) << "relative: as unset";
    // The configuration folder named: its file, and the home's Pictures where it names none.
    const fs::path config = home / "config";
    Write(config / "user-dirs.dirs", "XDG_PICTURES_DIR=\"/srv/kuvat\"\n");
    EXPECT_EQ(fs::path("/srv/kuvat"), PicturesFolder(config.c_str(), h.c_str()));
    Write(config / "user-dirs.dirs", "XDG_MUSIC_DIR=\"$HOME/Musiikki\"\n");
    EXPECT_EQ(home / "Pictures", PicturesFolder(config.c_str(), h.c_str()));
    EXPECT_FALSE(PicturesFolder(config.c_str(), nullptr)) << "no home";
    EXPECT_FALSE(PicturesFolder(config.c_str(), "")) << "an empty home";
#ifndef __EMSCRIPTEN__  // node's file system has no pipes; the desktop game never runs there
    // A pipe in the file's place, which nobody writes to, is not waited on: it names no folder.
    fs::remove(config / "user-dirs.dirs");
    ASSERT_EQ(0, mkfifo((config / "user-dirs.dirs").c_str(), 0600));
    EXPECT_EQ(home / "Pictures", PicturesFolder(config.c_str(), h.c_str())) << "a pipe";
#endif
}

TEST(HomeShortened, TheHomeAsATilde) {
    struct Row {
        const char* path;
        const char* home;
        const char* shown;
    };
    // The home matches only as whole path parts: /home/pp is not inside /home/p. A trailing slash
    // on the home makes no difference, and an empty, missing or root home leaves the path as it
    // is.
    const Row rows[] = {
        {"/home/p/Kuvat/Pelvorin/a.png", "/home/p", "~/Kuvat/Pelvorin/a.png"},
        {"/home/p/Kuvat/a.png", "/home/p/", "~/Kuvat/a.png"},
        {"/home/p", "/home/p", "~"},
        {"/home/pp/a.png", "/home/p", "/home/pp/a.png"},
        {"/srv/kuvat/a.png", "/home/p", "/srv/kuvat/a.png"},
        {"/home/p/a.png", "", "/home/p/a.png"},
        {"/home/p/a.png", nullptr, "/home/p/a.png"},
        {"/a.png", "/", "/a.png"},
    };
    // Streaming a null char pointer is undefined, so a missing home gets words of its own.
    for (const Row& row : rows)
        EXPECT_EQ(row.shown, HomeShortened(row.path, row.home))
            << row.path << " in " << (row.home ? row.home : "no home");
}

// The first shot of a second carries no number; counting shows from 2 on.
TEST(ScreenshotName, TheLocalTimeToTheSecondThenANumber) {
    const std::tm time = At(2024, 3, 5, 7, 8, 9);
    EXPECT_EQ("pelvorin-20240305-070809.png", ScreenshotName(time));
    EXPECT_EQ("pelvorin-20240305-070809-2.png", ScreenshotName(time, 2));
    EXPECT_EQ("pelvorin-20240305-070809-13.png", ScreenshotName(time, 13));
}

TEST_F(ScreenshotPathTest, EveryShotGetsAFileOfItsOwnAndNoneIsOverwritten) {
    const std::tm time = At(2025, 12, 31, 23, 59, 58);
    const fs::path pictures = home / "Kuvat", folder = pictures / "Pelvorin";
    // One there already, the first of the second: kept as it was.
    Write(folder / "pelvorin-20251231-235958.png", "an older shot");
    std::vector<fs::path> made;
    for (int i = 0; i < 3; ++i) {
        std::string error;
        const std::optional<ScreenshotFile> file = CreateScreenshotFile(pictures, time, &error);
        ASSERT_TRUE(file) << error;
        EXPECT_GE(file->fd, 0);
        ASSERT_EQ(1, ::write(file->fd, "x", 1));
        ::close(file->fd);
        made.push_back(file->path);
    }
    EXPECT_EQ((std::vector<fs::path>{folder / "pelvorin-20251231-235958-2.png",
                                     folder / "pelvorin-20251231-235958-3.png",
                                     folder / "pelvorin-20251231-235958-4.png"}),
              made);
    EXPECT_EQ("an older shot", Read(folder / "pelvorin-20251231-235958.png"));

    // A new pictures folder is made, with its Pelvorin folder.
    const std::optional<ScreenshotFile> fresh = CreateScreenshotFile(home / "new" / "Pictures", time);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(home / "new" / "Pictures" / "Pelvorin" / "pelvorin-20251231-235958.png", fresh->path);
    ::close(fresh->fd);

    // A file where the folder should be: no shot, and why.
    Write(home / "blocked" / "Pelvorin", "not a folder");
    std::string error;
    EXPECT_FALSE(CreateScreenshotFile(home / "blocked", time, &error));
    EXPECT_NE(std::string::npos, error.find((home / "blocked" / "Pelvorin").string())) << error;
    // The folder is the player's file's: no byte of its name steers the terminal.
    Write(home / "\x1b]0;owned\x07" / "Pelvorin", "not a folder");
    EXPECT_FALSE(CreateScreenshotFile(home / "\x1b]0;owned\x07", time, &error));
    EXPECT_EQ(0u, error.rfind("cannot make a screenshot in " +
                                  (home / "\\x1b]0;owned\\x07" / "Pelvorin").string() + ": ",
                              0))
        << error;
}

// A screen of the title mode's size with every colour of a palette in it.
struct Screen {
    // View hands out pointers to this palette and these pixels, so the Screen must outlive each
    // Frame taken from it.
    Palette palette{};
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(320 * 200);
    Screen() {
        // Components stay within 0 to 63, and no two entries are alike: entry 130 is 2, 32, 61.
        for (int i = 0; i < 256; ++i)
            palette[i] = {static_cast<std::uint8_t>(i % 64), static_cast<std::uint8_t>(i / 4),
                          static_cast<std::uint8_t>(63 - i % 64)};
        // The factor 7 is odd, so any 256 neighbours within a row use every palette index once.
        // The row number shifts the pattern: pixel 320 gives 2240 + 1, which is 193 after the cut
        // to a byte.
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
    }
    // Filled by position, so the order must follow Frame's fields; the 1 is the version.
    Frame View() const { return {pixels.data(), 320, 200, &palette, 1, ScreenMode::Title}; }
};

TEST_F(ScreenshotPathTest, AScreenshotIsTheSnapshotOfTheScreenInAFileOfItsOwn) {
    const Screen screen;
    const fs::path snapshot = home / "snapshot.png";
    // The reference picture, written outside the folder for shots so that it takes none of their
    // names.
    ASSERT_TRUE(WritePng(screen.View(), snapshot.string()));
    const std::tm time = At(2026, 12, 26, 10, 15, 0);
    const fs::path folder = home / "Kuvat" / "Pelvorin";
    // Saved twice with the same time: the second shot must get the number 2 and still hold the
    // same bytes.
    for (const char* name : {"pelvorin-20261226-101500.png", "pelvorin-20261226-101500-2.png"}) {
        std::string error;
        const auto saved = SaveScreenshot(screen.View(), home / "Kuvat", time, &error);
        ASSERT_TRUE(saved) << error;
        EXPECT_EQ(folder / name, *saved);
        // Compares whole files, so a difference in compression or headers would fail as well as a
        // wrong pixel.
        EXPECT_EQ(Read(snapshot), Read(*saved)) << name;
    }
}

TEST_F(ScreenshotPathTest, AScreenshotThatCannotBeSavedSaysWhyAndLeavesNoFile) {
    const Screen screen;
    const std::tm time{};
    std::string error;
    // A file where the Pelvorin folder should be.
    Write(home / "blocked" / "Pelvorin", "not a folder");
    EXPECT_FALSE(SaveScreenshot(screen.View(), home / "blocked", time, &error));
    EXPECT_NE(std::string::npos, error.find((home / "blocked" / "Pelvorin").string())) << error;
    // The folder is the player's file's: no byte of its name steers the terminal.
    Write(home / "\x1b]0;owned\x07" / "Pelvorin", "not a folder");
    EXPECT_FALSE(SaveScreenshot(screen.View(), home / "\x1b]0;owned\x07", time, &error));
    EXPECT_EQ(0u, error.rfind("cannot make a screenshot in " +
                                  (home / "\\x1b]0;owned\\x07" / "Pelvorin").string() + ": ",
                              0))
        << error;
    // No home, so no pictures folder.
    EXPECT_FALSE(SaveScreenshot(screen.View(), std::nullopt, time, &error));
    EXPECT_NE(std::string::npos, error.find("HOME is not set")) << error;
    // The file made, but no picture to write into it: taken away again.
    EXPECT_FALSE(SaveScreenshot(Frame{}, home / "Kuvat", time, &error));
    EXPECT_NE(std::string::npos, error.find("cannot save the screenshot")) << error;
    EXPECT_TRUE(fs::is_empty(home / "Kuvat" / "Pelvorin"));
}

}  // namespace
}  // namespace pelvorin
