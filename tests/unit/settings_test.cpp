// The remembered settings: where they are kept, how they are read back whatever the file holds,
// and how they are written.
#include "game/settings.hpp"

#include <gtest/gtest.h>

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
    int FilesInFolder() const {
        int count = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(File().parent_path())) ++count;
        return count;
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

}  // namespace
}  // namespace pelvorin
