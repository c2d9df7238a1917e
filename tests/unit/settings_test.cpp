// The remembered settings: where they are kept, how they are read back whatever the file holds,
// and how they are written.
#include "apps/desktop/settings.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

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

Settings Filtered(PictureFilter filter, bool wholeSizes = false) {
    Settings settings;
    settings.filter = filter;
    settings.wholeSizes = wholeSizes;
    return settings;
}

Settings Keeping(int games) {
    Settings settings;
    settings.keepGames = games;
    return settings;
}

// The end of the one line about a file the game may not write over.
const std::string notKept = "; changes to the settings will not be kept this time";

// Every complaint, one a line, as the game prints them.
std::string Joined(const std::vector<std::string>& lines) {
    std::string joined;
    for (const std::string& line : lines) joined += (joined.empty() ? "" : "\n") + line;
    return joined;
}

TEST(ParseSettings, WhatEachLineGivesAndWhatIsWrongWithEachBadOne) {
    struct Row {
        std::string text;
        Settings expected;
        std::string complaints;  // one a line; "" for none
    };
    const Row rows[] = {
        {"", {}, ""},
        {"fullscreen = yes\n", Full(), ""},
        {"fullscreen=no", {}, ""},
        {"  fullscreen =   yes   # full screen\r\n", Full(), ""},
        {"size = 1280x960\n", Windowed(1280, 960), ""},
        {"size = 700 x 500", Windowed(700, 500), ""},
        {"size = 65536x1", Windowed(65536, 1), ""},
        {"position = -10,20\n", Placed(-10, 20), ""},
        {"position = -65536,65536\n", Placed(-65536, 65536), ""},
        {"# a comment\n\n\nfullscreen = yes\nsize = 1x1\n",
         [] {
             Settings s = Full();
             s.width = s.height = 1;
             return s;
         }(),
         ""},
        {"fullscreen = yes\nfullscreen = no\n", {}, ""},
        {"filter = nearest\n", Filtered(PictureFilter::Nearest), ""},
        {"filter = smooth\nwhole-sizes = yes\n", Filtered(PictureFilter::Smooth, true), ""},
        {"filter = smooth\nfilter = sharp\nwhole-sizes = no\n", {}, ""},
        {"filter = blur\nwhole-sizes = yes\n", Filtered(PictureFilter::Sharp, true),
         "line 1: filter: \"blur\" is not nearest, sharp or smooth"},
        {"filter = Nearest\n", {}, "line 1: filter: \"Nearest\" is not nearest, sharp or smooth"},
        {"filter =\n", {}, "line 1: filter: \"\" is not nearest, sharp or smooth"},
        {"whole-sizes = 2\n", {}, "line 1: whole-sizes: \"2\" is not yes or no"},
        {"keep-games = 0\n", Keeping(0), ""},
        {"keep-games = 1000\n", Keeping(1000), ""},
        {"keep-games = 1001\n", {}, "line 1: keep-games: \"1001\" is out of range: it goes from 0 to 1000"},
        {"keep-games = -1\n", {}, "line 1: keep-games: \"-1\" is out of range: it goes from 0 to 1000"},
        {"keep-games = all\n", {}, "line 1: keep-games: \"all\" is not a whole number"},
        {"whole_sizes = yes\n", {}, "line 1: unknown setting \"whole_sizes\""},
        // A misspelt name is named, and what follows it still counts.
        {"fulscreen = yes\n", {}, "line 1: unknown setting \"fulscreen\""},
        {"colour = green\nfullscreen = yes\n", Full(), "line 1: unknown setting \"colour\""},
        {"Fullscreen = yes\n", {}, "line 1: unknown setting \"Fullscreen\""},
        // Half a file: the cut line is lost, what came before it is kept.
        {"fullscreen = yes\nsize = 12", Full(), "line 2: size: \"12\" is not WIDTHxHEIGHT"},
        {"size = 12x\n", {}, "line 1: size: \"12x\" is not WIDTHxHEIGHT"},
        {"size = x480\n", {}, "line 1: size: \"x480\" is not WIDTHxHEIGHT"},
        {"size = 640x480x2\n", {}, "line 1: size: \"640x480x2\" is not WIDTHxHEIGHT"},
        {"size = +640x480\n", {}, "line 1: size: \"+640x480\" is not WIDTHxHEIGHT"},
        {"size =\n", {}, "line 1: size: \"\" is not WIDTHxHEIGHT"},
        {"size = 1280x96\xff\n", {}, "line 1: size: \"1280x96\\xff\" is not WIDTHxHEIGHT"},
        {"size = 0x480\n",
         {},
         "line 1: size: \"0x480\" is out of range: WIDTH and HEIGHT go from 1 to 65536"},
        {"size = 640x65537\n",
         {},
         "line 1: size: \"640x65537\" is out of range: WIDTH and HEIGHT go from 1 to 65536"},
        {"size = 99999999999999999999x480\n",
         {},
         "line 1: size: \"99999999999999999999x480\" is out of range: WIDTH and HEIGHT go from 1 to 65536"},
        // Out of range and not a number at all: the form is what is wrong.
        {"size = 0xbig\n", {}, "line 1: size: \"0xbig\" is not WIDTHxHEIGHT"},
        {"fullscreen = maybe\nsize = 800x600\n", Windowed(800, 600),
         "line 1: fullscreen: \"maybe\" is not yes or no"},
        {"fullscreen = YES\n", {}, "line 1: fullscreen: \"YES\" is not yes or no"},
        {"position = 10\n", {}, "line 1: position: \"10\" is not X,Y"},
        {"position = 10x20\n", {}, "line 1: position: \"10x20\" is not X,Y"},
        {"position = 5000,-65537\n",
         {},
         "line 1: position: \"5000,-65537\" is out of range: X and Y go from -65536 to 65536"},
        {"\n\nfullscreen\nsize = nonsense\n",
         {},
         "line 3: \"fullscreen\" is not NAME = VALUE\n"
         "line 4: size: \"nonsense\" is not WIDTHxHEIGHT"},
        {"= yes\n", {}, "line 1: \"= yes\" is not NAME = VALUE"},
        // Outside text is quoted as a terminal can show it, and cut short.
        {"\x7f"
         "ELF\x02\x01\x01",
         {},
         "line 1: \"\\x7fELF\\x02\\x01\\x01\" is not NAME = VALUE"},
        {"\x1b[2Jclear = 1\n", {}, "line 1: unknown setting \"\\x1b[2Jclear\""},
        {"size = " + std::string(100, '9') + "\n",
         {},
         "line 1: size: \"" + std::string(40, '9') + "…\" is not WIDTHxHEIGHT"},
        // Five bad lines are named; more are counted.
        {"a = 1\nb = 1\nc = 1\nd = 1\ne = 1\n",
         {},
         "line 1: unknown setting \"a\"\nline 2: unknown setting \"b\"\nline 3: unknown setting \"c\"\n"
         "line 4: unknown setting \"d\"\nline 5: unknown setting \"e\""},
        {"a = 1\nb = 1\nc = 1\nd = 1\ne = 1\nfullscreen = yes\nf = 1\n", Full(),
         "line 1: unknown setting \"a\"\nline 2: unknown setting \"b\"\nline 3: unknown setting \"c\"\n"
         "line 4: unknown setting \"d\"\nline 5: unknown setting \"e\"\nand 1 more bad line"},
        {"a\nb\nc\nd\ne\nf\ng\nh\n",
         {},
         "line 1: \"a\" is not NAME = VALUE\nline 2: \"b\" is not NAME = VALUE\nline 3: \"c\" is not NAME = "
         "VALUE\n"
         "line 4: \"d\" is not NAME = VALUE\nline 5: \"e\" is not NAME = VALUE\nand 3 more bad lines"},
    };
    for (const Row& row : rows) {
        const ReadSettings read = ParseSettings(row.text);
        EXPECT_TRUE(read.settings == row.expected) << row.text;
        EXPECT_EQ(Joined(read.complaints), row.complaints) << row.text;
    }
}

