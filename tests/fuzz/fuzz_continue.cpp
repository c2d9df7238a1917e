// Continued games from arbitrary scripts: the text is read as a replay script (its idle lines cut
// short and its length bounded, as in the script game target) and played, recorded as the game
// records itself, up to its first stop; the recording kept up to one of its key lines (which
// one the text's hash decides) and continued with the rest as the player's keys, the game must end
// on the last screen of the whole, and so must the kept part with what the continued game
// recorded after it.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/continued_run.hpp"

namespace {

using namespace pelvorin;
using replay::Command;

constexpr std::size_t maxCommands = 120;
constexpr std::size_t maxPresses = 400;
constexpr int maxIdleTotal = 200;

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "continue: %s\n%s\n", what, detail.c_str());
    std::abort();
}

replay::Script Bounded(const replay::Script& read) {
    replay::Script bounded;
    std::size_t presses = 0;
    int idle = 0;
    for (Command command : read.commands) {
        if (bounded.commands.size() == maxCommands) break;
        if (command.kind == Command::Kind::Keys && (presses += command.keys.size()) > maxPresses) break;
        if (command.kind == Command::Kind::Idle)
            idle += command.idlePolls = std::min(command.idlePolls, maxIdleTotal - idle);
        // Snap lines look at nothing here.
        if (command.kind != Command::Kind::Snap) bounded.commands.push_back(std::move(command));
    }
    return bounded;
}

std::optional<std::string> Text(const replay::Script& script, std::size_t from, std::size_t to) {
    std::string text;
    for (std::size_t i = from; i < to; ++i) {
        const std::optional<std::string> line = replay::FormatCommand(script.commands[i]);
        if (!line) return std::nullopt;
        text += *line + "\n";
    }
    return text;
}

// The game `script` plays, as the recorder writes it down for a quick player.
std::string Recorded(const replay::Script& script) {
    HeadlessHost host;
    replay::ScriptFeed feed(script, host, nullptr);
    std::string text;
    replay::Recorder recorder(
        host,
        [&](std::string_view line) {
            text += std::string(line) + "\n";
            return true;
        },
        [] { return std::chrono::steady_clock::time_point{}; });
    Console console(recorder);
    RunWithStops(console, PlayGame);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const replay::Script read = replay::ParseScript(input);
    if (!read.error.empty()) return 0;
    const std::string recording = Recorded(Bounded(read));
    const replay::Script recorded = replay::ParseScript(recording);
    if (!recorded.error.empty())
        Fail("a recording that does not read back", recorded.error + "\n" + recording);
    // The game up to its first stop; one that ends with an error report is not continued.
    const replay::KeptGame whole = replay::PrepareToContinue(recorded, PlayGame);
    if (!whole.error.empty()) return 0;
    const std::vector<Command>& commands = whole.script.commands;
    const std::optional<std::string> wholeText = Text(whole.script, 0, commands.size());
    if (!wholeText) return 0;
    // Kept up to a key line: every time of day the game read after the keys before it is kept
    // with them, as the recorder writes it at once.
    std::vector<std::size_t> splits;
    for (std::size_t at = 0; at <= commands.size(); ++at)
        if (at == commands.size() || commands[at].kind == Command::Kind::Keys) splits.push_back(at);
    const std::size_t split = splits[std::hash<std::string_view>{}(input) % splits.size()];
    const std::string keptText = *Text(whole.script, 0, split),
                      afterText = *Text(whole.script, split, commands.size());

    const replay::KeptGame kept = replay::PrepareToContinue(replay::ParseScript(keptText), PlayGame);
    if (!kept.error.empty())
        Fail("a part of a game that ends well does not go on", kept.error + "\n" + keptText);
    if (kept.firstLineLeftOut != 0) Fail("a part of a game with no stop is cut", keptText);
    const Pixels expected = LastScreenOf(whole.script);
    const ContinuedRun run = Continue(kept, keptText.size(), replay::ParseScript(afterText));
    if (!run.wentLive) Fail("the continued game never went live", keptText);
    if (run.last != expected)
        Fail("the continued game ends on another screen than the whole", keptText + "--\n" + afterText);
    const replay::Script continued = replay::ParseScript(keptText + run.appended);
    if (!continued.error.empty()) Fail("the continued game's recording does not read back", continued.error);
    if (LastScreenOf(continued) != expected)
        Fail("the continued game's recording ends on another screen", keptText + "--\n" + run.appended);
    return 0;
}
