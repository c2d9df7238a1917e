// One run of pelvorin-replay on a script of tests/e2e/scripts, in a folder of its own.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/screen_reader.hpp"

namespace pelvorin {

struct ReplayRun {
    int status = -1;
    std::string out, err;
    std::filesystem::path folder;

    // A snapshot of either mode: the intro's are in title mode.
    ScreenReader Snap(const std::string& name) const {
        ScreenReader screen;
        EXPECT_TRUE(screen.Load((folder / name).string(), ScreenReader::sceneOrTitle)) << name;
        return screen;
    }
};

inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs tests/e2e/scripts/SCRIPT.replay with the tool's `options`; by default the snapshot as
// the run ends is final.png.
inline ReplayRun Replay(const std::string& script, const std::string& options = "--final final.png") {
    namespace fs = std::filesystem;
    ReplayRun run;
    run.folder = fs::path(PELVORIN_E2E_RUNS) / script;
    fs::remove_all(run.folder);
    fs::create_directories(run.folder);
    const fs::path scriptPath = fs::path(PELVORIN_E2E_SCRIPTS) / (script + ".replay");
    const std::string command = "cd '" + run.folder.string() + "' && '" PELVORIN_REPLAY "' '" +
                                scriptPath.string() + "' " + options + " > out.txt 2> err.txt";
    const int result = std::system(command.c_str());
    run.status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    run.out = ReadAll(run.folder / "out.txt");
    run.err = ReadAll(run.folder / "err.txt");
    return run;
}

}  // namespace pelvorin
