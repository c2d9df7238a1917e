// Scripts from strangers, played by the real pelvorin-replay: snapshots that would leave their
// folder (.., an absolute name, a symbolic link on the way or as the file itself) or write over
// what is no snapshot (a hidden file or folder, a file of another kind, a file
// there already, a hard link, the run's own GIF), scripts that are no file or too large, a line
// too long, idle looks by the billion, and terminal control codes, broken UTF-8, NUL bytes,
// lone carriage returns and characters that turn text around in every kind of word. Each is
// refused before the game starts with one line on standard error, naming the script and the
// line, its bytes escaped; a byte order mark is read and the game plays. The outputs the user
// names (--final, --gif, --video, and the game's --record) are refused at once where they are a
// FIFO or a device, and their paths escaped too. Every case runs in a folder of its own, with
// files beside it that must stay as they were. Its time and peak memory are printed; only a
// hang fails it on time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "screen/codepage.hpp"
#include "support/replay_run.hpp"

namespace pelvorin {
namespace {

namespace fs = std::filesystem;

constexpr int hangSeconds = 60;

struct Outcome {
    int status = -1;
    std::string out, err;
    double seconds = 0;
    long peakKiB = -1;  // -1 where it cannot be measured (the web build's tests run on node)
};

std::string Quoted(const std::string& word) {
    return "'" + word + "'";
}

// Runs `program` (the replay tool, or the game) with `arguments` (each put in single quotes) in
// `folder`, its output to the files `out` and `err`, through /bin/sh (the tool may be a wrapper
// that starts an emulator); killed after hangSeconds.
Outcome RunIn(const fs::path& folder, const std::string& program, const std::vector<std::string>& arguments,
              const fs::path& out, const fs::path& err) {
    std::string command = "cd " + Quoted(folder.string()) + " && exec ";
#ifdef __EMSCRIPTEN__
    command += "timeout -s KILL " + std::to_string(hangSeconds) + " ";
#endif
    command += program;
    for (const std::string& argument : arguments) command += " " + Quoted(argument);
    command += " > " + Quoted(out.string()) + " 2> " + Quoted(err.string());
    Outcome outcome;
    const auto start = std::chrono::steady_clock::now();
#ifdef __EMSCRIPTEN__
    const int result = std::system(command.c_str());
    outcome.status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
#else
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(hangSeconds)) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            break;
        }
        usleep(1000);
    }
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.peakKiB = usage.ru_maxrss;
#endif
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    outcome.out = ReadAll(out);
    outcome.err = ReadAll(err);
    return outcome;
}

// What a folder holds, down to its files' bytes (by their hash) and its links' targets; `skip`
// is left out.
std::map<std::string, std::string> Contents(const fs::path& folder, const fs::path& skip = {}) {
    std::map<std::string, std::string> contents;
    for (auto entry = fs::recursive_directory_iterator(folder); entry != fs::recursive_directory_iterator();
         ++entry) {
        const fs::path path = entry->path();
        if (path == skip) {
            entry.disable_recursion_pending();
            continue;
        }
        const fs::file_status status = fs::symlink_status(path);
        std::string what;
        if (fs::is_symlink(status))
            what = "link to " + fs::read_symlink(path).string();
        else if (fs::is_regular_file(status))
            what = "file of " + std::to_string(fs::file_size(path)) + " bytes, hash " +
                   std::to_string(std::hash<std::string>{}(ReadAll(path)));
        else if (fs::is_directory(status))
            what = "folder";
        else
            what = "other";
        contents[fs::relative(path, folder).string()] = what;
    }
    return contents;
}

// The script as a file of its own, or a thing in its place.
enum class Source { Text, Folder, Fifo, DevZero };
// What is put in the run's folder before the run: links; the files of a home folder and a
// picture that is no snapshot (.bashrc, .ssh/authorized_keys, notes.txt, notes.png); a hard link
// to the file outside; a FIFO, out.fifo.
enum class Setup { None, LinkToFolderOutside, LinkAsSnapshot, HomeFiles, HardLink, Fifo };
// The program a case runs, and what it must be built with.
enum class Program { Replay, ReplayWithGif, ReplayWithVideo, Game };

