// Every game played on the desktop is kept: its recording, as --record writes one, in a folder
// of the player's state, one file a game named by its start, the newest few of them; pelvorin
// --continue takes one up again.
#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pelvorin {

// How many games are kept unless the settings say otherwise.
inline constexpr int keptGamesByDefault = 10;
inline constexpr int mostKeptGames = 1000;

// $XDG_STATE_HOME/pelvorin/games, or ~/.local/state/pelvorin/games where that is unset, empty
// or not an absolute path; none without a home either.
std::optional<std::filesystem::path> KeptGamesFolder(const char* xdgStateHome, const char* home);

// A kept game's name for a game started at `start`: 2027-01-02_18-17-12.replay.
std::string KeptGameName(const std::tm& start);

// The kept games in `folder`, the one last played first (by the time it was last written to);
// files of other names are not the game's and are never touched.
std::vector<std::filesystem::path> KeptGames(const std::filesystem::path& folder);

// A new kept game: its file made, empty, in the folder (made too, for the player alone, where it
// is not there yet), under the name of its start, or the name with -2, -3 ... where that is
// taken. The file open for writing and held (flock) while it is open, and its path; or why it
// cannot be, in one line.
struct NewKeptGame {
    int fd = -1;
    std::filesystem::path path;
    std::string error;
};
NewKeptGame StartKeptGame(const std::filesystem::path& folder, const std::tm& start);

// Removes the kept games past the newest `keep`, counting `playing` (the game now played, if it
// is one of them) as the newest and never removing it; the first file that cannot be removed,
// and why.
std::optional<std::string> RemoveOlderKeptGames(const std::filesystem::path& folder, int keep,
                                                const std::optional<std::filesystem::path>& playing);

}  // namespace pelvorin
