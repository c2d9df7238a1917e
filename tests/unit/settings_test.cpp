// The remembered settings: where they are kept, how they are read back whatever the file holds,
// and how they are written.
#include "game/settings.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <random>
#include <string>

namespace pelvorin {
namespace {

namespace fs = std::filesystem;

TEST(SettingsFile, XdgConfigHomeWhenAbsoluteElseTheHomesConfigFolder) {
    struct Row {
        const char* expected;
        const char* xdgConfigHome;
        const char* home;
    };
    const Row rows[] = {
        {"/x/pelvorin/settings", "/x", "/home/p"},
        {"/home/p/.config/pelvorin/settings", nullptr, "/home/p"},
        {"/home/p/.config/pelvorin/settings", "", "/home/p"},
        {"/home/p/.config/pelvorin/settings", "relative/folder", "/home/p"},
        {"/x/pelvorin/settings", "/x", nullptr},
        {nullptr, nullptr, nullptr},
        {nullptr, "", ""},
    };
    for (const Row& row : rows) {
        const auto file = SettingsFile(row.xdgConfigHome, row.home);
        if (!row.expected) {
            EXPECT_FALSE(file) << *file;
        } else {
            ASSERT_TRUE(file) << row.expected;
            EXPECT_EQ(fs::path(row.expected), *file);
        }
    }
}

Settings Windowed(int width, int height) {
    Settings settings;
    settings.width = width;
    settings.height = height;
    return settings;
}

Settings Full() {
    Settings settings;
    settings.fullscreen = true;
    return settings;
}

Settings Placed(int x, int y) {
    Settings settings;
    settings.x = x;
    settings.y = y;
    return settings;
}

TEST(ParseSettings, WhatEachLineGivesAndWhichLineIsNamed) {
    struct Row {
        const char* text;
        Settings expected;
        const char* complaint;  // nullptr for none
    };
    const Row rows[] = {
        {"", {}, nullptr},
        {"fullscreen = yes\n", Full(), nullptr},
        {"fullscreen=no", {}, nullptr},
        {"  fullscreen =   yes   # full screen\r\n", Full(), nullptr},
        {"size = 1280x960\n", Windowed(1280, 960), nullptr},
        {"size = 700 x 500", Windowed(700, 500), nullptr},
        {"position = -10,20\n", Placed(-10, 20), nullptr},
        {"# a comment\n\n\nfullscreen = yes\nsize = 1x1\n",
         [] {
             Settings s = Full();
             s.width = s.height = 1;
             return s;
         }(),
         nullptr},
        {"fullscreen = yes\nfullscreen = no\n", {}, nullptr},
        {"colour = green\nfullscreen = yes\n", Full(), nullptr},
        // Half a file: the cut line is lost, what came before it is kept.
        {"fullscreen = yes\nsize = 12", Full(), "line 2 is not a setting, skipped"},
        {"size = 1280x96\xff\n", {}, "line 1 is not a setting, skipped"},
        {"fullscreen = maybe\nsize = 800x600\n", Windowed(800, 600), "line 1 is not a setting, skipped"},
        {"size = 0x480\n", {}, "line 1 is not a setting, skipped"},
        {"size = 99999999999x480\n", {}, "line 1 is not a setting, skipped"},
        {"size = 640x480x2\n", {}, "line 1 is not a setting, skipped"},
        {"position = 10\n", {}, "line 1 is not a setting, skipped"},
        {"\n\nfullscreen\nsize = nonsense\n", {}, "line 3 is not a setting, skipped"},
        {"\x7f"
         "ELF\x02\x01\x01",
         {},
         "line 1 is not a setting, skipped"},
    };
    for (const Row& row : rows) {
        const ReadSettings read = ParseSettings(row.text);
        EXPECT_TRUE(read.settings == row.expected) << row.text;
        EXPECT_EQ(read.complaint.value_or("(none)"), row.complaint ? row.complaint : "(none)") << row.text;
    }
}

TEST(ParseSettings, ReadsBackWhatItWrites) {
    Settings all = Windowed(1000, 750);
    all.fullscreen = true;
    all.x = -3;
    all.y = 40;
    for (const Settings& settings : {Settings{}, Full(), Windowed(612, 459), Placed(5, 6), all}) {
        const std::string text = FormatSettings(settings);
        const ReadSettings read = ParseSettings(text);
        EXPECT_TRUE(read.settings == settings) << text;
        EXPECT_FALSE(read.complaint) << text;
    }
}

class SettingsOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("pelvorin-settings-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path File() const { return folder_ / "config" / "pelvorin" / "settings"; }
    void Write(const std::string& bytes) {
        fs::create_directories(File().parent_path());
        std::ofstream(File(), std::ios::binary) << bytes;
    }
    int FilesInFolder() const { return FilesInFolder(File().parent_path()); }

    int FilesInFolder(const fs::path& folder) const {
        int count = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
        return count;
    }
    static mode_t ModeOf(const fs::path& file) {
        struct stat status {};
        EXPECT_EQ(0, stat(file.c_str(), &status)) << file;
        return status.st_mode & 07777;
    }

    fs::path folder_;
};

TEST_F(SettingsOnDisk, NoFileIsDefaultsWithoutAWord) {
    const ReadSettings read = LoadSettings(File());
    EXPECT_TRUE(read.settings == Settings{});
    EXPECT_FALSE(read.complaint);
}

TEST_F(SettingsOnDisk, WhatCannotBeReadIsDefaultsAndOneLineNamingTheFile) {
    const std::string name = File().string();
    Write("fullscreen = yes\n\x01\x02\x03 garbage\n");
    ReadSettings read = LoadSettings(File());
    EXPECT_TRUE(read.settings == Full());
    EXPECT_EQ(read.complaint.value_or(""), name + ": line 2 is not a setting, skipped");

    Write(std::string(100000, 'x'));
    read = LoadSettings(File());
    EXPECT_TRUE(read.settings == Settings{});
    EXPECT_EQ(read.complaint.value_or(""), name + " is too long for a settings file");

    fs::remove(File());
    fs::create_directories(File());
    read = LoadSettings(File());
    EXPECT_TRUE(read.settings == Settings{});
    EXPECT_EQ(read.complaint.value_or(""), name + " is not a file");
}

TEST_F(SettingsOnDisk, SavingMakesTheFolderAndReplacesTheFileWhole) {
    Settings first = Windowed(1280, 960);
    ASSERT_FALSE(SaveSettings(File(), first));
    EXPECT_TRUE(LoadSettings(File()).settings == first);
    Settings second = Full();
    second.x = 7;
    second.y = 8;
    ASSERT_FALSE(SaveSettings(File(), second));
    const ReadSettings read = LoadSettings(File());
    EXPECT_TRUE(read.settings == second);
    EXPECT_FALSE(read.complaint);
    // Nothing left beside it.
    EXPECT_EQ(FilesInFolder(), 1);
}

TEST_F(SettingsOnDisk, AFolderThatCannotBeMadeIsOneLineAndTheOldFileStays) {
    // Where the folder should be there is a file.
    const fs::path blocked = folder_ / "file" / "pelvorin" / "settings";
    std::ofstream(folder_ / "file") << "not a folder";
    const auto failure = SaveSettings(blocked, Full());
    ASSERT_TRUE(failure);
    EXPECT_EQ(0u, failure->rfind("cannot keep the settings in " + blocked.string() + ": ", 0)) << *failure;
    EXPECT_EQ(std::string::npos, failure->find('\n'));

    // A file that cannot be replaced (a folder in its place) keeps what it was.
    fs::create_directories(File() / "inside");
    ASSERT_TRUE(SaveSettings(File(), Full()));
    EXPECT_TRUE(fs::is_directory(File() / "inside"));
    EXPECT_EQ(FilesInFolder(), 1);
}

// The player keeps the settings with their own files and links them in: the link stays a
// link, and the file it leads to, however many links away, is the one replaced.
TEST_F(SettingsOnDisk, ALinkStaysALinkAndTheFileItLeadsToIsWritten) {
    const fs::path mine = folder_ / "dotfiles" / "pelvorin";
    fs::create_directories(mine);
    fs::create_directories(File().parent_path());
    struct Row {
        const char* what;
        fs::path linkTo;   // what the settings' link holds
        fs::path written;  // the file that must end up with the settings
    };
    const Row rows[] = {
        {"an absolute link", mine / "settings", mine / "settings"},
        {"a relative link", "../../dotfiles/pelvorin/settings", mine / "settings"},
        {"a link to a link", mine / "via", mine / "settings"},
        {"a link to nothing yet", mine / "new-settings", mine / "new-settings"},
    };
    fs::create_symlink("settings", mine / "via");
    for (const Row& row : rows) {
        fs::remove(File());
        fs::remove(mine / "new-settings");
        std::ofstream(mine / "settings") << "fullscreen = no\n";
        fs::create_symlink(row.linkTo, File());
        Settings saved = Windowed(800, 600);
        saved.fullscreen = true;
        ASSERT_FALSE(SaveSettings(File(), saved)) << row.what;
        EXPECT_TRUE(fs::is_symlink(File())) << row.what;
        EXPECT_EQ(fs::read_symlink(File()), row.linkTo) << row.what;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(row.written))) << row.what;
        EXPECT_TRUE(LoadSettings(row.written).settings == saved) << row.what;
        EXPECT_TRUE(fs::is_symlink(mine / "via")) << row.what;
        // Nothing left beside the link or beside the file.
        EXPECT_EQ(FilesInFolder(), 1) << row.what;
        EXPECT_EQ(FilesInFolder(mine), row.written == mine / "settings" ? 2 : 3) << row.what;
    }
    // Links round in a circle lead nowhere: one line, and nothing written.
    fs::remove(File());
    fs::create_symlink("settings", File());
    const auto failure = SaveSettings(File(), Full());
    ASSERT_TRUE(failure);
    EXPECT_EQ(0u, failure->rfind("cannot keep the settings in " + File().string() + ": ", 0)) << *failure;
    EXPECT_TRUE(fs::is_symlink(File()));
    EXPECT_EQ(FilesInFolder(), 1);
}

