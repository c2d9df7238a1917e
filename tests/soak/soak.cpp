// pelvorin-soak REPLAY TURNS FOLDER: a long game played by pelvorin-replay, with every ending of
// a turn over and over, watched from outside.
//
// It writes FOLDER/soak.replay, TURNS turns in a fixed round of sixteen: both misses, the four
// angles that start the next turn at once, the reel-speed question asked again, the broken
// reel, too fast, too slow, escaped and caught. Before each catch roll a clock line sets the
// time of day that gives the roll the round wants, so the number of fish is known in advance.
// Every 1,000 turns, and after the last, a snapshot of the next turn's screen marks how far the
// game has come; while the game runs, its resident memory is sampled, and it is noted at each
// mark (FOLDER/memory.tsv).
//
// Passes when the game ends through the break with status 0, every mark and the final screen
// show the tally the round predicts, and from turn 1,000 on memory grows by no more than 1 MiB
// at any sample: resident memory while the turns are played, and the anonymous memory in it (the
// heap, the stack: where a leak shows) until the exit. The samples are counted page by page
// (smaps_rollup), not read off the kernel's running totals. After the last turn the resident
// figure and the kernel's high-water mark are shown, not judged: they also count the pages of
// library code that first run as the game ends (the final picture, the way out), which depend on
// the machine's page cache and the build's linking more than on the game. Under AddressSanitizer
// memory is not flat by design (freed blocks wait in quarantine): the leak check at the end of
// the run stands in for it.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "game/random.hpp"
#include "replay/script.hpp"
#include "runtime/numeric.hpp"
#include "support/screen_reader.hpp"

namespace {

using namespace pelvorin;
namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool underAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool underAddressSanitizer = true;
#else
constexpr bool underAddressSanitizer = false;
#endif
#else
constexpr bool underAddressSanitizer = false;
#endif

// Run through another machine's emulator, the process watched is the emulator, whose memory grows
// with the code it has translated: the game's own memory is then judged on the machine itself.
#ifdef PELVORIN_SOAK_EMULATED
constexpr bool underEmulator = true;
#else
constexpr bool underEmulator = false;
#endif

constexpr int markEvery = 1000;
constexpr long allowedGrowthKiB = 1024;

enum class Ending {
    MissDown,
    MissBack,
    Restart,
    ReelAgain,
    BrokenReel,
    TooFast,
    TooSlow,
    Escaped,
    Caught,
};
constexpr int endingCount = 9;
constexpr const char* endingNames[endingCount] = {
    "miss straight down", "miss backward", "next turn at once",
    "speed asked again",  "broken reel",   "too fast",
    "too slow",           "escaped",       "caught",
};

struct Plan {
    std::string script;
    std::vector<long> tallyAtMark;  // the tally shown at the start of turn (i + 1) * markEvery + 1
    long catches = 0;
    long byEnding[endingCount] = {};
};

std::string MarkName(long turn) {
    char name[32];
    std::snprintf(name, sizeof name, "mark-%07ld.png", turn);
    return name;
}

// Writes the script and keeps the catch roll's generator in step with the game's, so that a
// clock can be picked for the outcome each round wants.
class Planner {
public:
    Plan Make(long turns) {
        plan_.script = "# Written by pelvorin-soak: " + std::to_string(turns) + " turns.\nkey Enter\n";
        for (long turn = 1; turn <= turns; ++turn) {
            PlayTurn(turn);
            if (turn % markEvery == 0 || turn == turns) {
                if (turn % markEvery == 0) plan_.tallyAtMark.push_back(plan_.catches);
                plan_.script += "snap " + MarkName(turn) + "\n";
            }
        }
        // The player waits at the last prompt a little, so that the memory is seen there too: as
        // long as a script may have anyone wait.
        plan_.script += "idle " + std::to_string(replay::maxIdlePolls) + "\n";
        return plan_;
    }

private:
    void Line(const std::string& text) { plan_.script += text + "\n"; }
    void Answer(const std::string& text) {
        Line("type " + text);
        Line("key Enter");
    }
    void Count(Ending ending) { ++plan_.byEnding[static_cast<int>(ending)]; }

