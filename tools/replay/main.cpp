// pelvorin-replay SCRIPT [--final FILE] [--beeps]: plays the whole game on the headless host,
// with the player's keys, pauses, clock and snapshots taken from a script (see
// src/replay/script.hpp).
// --beeps: the game's beeps cannot be heard here, so their number goes to standard error at
// the end, as "beeps: N".
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>

#include "game/game.hpp"
#include "platform/headless/headless_host.hpp"
#include "replay/feed.hpp"
#include "screen/console.hpp"
#include "screen/keyboard.hpp"
#include "screen/stops.hpp"
#include "snapshot.hpp"

namespace {

using namespace pelvorin;

// The headless host, with a look at the screen just before the common end puts the start-up
// display back: the stop texts are on it then.
class ReplayHost : public HeadlessHost {
public:
    std::function<void()> beforeRestore;

    void RestoreStartMode() override {
        if (beforeRestore) beforeRestore();
        HeadlessHost::RestoreStartMode();
    }
};

int Usage() {
    std::fprintf(stderr, "usage: pelvorin-replay SCRIPT [--final FILE] [--beeps]\n");
    return 2;
}

bool Snap(const Frame& frame, const std::string& file, const std::string& what) {
    std::string error;
    if (WritePng(frame, file, &error)) return true;
    std::fprintf(stderr, "pelvorin-replay: %s: %s\n", what.c_str(), error.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::string scriptPath, finalPath;
    bool countBeeps = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--final" && i + 1 < argc)
            finalPath = argv[++i];
        else if (argument == "--beeps")
            countBeeps = true;
        else if (scriptPath.empty() && !argument.starts_with("--"))
            scriptPath = argument;
        else
            return Usage();
    }
    if (scriptPath.empty()) return Usage();

    const replay::Script script = replay::LoadScript(scriptPath);
    if (!script.error.empty()) {
        std::fprintf(stderr, "pelvorin-replay: %s\n", script.error.c_str());
        return 2;
    }

    ReplayHost host;
    Console console(host);
    bool snapsWritten = true;
    // The rest of the script would play against a record that is already incomplete.
    replay::ScriptFeed feed(script, host, [&](const replay::Command& command, const Frame& frame) {
        return snapsWritten =
                   Snap(frame, command.file, scriptPath + ": line " + std::to_string(command.line));
    });
    host.SetConsoleSink([](std::string_view bytes) {
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        std::fflush(stdout);
    });
    if (!finalPath.empty()) {
        host.beforeRestore = [&] {
            if (!console.display.IsGraphics()) {
                std::fprintf(stderr, "pelvorin-replay: --final: the game never showed a picture\n");
                snapsWritten = false;
            } else if (!Snap(console.display.View(), finalPath, "--final")) {
                snapsWritten = false;
            }
        };
    }

    const int status = RunWithStops(console, PlayGame);
    if (countBeeps) std::fprintf(stderr, "beeps: %d\n", host.Beeps());
    if (!snapsWritten) return 1;
    return status;
}