struct Case {
    const char* name;
    std::string script;  // "{abs}" stands for a file outside the run's folder, by its full path
    int status;
    std::string firstLine;  // "{script}" and "{abs}" as messages show them
    Source source = Source::Text;
    Setup setup = Setup::None;
    std::set<std::string> made = {};        // what the run writes in its folder
    std::vector<std::string> options = {};  // after the script; the game's command line for Game
    Program program = Program::Replay;
};

// The program's command, or nothing where this build has no such program.
std::optional<std::string> CommandOf(Program program) {
    const std::string replay = "'" PELVORIN_REPLAY "'", game = PELVORIN_GAME;
    switch (program) {
        case Program::Replay:
            return replay;
        case Program::ReplayWithGif:
            if (PELVORIN_E2E_GIF) return replay;
            break;
        case Program::ReplayWithVideo:
            if (PELVORIN_E2E_VIDEO) return replay;
            break;
        case Program::Game:
            // Settings of its own, none yet, and no window: the recording is refused before one opens.
            if (!game.empty())
                return "env -u XDG_CONFIG_HOME -u DISPLAY -u WAYLAND_DISPLAY HOME=. '" + game + "'";
            break;
    }
    return std::nullopt;
}

std::string Substituted(std::string text, const std::string& token, const std::string& by) {
    for (std::size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + by.size()))
        text.replace(at, token.size(), by);
    return text;
}

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

const std::string commands = " (key, type, ahead, idle, snap, clock, wait)";
const std::string keyNames = " (the names are in pelvorin-replay(6), KEY NAMES)";
const std::string badName = "\" has a control character or a byte that is not UTF-8";
const std::string dotName = " in it, a name that begins with a dot";