    // A speed in the catch window, with the clock that makes the roll a catch or not.
    void Roll(long turn, const std::string& speed, bool catchIt) {
        Line("type " + speed);
        for (long tries = 0;; ++tries) {
            const long hundredths = (turn * 104729 + tries * 389) % 8640000;
            const TimeOfDay time{.hours = static_cast<int>(hundredths / 360000),
                                 .minutes = static_cast<int>(hundredths / 6000 % 60),
                                 .seconds = static_cast<int>(hundredths / 100 % 60),
                                 .hundredths = static_cast<int>(hundredths % 100)};
            RandomGenerator next = random_;
            next.SeedRandom(SecondsOfDay(time));
            const int roll = FishRoll(next);
            if ((roll == 3 || roll == 4) != catchIt) continue;
            random_ = next;
            char clock[40];
            std::snprintf(clock, sizeof clock, "clock %02d:%02d:%02d.%02d", time.hours, time.minutes,
                          time.seconds, time.hundredths);
            Line(clock);
            break;
        }
        Line("key Enter");
        if (catchIt) ++plan_.catches;
        Count(catchIt ? Ending::Caught : Ending::Escaped);
    }

    void PlayTurn(long turn) {
        const long round = (turn - 1) / 16;
        const char* windowSpeeds[] = {"4", "5", "6"};
        switch ((turn - 1) % 16) {
            case 0:
                Answer("90");
                Line("key Enter");
                Count(Ending::MissDown);
                break;
            case 1:
                // Keys other than Enter at the pause are dropped.
                Answer("135");
                Line("key x Esc F1 Ctrl+C Enter");
                Count(Ending::MissBack);
                break;
            case 2:
            case 3:
            case 4:
            case 5: {
                const char* angles[] = {"89", "89.5", "90.5", "91"};
                Answer(angles[(turn - 1) % 16 - 2]);
                Count(Ending::Restart);
                break;
            }
            case 6:
                Answer("45");
                for (const char* again : {"11", "0", "0.5", "-3"}) Answer(again);
                Answer("8");
                Line("key Enter");
                Count(Ending::ReelAgain);
                break;
            case 7:
                Answer("60");
                Answer(round % 2 ? "12" : "1000");
                Line("key Enter");
                Count(Ending::BrokenReel);
                break;
            case 8: {
                const char* fast[] = {"9", "10", "3", "7"};
                Answer("30");
                Answer(fast[round % 4]);
                Line("key Enter");
                Count(Ending::TooFast);
                break;
            }
            case 9:
                Answer("-45");
                Answer(round % 2 ? "1" : "2");
                Line("key Enter");
                Count(Ending::TooSlow);
                break;
            case 10:
                Answer("45");
                Roll(turn, windowSpeeds[round % 3], false);
                Line("key Enter");
                break;
            case 11:
                Answer("45");
                Roll(turn, windowSpeeds[(round + 1) % 3], true);
                Line("key Enter");
                break;
            case 12:
                // A line that is no number, then the cast.
                Answer("abc");
                Answer("0");
                Roll(turn, windowSpeeds[(round + 2) % 3], true);
                Line("key Enter");
                break;
            case 13:
                // Held at the result by the pause; the key that resumes is not seen.
                Answer("45");
                Roll(turn, windowSpeeds[round % 3], false);
                Line("key Ctrl+NumLock x Enter");
                break;
            case 14:
                Answer("88.9");
                Roll(turn, windowSpeeds[(round + 1) % 3], true);
                Line("key Enter");
                break;
            case 15:
                Answer("80");
                Answer("7");
                Line("key Enter");
                Count(Ending::TooFast);
                break;
        }
    }