TEST(ParseSettings, ReadsBackWhatItWrites) {
    Settings all = Windowed(1000, 750);
    all.fullscreen = true;
    all.x = -3;
    all.y = 40;
    all.filter = PictureFilter::Nearest;
    all.wholeSizes = true;
    for (const Settings& settings :
         {Settings{}, Full(), Windowed(612, 459), Placed(5, 6), Filtered(PictureFilter::Smooth),
          Filtered(PictureFilter::Sharp, true), all}) {
        const std::string text = FormatSettings(settings);
        const ReadSettings read = ParseSettings(text);
        EXPECT_TRUE(read.settings == settings) << text;
        EXPECT_TRUE(read.complaints.empty()) << text;
    }
}

// The player's own choices of picture are written back as they were read; the defaults, which
// a player who never chose has not written, stay out of the file.
TEST(FormatSettings, WritesThePictureSettingsOnlyWhereThePlayerChangedThem) {
    const std::string plain = FormatSettings(Windowed(800, 600));
    EXPECT_EQ(std::string::npos, plain.find("filter")) << plain;
    EXPECT_EQ(std::string::npos, plain.find("whole-sizes")) << plain;
    EXPECT_EQ(std::string::npos, plain.find("keep-games")) << plain;
    Settings mine = Filtered(PictureFilter::Nearest, true);
    mine.keepGames = 0;
    const std::string chosen = FormatSettings(mine);
    EXPECT_NE(std::string::npos, chosen.find("\nfilter = nearest\n")) << chosen;
    EXPECT_NE(std::string::npos, chosen.find("\nwhole-sizes = yes\n")) << chosen;
    EXPECT_NE(std::string::npos, chosen.find("\nkeep-games = 0\n")) << chosen;
}