// The cases, by what their scripts hold.
std::vector<Case> Cases() {
    const std::string escapes = "\x1b]0;pwned\x07";
    return {
        {"snap-dotdot", "key Enter\nsnap ../escape.png\n", 2,
         "pelvorin-replay: {script}: line 2: snap: \"../escape.png\" goes out of the snapshot folder (..)"},
        {"snap-deeper-dotdot", "snap sub/../../escape.png\n", 2,
         "pelvorin-replay: {script}: line 1: snap: \"sub/../../escape.png\" goes out of the snapshot folder "
         "(..)"},
        {"snap-absolute", "snap {abs}\n", 2,
         "pelvorin-replay: {script}: line 1: snap: \"{abs}\" is not inside the snapshot folder"},
        {"snap-through-link", "key Enter\nsnap away/escape.png\n", 2,
         "pelvorin-replay: {script}: line 2: snap: \"away/escape.png\" goes through the symbolic link "
         "\"away\"",
         Source::Text, Setup::LinkToFolderOutside},
        {"snap-is-link", "key Enter\nsnap victim.png\n", 2,
         "pelvorin-replay: {script}: line 2: snap: \"victim.png\" is a symbolic link", Source::Text,
         Setup::LinkAsSnapshot},
        {"script-folder", "", 2, "pelvorin-replay: cannot read the script {script} (a folder, not a file)",
         Source::Folder},
        {"script-fifo", "", 2, "pelvorin-replay: cannot read the script {script} (a FIFO, not a file)",
         Source::Fifo},
        {"script-dev-zero", "", 2, "pelvorin-replay: cannot read the script {script} (a device, not a file)",
         Source::DevZero},
        {"script-too-large", std::string(1 << 20, '#') + "\n", 2,
         "pelvorin-replay: {script}: longer than 1 MiB (1048576 bytes), the most a script may be"},
        {"line-too-long", "key Enter\ntype " + std::string(5000, '4') + "\n", 2,
         "pelvorin-replay: {script}: line 2: longer than 4096 bytes, the most a line may be"},
        {"idle-forever-intro", "idle 2147483647\n", 2,
         "pelvorin-replay: {script}: line 1: idle: at most 126000 polls on a line (an hour of the intro), "
         "not "
         "\"2147483647\""},
        {"idle-forever-prompt", "key Enter\nidle 2147483647\n", 2,
         "pelvorin-replay: {script}: line 2: idle: at most 126000 polls on a line (an hour of the intro), "
         "not "
         "\"2147483647\""},
        {"idle-an-hour-twice", "idle 126000\nkey Enter\nidle 126000\n", 2,
         "pelvorin-replay: {script}: line 3: idle: more than 126000 polls in all (an hour of the intro), the "
         "most a script may have"},
        {"escapes-after-command", "hello " + escapes + " \x1b[2J\n", 2,
         "pelvorin-replay: {script}: line 1: unknown command \"hello\"" + commands},
        {"escapes-command", escapes + " \x1b[2J\n", 2,
         "pelvorin-replay: {script}: line 1: unknown command \"\\x1b]0;pwned\\x07\"" + commands},
        {"escapes-key", "key Enter \x1b[2J\n", 2,
         "pelvorin-replay: {script}: line 1: unknown key name \"\\x1b[2J\"" + keyNames},
        {"escapes-snap", "snap " + escapes + ".png\n", 2,
         "pelvorin-replay: {script}: line 1: snap: the file name \"\\x1b]0;pwned\\x07.png" + badName},
        {"utf8-command", "\xC3\x28\n", 2,
         "pelvorin-replay: {script}: line 1: unknown command \"\\xc3(\"" + commands},
        {"utf8-key", "key \xFF\xFE\n", 2,
         "pelvorin-replay: {script}: line 1: unknown key name \"\\xff\\xfe\"" + keyNames},
        {"utf8-snap",
         "snap \xC2\x9B"
         "2J.png\n",
         2, "pelvorin-replay: {script}: line 1: snap: the file name \"\\xc2\\x9b2J.png" + badName},
        {"utf8-type", "key Enter\ntype 4\xE2\x82\n", 2,
         "pelvorin-replay: {script}: line 2: cannot type \"\\xe2\\x82\": no code page 437 key for it"},
        {"nul-command", std::string("key Enter\n\0\n", 12), 2,
         "pelvorin-replay: {script}: line 2: a NUL byte"},
        {"nul-key", std::string("key En\0ter\n", 11), 2, "pelvorin-replay: {script}: line 1: a NUL byte"},
        {"nul-snap", std::string("snap a\0.png\n", 12), 2, "pelvorin-replay: {script}: line 1: a NUL byte"},
        {"cr-command", "key Enter\rsnap x.png\n", 2,
         "pelvorin-replay: {script}: line 1: a carriage return without a line feed"},
        {"cr-key", "key Enter\nkey En\rter\n", 2,
         "pelvorin-replay: {script}: line 2: a carriage return without a line feed"},
        {"cr-snap", "snap a\r.png\n", 2,
         "pelvorin-replay: {script}: line 1: a carriage return without a line feed"},
        // Nothing hidden, nothing but a picture, nothing there already but the tool's own.
        {"snap-bashrc", "key Enter\nsnap .bashrc\n", 2,
         "pelvorin-replay: {script}: line 2: snap: \".bashrc\" has \".bashrc\"" + dotName, Source::Text,
         Setup::HomeFiles},
        {"snap-authorized-keys", "key Enter\nsnap .ssh/authorized_keys\n", 2,
         "pelvorin-replay: {script}: line 2: snap: \".ssh/authorized_keys\" has \".ssh\"" + dotName,
         Source::Text, Setup::HomeFiles},
        {"snap-settings", "snap .config/pelvorin/settings.png\n", 2,
         "pelvorin-replay: {script}: line 1: snap: \".config/pelvorin/settings.png\" has \".config\"" +
             dotName,
         Source::Text, Setup::HomeFiles},
        {"snap-notes-txt", "key Enter\nsnap notes.txt\n", 2,
         "pelvorin-replay: {script}: line 2: snap: \"notes.txt\" does not end in .png", Source::Text,
         Setup::HomeFiles},
        {"snap-over-a-picture", "key Enter\nsnap notes.png\n", 2,
         "pelvorin-replay: {script}: line 2: snap: \"notes.png\" is there already, and is no snapshot of "
         "Pelvorin's",
         Source::Text, Setup::HomeFiles},
        {"snap-hard-link", "key Enter\nsnap linked.png\n", 2,
         "pelvorin-replay: {script}: line 2: snap: \"linked.png\" is a file with other names too (a hard "
         "link)",
         Source::Text, Setup::HardLink},
        {"snap-the-gif",
         "key Enter\nsnap share.png\n",
         2,
         "pelvorin-replay: {script}: line 2: snap: \"share.png\" is the run's --gif file",
         Source::Text,
         Setup::None,
         {},
         {"--gif", "share.png"},
         Program::ReplayWithGif},
        {"snap-the-final",
         "key Enter\nsnap ./last.png\n",
         2,
         "pelvorin-replay: {script}: line 2: snap: \"./last.png\" is the run's --final file",
         Source::Text,
         Setup::None,
         {},
         {"--final", "last.png"}},
        {"gif-is-the-final",
         "key Enter\n",
         2,
         "pelvorin-replay: --final and --gif are the same file, ./both.png",
         Source::Text,
         Setup::None,
         {},
         {"--final", "both.png", "--gif", "./both.png"},
         Program::ReplayWithGif},
        {"snap-again",
         "key Enter\nsnap turn.png\ntype 45\nsnap turn.png\n",
         0,
         "",
         Source::Text,
         Setup::HomeFiles,
         {"turn.png"}},
        {"snap-turned-around", "snap a\u202egnp.exe\n", 2,
         "pelvorin-replay: {script}: line 1: snap: the file name \"a\\xe2\\x80\\xaegnp.exe\" has U+202E, a "
         "character that changes how text reads"},
        // Outputs are files: nothing waits for a reader, and a path is said as it can be shown.
        {"final-fifo",
         "key Enter\n",
         1,
         "pelvorin-replay: --final: cannot write out.fifo (a FIFO, not a file)",
         Source::Text,
         Setup::Fifo,
         {},
         {"--final", "out.fifo"}},
        {"final-device",
         "key Enter\n",
         1,
         "pelvorin-replay: --final: cannot write /dev/null (a device, not a file)",
         Source::Text,
         Setup::None,
         {},
         {"--final", "/dev/null"}},
        {"gif-fifo",
         "key Enter\n",
         1,
         "pelvorin-replay: --gif: cannot write out.fifo (a FIFO, not a file)",
         Source::Text,
         Setup::Fifo,
         {},
         {"--gif", "out.fifo"},
         Program::ReplayWithGif},
        {"video-fifo",
         "key Enter\n",
         1,
         "pelvorin-replay: --video: cannot write out.fifo (a FIFO, not a file)",
         Source::Text,
         Setup::Fifo,
         {},
         {"--video", "out.fifo"},
         Program::ReplayWithVideo},
        {"record-fifo",
         "",
         1,
         "pelvorin: cannot write the recording out.fifo: it is not a file",
         Source::Text,
         Setup::Fifo,
         {},
         {"--record", "out.fifo"},
         Program::Game},
        {"final-escapes",
         "key Enter\n",
         1,
         "pelvorin-replay: --final: cannot write /nonexistent/\\x1b[31mred.png (No such file or directory)",
         Source::Text,
         Setup::None,
         {},
         {"--final", "/nonexistent/\x1b[31mred.png"}},
        {"gif-escapes",
         "key Enter\n",
         1,
         "pelvorin-replay: --gif: cannot write /nonexistent/\\x1b[31mred.gif (No such file or directory)",
         Source::Text,
         Setup::None,
         {},
         {"--gif", "/nonexistent/\x1b[31mred.gif"},
         Program::ReplayWithGif},
        {"video-escapes",
         "key Enter\n",
         1,
         "pelvorin-replay: --video: cannot write /nonexistent/\\x1b]0;TITLE\\x07.webm (No such file or "
         "directory)",
         Source::Text,
         Setup::None,
         {},
         {"--video", "/nonexistent/\x1b]0;TITLE\a.webm"},
         Program::ReplayWithVideo},
        {"byte-order-mark",
         "\xEF\xBB\xBFkey Enter\r\nsnap turn.png\r\n",
         0,
         "",
         Source::Text,
         Setup::None,
         {"turn.png"}},
    };
}