// Whatever mode the player gave the file, it keeps; a new one is made as any new file is, by
// the umask.
TEST_F(SettingsOnDisk, TheFileKeepsItsModeAndANewOneHasTheUmasks) {
    for (const mode_t mode : {0644, 0600, 0640, 0664}) {
        Write("fullscreen = no\n");
        ASSERT_EQ(0, chmod(File().c_str(), mode));
        ASSERT_FALSE(SaveSettings(File(), Full()));
        EXPECT_EQ(ModeOf(File()), mode) << std::oct << mode;
        EXPECT_TRUE(LoadSettings(File()).settings == Full());
    }
    // Through a link, the mode of the file it leads to.
    const fs::path target = folder_ / "target";
    std::ofstream(target) << "fullscreen = no\n";
    ASSERT_EQ(0, chmod(target.c_str(), 0600));
    fs::remove(File());
    fs::create_symlink(target, File());
    ASSERT_FALSE(SaveSettings(File(), Full()));
    EXPECT_EQ(ModeOf(target), 0600u);

    const struct { mode_t umask, expected; } fresh[] = {{022, 0644}, {077, 0600}, {002, 0664}};
    for (const auto& row : fresh) {
        fs::remove(File());
        const mode_t before = umask(row.umask);
        const auto failure = SaveSettings(File(), Full());
        umask(before);
        ASSERT_FALSE(failure) << *failure;
        EXPECT_EQ(ModeOf(File()), row.expected) << "umask " << std::oct << row.umask;
    }
}

// A name from the environment is shown as a terminal can take it: no byte of it steers the
// terminal.
TEST_F(SettingsOnDisk, AFilesNameIsShownEscaped) {
    const fs::path strange = folder_ / "\x1b]0;owned\x07" / "pelvorin" / "settings";
    fs::create_directories(strange.parent_path());
    std::ofstream(strange) << "fullscreen = maybe\n";
    const std::string shown = (folder_ / "\\x1b]0;owned\\x07" / "pelvorin" / "settings").string();
    EXPECT_EQ(LoadSettings(strange).complaint.value_or(""), shown + ": line 1 is not a setting, skipped");
    fs::remove(strange);
    fs::create_directories(strange / "inside");
    const auto failure = SaveSettings(strange, Full());
    ASSERT_TRUE(failure);
    EXPECT_EQ(0u, failure->rfind("cannot keep the settings in " + shown + ": ", 0)) << *failure;
}

}  // namespace
}  // namespace pelvorin