// The player's file, rewritten with what the game changed: their comments, blank lines and
// lines the game cannot take stay where they are, byte for byte; a setting's line is changed
// in place, or added at the end.
TEST(RewriteSettings, KeepsThePlayersLinesAndChangesOnlyTheSettings) {
    Settings full = Full();
    Settings sized = Windowed(500, 375);
    Settings smoothFull = Filtered(PictureFilter::Smooth);
    smoothFull.fullscreen = true;
    struct Row {
        const char* what;
        std::string text;
        Settings settings;
        std::string expected;
    };
    const Row rows[] = {
        {"the same settings: the same bytes",
         "# mine\n  fullscreen=no   # windowed\r\nfilter = sharp\n\n",
         {},
         "# mine\n  fullscreen=no   # windowed\r\nfilter = sharp\n\n"},
        {"a value changed in place, its comment kept", "# mine\nfullscreen = no  # for now\nsize = 1x1\n",
         full, "# mine\nfullscreen = yes  # for now\n"},
        {"a setting the file lacks, at the end", "# only a comment", sized,
         "# only a comment\nfullscreen = no\nsize = 500x375\n"},
        {"unknown and bad lines kept, a good line added after them",
         "fulscreen = yes\nsize = 12x\n\x01 garbage\nwhatever\n", sized,
         "fulscreen = yes\nsize = 12x\n\x01 garbage\nwhatever\nfullscreen = no\nsize = 500x375\n"},
        {"every line of a setting told alike", "fullscreen = no\nfullscreen = yes\n", full,
         "fullscreen = yes\nfullscreen = yes\n"},
        {"the player's choice of picture kept as written", "filter = smooth # nicer\nwhole-sizes = no\n",
         smoothFull, "filter = smooth # nicer\nwhole-sizes = no\nfullscreen = yes\n"},
        {"a position no longer held", "position = 4,5\n# after\n", {}, "# after\nfullscreen = no\n"},
        {"no file: a new one", "", full, FormatSettings(full)},
    };
    for (const Row& row : rows) {
        const std::string written = RewriteSettings(row.text, row.settings);
        EXPECT_EQ(written, row.expected) << row.what;
        EXPECT_TRUE(ParseSettings(written).settings == row.settings) << row.what;
        EXPECT_EQ(RewriteSettings(written, row.settings), written) << row.what << ": written again";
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
    EXPECT_TRUE(read.complaints.empty());
}

TEST_F(SettingsOnDisk, EveryLineAboutTheFileNamesItAndAFileThatCannotBeReadSaysWhy) {
    const std::string name = File().string();
    Write("fullscreen = yes\n\x01\x02\x03 garbage\nfulscreen = no\n");
    ReadSettings read = LoadSettings(File());
    EXPECT_TRUE(read.settings == Full());
    EXPECT_EQ(Joined(read.complaints), name + ": line 2: \"\\x01\\x02\\x03 garbage\" is not NAME = VALUE\n" +
                                           name + ": line 3: unknown setting \"fulscreen\"");
    EXPECT_TRUE(read.mayRewrite);

    Write(std::string(100000, 'x'));
    read = LoadSettings(File());
    EXPECT_TRUE(read.settings == Settings{});
    EXPECT_EQ(Joined(read.complaints), name + " is too long for a settings file" + notKept);
    EXPECT_FALSE(read.mayRewrite);

    // (The web build's tests run on node, whose file system opens a folder or a pipe as an empty
    // file; the desktop game never runs there.)
#ifndef __EMSCRIPTEN__
    fs::remove(File());
    fs::create_directories(File());
    read = LoadSettings(File());
    EXPECT_TRUE(read.settings == Settings{});
    EXPECT_EQ(Joined(read.complaints), name + " is not a file" + notKept);

    // A pipe in the file's place is not waited on.
    fs::remove(File());
    ASSERT_EQ(0, mkfifo(File().c_str(), 0600));
    read = LoadSettings(File());
    EXPECT_EQ(Joined(read.complaints), name + " is not a file" + notKept);
    EXPECT_FALSE(read.mayRewrite);
#endif

    // What the system says, where it cannot open the file.
    fs::remove(File());
    fs::create_symlink("settings", File());
    read = LoadSettings(File());
    EXPECT_TRUE(read.settings == Settings{});
    EXPECT_EQ(Joined(read.complaints), "cannot read " + name + ": " + std::strerror(ELOOP) + notKept);

    // A link to nothing is no file yet.
    fs::remove(File());
    fs::create_symlink("nothing", File());
    EXPECT_TRUE(LoadSettings(File()).complaints.empty());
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
    EXPECT_TRUE(read.complaints.empty());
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

// A file that is there but cannot be read whole may be anything of the player's: it is said of
// once, and neither a game that changed its settings nor a save changes a byte of it.
TEST_F(SettingsOnDisk, AFileThatCannotBeReadWholeIsNeverWrittenOver) {
    std::string tooLong = "# mine\nfilter = smooth\nposition = 40,50\n";
    while (tooLong.size() < 70000) tooLong += "# a long note of the player's\n";
    const std::string binary = std::string("fullscreen = yes\n\0\x01\xff\xfe", 21) + "\n";
    const std::string name = File().string();
    struct Row {
        const char* what;
        std::string bytes;
        std::string said;
    };
    const Row rows[] = {
        {"70 kB", tooLong, name + " is too long for a settings file" + notKept},
        {"bytes that are not text", binary,
         name + ": line 2: \"\\x00\\x01\\xff\\xfe\" is not NAME = VALUE\n" + name +
             " holds bytes that are not text" + notKept},
        {"bytes that are not UTF-8", "fullscreen = yes\n# caf\xe9\n",
         name + " holds bytes that are not text" + notKept},
    };
    for (const Row& row : rows) {
        Write(row.bytes);
        const ReadSettings read = LoadSettings(File());
        EXPECT_FALSE(read.mayRewrite) << row.what;
        EXPECT_EQ(Joined(read.complaints), row.said) << row.what;
        const auto failure = SaveSettings(File(), Windowed(500, 375));
        ASSERT_TRUE(failure) << row.what;
        EXPECT_NE(std::string::npos, failure->find("left as it is")) << *failure;
        std::ifstream in(File(), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), row.bytes) << row.what;
        EXPECT_EQ(FilesInFolder(), 1) << row.what;
    }
}

TEST_F(SettingsOnDisk, SavingKeepsThePlayersCommentsAndLinesInPlace) {
    Write(
        "# my settings\nfilter = smooth   # easier on the eyes\nfuture-thing = 3\n\nfullscreen = no\n# the "
        "end\n");
    ASSERT_FALSE(SaveSettings(File(), [] {
        Settings settings = Full();
        settings.filter = PictureFilter::Smooth;
        return settings;
    }()));
    std::ifstream in(File(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
              "# my settings\nfilter = smooth   # easier on the eyes\nfuture-thing = 3\n\nfullscreen = "
              "yes\n# the end\n");
    EXPECT_EQ(FilesInFolder(), 1);
}

// The player edits the file while a game runs: as it ends, the game writes what it changed
// itself (full screen), and what the player wrote meanwhile stays.
TEST_F(SettingsOnDisk, WhatThePlayerWroteDuringTheGameStays) {
    Write("fullscreen = no\nsize = 800x600\n");
    const Settings before = LoadSettings(File()).settings;
    Write("fullscreen = no\nsize = 800x600\nfilter = nearest\n");
    Settings after = before;
    after.fullscreen = true;
    ASSERT_FALSE(SaveSettings(File(), after, before));
    std::ifstream in(File(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
              "fullscreen = yes\nsize = 800x600\nfilter = nearest\n");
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

#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "node's file system makes every new file as the umask of node itself";
#endif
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
    EXPECT_EQ(Joined(LoadSettings(strange).complaints),
              shown + ": line 1: fullscreen: \"maybe\" is not yes or no");
    fs::remove(strange);
    fs::create_directories(strange / "inside");
    const auto failure = SaveSettings(strange, Full());
    ASSERT_TRUE(failure);
    EXPECT_EQ(0u, failure->rfind("cannot keep the settings in " + shown + ": ", 0)) << *failure;
}

}  // namespace
}  // namespace pelvorin
