// pelvorin-replay SCRIPT [--final FILE] [--snap-dir DIR] [--beeps]: plays the whole game on the
// headless host, with the player's keys, pauses, clock and snapshots taken from a script (see
// src/replay/script.hpp).
// --snap-dir DIR: the folder the script's snapshots go into (the current one otherwise); a
// script writes nothing outside it, and no snapshot through a symbolic link.
// --final FILE: a snapshot as the run ends, wherever the user says.
// --beeps: the game's beeps cannot be heard here, so their number goes to standard error at
// the end, as "beeps: N".
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cinttypes>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "game/game.hpp"
#include "platform/headless/headless_host.hpp"
#include "platform/headless/script_feed.hpp"
#include "replay/script_file.hpp"
#include "screen/codepage.hpp"
#include "screen/console.hpp"
#include "screen/keyboard.hpp"
#include "screen/stops.hpp"
#include "snapshot/snapshot.hpp"
#include "snapshot/snapshot_folder.hpp"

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
    std::fprintf(stderr, "usage: pelvorin-replay SCRIPT [--final FILE] [--snap-dir DIR] [--beeps]\n");
    return 2;
}

bool OutputIsATerminal() {
#ifdef __EMSCRIPTEN__
    // The web build's file system calls every standard stream a terminal; node knows better.
    return EM_ASM_INT({ return process.stdout.isTTY ? 1 : 0; }) != 0;
#else
    return isatty(STDOUT_FILENO) != 0;
#endif
}

void Complain(const std::string& message) {
    std::fprintf(stderr, "pelvorin-replay: %s\n", message.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    std::string scriptPath, finalPath, snapDir = ".";
    bool countBeeps = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool valued = argument == "--final" || argument == "--snap-dir";
        if (valued && (i + 1 == argc || argv[i + 1][0] == '\0')) return Usage();
        if (argument == "--final")
            finalPath = argv[++i];
        else if (argument == "--snap-dir")
            snapDir = argv[++i];
        else if (argument == "--beeps")
            countBeeps = true;
        else if (scriptPath.empty() && !argument.empty() && !argument.starts_with("--"))
            scriptPath = argument;
        else
            return Usage();
    }
    if (scriptPath.empty()) return Usage();

    const replay::Script script = replay::LoadScript(scriptPath);
    if (!script.error.empty()) {
        Complain(script.error);
        return 2;
    }
    const std::string shownScript = replay::ShownPath(scriptPath);
    const auto where = [&](const replay::Command& command) {
        return shownScript + ": line " + std::to_string(command.line) + ": ";
    };
    SnapshotFolder folder;
    if (const std::optional<std::string> error = folder.Open(snapDir)) {
        Complain("cannot open the snapshot folder " + replay::ShownPath(snapDir) + " (" + *error + ")");
        return 2;
    }
    // A snap line that would leave the folder through a link, or write over one, is a mistake
    // in the script like any other: found before the game starts.
    for (const replay::Command& command : script.commands) {
        if (command.kind != replay::Command::Kind::Snap) continue;
        if (const std::optional<std::string> why = folder.Check(command.file)) {
            Complain(where(command) + "snap: \"" + Printable(command.file) + "\" " + *why);
            return 2;
        }
    }

    ReplayHost host;
    Console console(host);
    bool snapsWritten = true;
    // The rest of the script would play against a record that is already incomplete.
    replay::ScriptFeed feed(script, host, [&](const replay::Command& command, const Frame& frame) {
        if (const std::optional<std::string> error = folder.Write(frame, command.file)) {
            Complain(where(command) + *error);
            snapsWritten = false;
        }
        return snapsWritten;
    });
    bool lineOpen = false;  // the console text so far does not end with a line end
    host.SetConsoleSink([&](std::string_view bytes) {
        if (bytes.empty()) return;
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        std::fflush(stdout);
        lineOpen = bytes.back() != '\n';
    });
    if (!finalPath.empty()) {
        host.beforeRestore = [&] {
            std::string error;
            if (!console.display.IsGraphics()) {
                Complain("--final: the game never showed a picture");
                snapsWritten = false;
            } else if (!WritePng(console.display.View(), finalPath, &error)) {
                Complain("--final: " + error);
                snapsWritten = false;
            }
        };
    }

    const int status = RunWithStops(console, PlayGame);
    // The shell's prompt starts a line of its own, after "*Break*".
    if (lineOpen && OutputIsATerminal()) std::fputc('\n', stdout);
    if (countBeeps) std::fprintf(stderr, "beeps: %" PRId64 "\n", host.Beeps());
    if (!snapsWritten) return 1;
    return status;
}