    Plan plan_;
    RandomGenerator random_;
};

struct Memory {
    long rssKiB = -1, anonKiB = -1, hwmKiB = -1;
};

// The figure after NAME on a line of a /proc file that starts with it, or -1.
long Field(const std::string& line, std::string_view name) {
    return line.starts_with(name) ? std::atol(line.c_str() + name.size()) : -1;
}

// Resident and anonymous memory counted over the process's pages (smaps_rollup), and the
// kernel's high-water mark. All -1 once the process has gone.
Memory ReadMemory(pid_t pid) {
    Memory memory;
    const std::string proc = "/proc/" + std::to_string(pid);
    std::string line;
    std::ifstream status(proc + "/status");
    while (std::getline(status, line)) memory.hwmKiB = std::max(memory.hwmKiB, Field(line, "VmHWM:"));
    std::ifstream rollup(proc + "/smaps_rollup");
    while (std::getline(rollup, line)) {
        memory.rssKiB = std::max(memory.rssKiB, Field(line, "Rss:"));
        memory.anonKiB = std::max(memory.anonKiB, Field(line, "Anonymous:"));
    }
    if (memory.rssKiB < 0 || memory.anonKiB < 0 || memory.hwmKiB < 0) return Memory{};
    return memory;
}

// The number after "KALAT : " on row 3; nullopt when the row does not read so.
std::optional<long> TallyOn(const fs::path& snapshot) {
    ScreenReader screen;
    if (!screen.Load(snapshot.string())) return std::nullopt;
    const std::string row = screen.Text(3, 5, 30);
    if (!row.starts_with("KALAT :  ")) return std::nullopt;
    const std::size_t digits = 9, end = row.find(' ', digits);
    if (end == digits || end == std::string::npos) return std::nullopt;
    const std::string number = row.substr(digits, end - digits);
    if (number.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stol(number);
}

int Usage() {
    std::fprintf(stderr, "usage: pelvorin-soak REPLAY TURNS FOLDER   (TURNS at least %d)\n", 2 * markEvery);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Usage();
    const std::string replay = fs::absolute(argv[1]).string();
    const long turns = std::atol(argv[2]);
    const fs::path folder = fs::absolute(argv[3]);
    if (turns < 2 * markEvery) return Usage();

    fs::remove_all(folder);
    fs::create_directories(folder);
    const Plan plan = Planner().Make(turns);
    if (plan.script.size() > replay::maxScriptBytes) {
        std::fprintf(stderr,
                     "pelvorin-soak: %ld turns make a script of %zu bytes, more than a script may be (%zu)\n",
                     turns, plan.script.size(), replay::maxScriptBytes);
        return 2;
    }
    std::ofstream(folder / "soak.replay", std::ios::binary) << plan.script;

    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("pelvorin-soak: fork");
        return 1;
    }
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(127);
        const int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0) _exit(127);
        dup2(out, 1);
        dup2(err, 2);
        execl(replay.c_str(), replay.c_str(), "soak.replay", "--final", "final.png",
              static_cast<char*>(nullptr));
        _exit(127);
    }

    // The marks are the game's own clock: each appears as the game reaches it.
    std::vector<long> marks;
    for (long turn = markEvery; turn <= turns; turn += markEvery) marks.push_back(turn);
    if (marks.back() != turns) marks.push_back(turns);
    std::vector<Memory> atMark(marks.size());
    std::size_t nextMark = 0;
    // The most of each figure seen after turn 1,000: resident memory until the last mark, the
    // anonymous memory until the exit; and resident memory after the last mark.
    Memory mostAfterFirstMark;
    long mostRssAfterTurns = -1;
    long maxHwm = -1;
    const auto deadline = started + std::chrono::seconds(60 + turns / 100);
    std::ofstream samples(folder / "memory.tsv");
    samples << "mark\tseconds\tRss KiB\tAnonymous KiB\tVmHWM KiB\n";
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            std::fprintf(stderr, "pelvorin-soak: the game did not end in time: a hang\n");
            return 1;
        }
        const bool playing = nextMark < marks.size();
        std::size_t reached = nextMark;
        while (reached < marks.size() && fs::exists(folder / MarkName(marks[reached]))) ++reached;
        const Memory memory = ReadMemory(pid);
        if (memory.rssKiB < 0) continue;  // between the end of the game and its reaping
        while (nextMark < reached) {
            atMark[nextMark++] = memory;
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            samples << marks[nextMark - 1] << '\t' << seconds << '\t' << memory.rssKiB << '\t'
                    << memory.anonKiB << '\t' << memory.hwmKiB << '\n';
        }
        if (nextMark > 0) {
            long& most = playing ? mostAfterFirstMark.rssKiB : mostRssAfterTurns;
            most = std::max(most, memory.rssKiB);
            mostAfterFirstMark.anonKiB = std::max(mostAfterFirstMark.anonKiB, memory.anonKiB);
        }
        maxHwm = std::max(maxHwm, memory.hwmKiB);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    bool passed = true;
    auto fail = [&](const std::string& why) {
        std::fprintf(stderr, "pelvorin-soak: %s\n", why.c_str());
        passed = false;
    };
    std::ostringstream out;
    out << std::ifstream(folder / "out.txt").rdbuf();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail("pelvorin-replay did not exit with status 0 (see " + (folder / "err.txt").string() + ")");
    if (out.str() != "*Break*") fail("the game did not end through the break: \"" + out.str() + "\"");

    for (std::size_t i = 0; i < plan.tallyAtMark.size(); ++i) {
        const fs::path mark = folder / MarkName(marks[i]);
        const std::optional<long> tally = TallyOn(mark);
        if (tally != plan.tallyAtMark[i])
            fail(mark.string() + ": the tally is " + (tally ? std::to_string(*tally) : "unreadable") +
                 ", not " + std::to_string(plan.tallyAtMark[i]));
    }
    const std::optional<long> finalTally = TallyOn(folder / "final.png");
    if (finalTally != plan.catches)
        fail("final.png: the tally is " + (finalTally ? std::to_string(*finalTally) : "unreadable") +
             ", not " + std::to_string(plan.catches));

    std::printf("%ld turns in %.1f s (%s)\n", turns, seconds, replay.c_str());
    for (int i = 0; i < endingCount; ++i) std::printf("  %-20s %ld\n", endingNames[i], plan.byEnding[i]);
    std::printf("tally %s, %ld fish planned\n",
                finalTally ? std::to_string(*finalTally).c_str() : "unreadable", plan.catches);
    // A mark the game passed too quickly for a sample still counts if its snapshot is there.
    for (std::size_t i = nextMark; i < marks.size(); ++i)
        if (!fs::exists(folder / MarkName(marks[i])))
            fail("the game never reached turn " + std::to_string(marks[i]));
    const Memory first = atMark[0];
    std::size_t lastSampled = 0;
    for (std::size_t i = 0; i < marks.size(); ++i)
        if (atMark[i].rssKiB >= 0) lastSampled = i;
    // The kernel's high-water mark at the exit, which the last sample can miss.
    const long peakKiB = std::max(usage.ru_maxrss, maxHwm);
    const Memory& last = atMark[lastSampled];
    std::printf(
        "resident memory: %ld KiB at turn %d, %ld KiB at turn %ld, at most %ld KiB in between; "
        "anonymous %ld KiB at turn %d, %ld KiB at turn %ld, at most %ld KiB from then to the exit\n",
        first.rssKiB, markEvery, last.rssKiB, marks[lastSampled], mostAfterFirstMark.rssKiB, first.anonKiB,
        markEvery, last.anonKiB, marks[lastSampled], mostAfterFirstMark.anonKiB);
    std::printf(
        "not judged: resident memory at most %ld KiB after the last turn; the kernel's high-water mark "
        "%ld KiB at turn %d, %ld KiB at the exit\n",
        mostRssAfterTurns, first.hwmKiB, markEvery, peakKiB);
    if (first.rssKiB < 0) {
        fail("no memory sample at turn " + std::to_string(markEvery));
    } else if (underAddressSanitizer) {
        std::printf(
            "under AddressSanitizer memory is not judged: the leak check as the game exits stands in\n");
    } else if (underEmulator) {
        std::printf("under an emulator memory is not judged: it is the emulator's\n");
    } else {
        const struct {
            const char* name;
            long growth;
        } judged[] = {{"resident memory", mostAfterFirstMark.rssKiB - first.rssKiB},
                      {"anonymous memory", mostAfterFirstMark.anonKiB - first.anonKiB}};
        for (const auto& [name, growth] : judged)
            if (growth > allowedGrowthKiB)
                fail(std::string(name) + " grew by " + std::to_string(growth) + " KiB after turn " +
                     std::to_string(markEvery));
    }
    std::printf("%s\n", passed ? "passed" : "FAILED");
    return passed ? 0 : 1;
}