TEST(HostileInput, RefusedBeforeTheGameStartsWithOneLineAndNothingWrittenOutside) {
    const fs::path runs = fs::path(PELVORIN_E2E_RUNS) / "hostile";
    fs::remove_all(runs);
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> program = CommandOf(c.program);
        if (!program) {
            std::printf("  %-22s not run: this build has no such program or writer\n", c.name);
            continue;
        }
        // world/: the run's folder, and beside it a file, a folder with a file in it, and the
        // script; the output goes to harness/.
        const fs::path world = runs / c.name / "world", harness = runs / c.name / "harness";
        const fs::path run = world / "run", outside = world / "outside", abs = outside / "abs.png";
        fs::create_directories(run);
        fs::create_directories(outside);
        fs::create_directories(harness);
        std::ofstream(world / "sentinel.txt") << "the world as it was\n";
        std::ofstream(outside / "victim.png") << "not a picture, and it stays so\n";
        switch (c.setup) {
            case Setup::None:
                break;
            case Setup::LinkToFolderOutside:
                fs::create_directory_symlink("../outside", run / "away");
                break;
            case Setup::LinkAsSnapshot:
                fs::create_symlink("../outside/victim.png", run / "victim.png");
                break;
            case Setup::HomeFiles:
                fs::create_directories(run / ".ssh");
                fs::create_directories(run / ".config/pelvorin");
                std::ofstream(run / ".bashrc") << "alias ls='ls --color'\n";
                std::ofstream(run / ".ssh/authorized_keys") << "ssh-ed25519 AAAA the player's key\n";
                std::ofstream(run / ".config/pelvorin/settings") << "filter = smooth\n";
                std::ofstream(run / "notes.txt") << "the player's notes\n";
                std::ofstream(run / "notes.png", std::ios::binary)
                    << "\x89PNG\r\n\x1a\n a picture of another's";
                break;
            case Setup::HardLink:
                // By ln: the web build's file system makes no hard links of its own.
                ASSERT_EQ(std::system(("ln '" + (outside / "victim.png").string() + "' '" +
                                       (run / "linked.png").string() + "'")
                                          .c_str()),
                          0);
                break;
            case Setup::Fifo:
                ASSERT_EQ(std::system(("mkfifo '" + (run / "out.fifo").string() + "'").c_str()), 0);
                break;
        }
        fs::path script = world / "script.replay";
        switch (c.source) {
            case Source::Text:
                std::ofstream(script, std::ios::binary) << Substituted(c.script, "{abs}", abs.string());
                break;
            case Source::Folder:
                fs::create_directories(script);
                break;
            case Source::Fifo:
                ASSERT_EQ(std::system(("mkfifo '" + script.string() + "'").c_str()), 0);
                break;
            case Source::DevZero:
                script = "/dev/zero";
                break;
        }
        const auto worldBefore = Contents(world, run);
        const auto runBefore = Contents(run);

        std::vector<std::string> arguments = c.options;
        if (c.program != Program::Game) arguments.insert(arguments.begin(), script.string());
        const Outcome outcome = RunIn(run, *program, arguments, harness / "out.txt", harness / "err.txt");
        const std::string peak =
            outcome.peakKiB < 0 ? "not measured on node" : std::to_string(outcome.peakKiB) + " KiB";
        std::printf("  %-22s status %d, %.3f s, peak %s\n", c.name, outcome.status, outcome.seconds,
                    peak.c_str());
        RecordProperty(std::string(c.name) + ".seconds", std::to_string(outcome.seconds));
        RecordProperty(std::string(c.name) + ".peakKiB", std::to_string(outcome.peakKiB));

        ASSERT_LT(outcome.seconds, hangSeconds) << "killed: a hang";
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        const std::string expected =
            Substituted(Substituted(c.firstLine, "{script}", Printable(script.string(), 255)), "{abs}",
                        Printable(abs.string()));
        EXPECT_EQ(FirstLine(outcome.err), expected);
        if (c.status != 0) {
            EXPECT_EQ(outcome.err, expected + "\n") << "one line";
            EXPECT_EQ(outcome.out, "") << "the game never started";
        } else {
            EXPECT_EQ(outcome.out, "*Break*");
        }
        // No terminal control code, nor a character that turns the text around, reached the terminal.
        for (std::string_view rest = outcome.err; !rest.empty();) {
            const std::string_view line = rest.substr(0, rest.find('\n'));
            EXPECT_EQ(Printable(line, line.size() + 1), line);
            rest.remove_prefix(std::min(rest.size(), line.size() + 1));
        }

        EXPECT_EQ(Contents(world, run), worldBefore) << "something outside the run's folder changed";
        auto made = Contents(run);
        for (const auto& [name, what] : runBefore) {
            EXPECT_EQ(made[name], what) << name;
            made.erase(name);
        }
        std::set<std::string> madeNames;
        for (const auto& [name, what] : made) madeNames.insert(name);
        EXPECT_EQ(madeNames, c.made);
    }
}

}  // namespace
}  // namespace pelvorin
