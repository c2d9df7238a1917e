/*
 * Recordings of played games live in one folder, and the exact form of a file's name tells them
 * from anything else there. Starting a game creates and locks a new file, whose descriptor passes
 * to the caller. Listing puts the last written first, and that order serves both to pick the game
 * to continue and to choose which ones removal deletes. Nothing is remembered between calls: the
 * folder itself is the state.
 */
#include "apps/desktop/kept_games.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "platform/window/config_folder.hpp"
#include "screen/codepage.hpp"

namespace pelvorin {
namespace {

constexpr std::string_view suffix = ".replay";

// False for empty text, so a name with a bare "-" after its time is refused.
bool Digits(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// YYYY-MM-DD_HH-MM-SS.replay, or with -N before .replay.
bool IsKeptGameName(std::string_view name) {
    // 19 is the length of the form below; a shorter stem would be indexed past its end.
    if (!name.ends_with(suffix) || name.size() < 19 + suffix.size()) return false;
    const std::string_view stem = name.substr(0, name.size() - suffix.size());
    constexpr std::string_view form = "DDDD-DD-DD_DD-DD-DD";
    // The shape is tested, not the calendar: month 99 passes.
    for (std::size_t i = 0; i < form.size(); ++i)
        if (form[i] == 'D' ? !Digits(stem.substr(i, 1)) : stem[i] != form[i]) return false;
    const std::string_view rest = stem.substr(form.size());
    return rest.empty() || (rest[0] == '-' && Digits(rest.substr(1)));
}

std::string Shown(const std::filesystem::path& path) {
    return Printable(path.string(), longestShownName);
}

}  // namespace

std::optional<std::filesystem::path> KeptGamesFolder(const char* xdgStateHome, const char* home) {
    const std::optional<std::filesystem::path> state = StateFolder(xdgStateHome, home);
    if (!state) return std::nullopt;
    return *state / "pelvorin" / "games";
}

std::string KeptGameName(const std::tm& start) {
    char name[40];
    // Has to match the form in IsKeptGameName, or new games would be neither listed nor removed.
    std::strftime(name, sizeof name, "%Y-%m-%d_%H-%M-%S", &start);
    return std::string(name) + std::string(suffix);
}

std::vector<std::filesystem::path> KeptGames(const std::filesystem::path& folder) {
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> games;
    // A folder that cannot be opened gives an empty loop, and so an empty list.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        // A link in the folder is not one the game made: passed over, like any other stranger.
        if (!IsKeptGameName(entry.path().filename().string()) || !entry.is_regular_file(error) ||
            entry.is_symlink(error))
            continue;
        const auto written = entry.last_write_time(error);
        if (!error) games.emplace_back(written, entry.path());
    }
    // The last played first; of two written at once, the later start.
    std::sort(games.begin(), games.end(), [](const auto& a, const auto& b) { return a > b; });
    std::vector<std::filesystem::path> paths;
    for (auto& game : games) paths.push_back(std::move(game.second));
    return paths;
}

NewKeptGame StartKeptGame(const std::filesystem::path& folder, const std::tm& start) {
    NewKeptGame game;
    // Called while `fd` is still negative, which is how the caller knows of the failure.
    const auto cannot = [&](const std::filesystem::path& what, const std::string& why) {
        game.error = "cannot keep this game in " + Shown(what) + ": " + why;
        return game;
    };
    // Made for the player alone: a state folder is nobody else's business.
    for (std::filesystem::path made; const auto& part : folder) {
        // Grows from the root down, so each parent exists before its child is made.
        made /= part;
        struct stat status {};
        if (stat(made.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) continue;
        if (mkdir(made.c_str(), 0700) != 0) return cannot(folder, std::strerror(errno));
    }
    const std::string name = KeptGameName(start);
    const std::string stem = name.substr(0, name.size() - suffix.size());
    // O_EXCL lets one process win a name; the loser gets EEXIST and tries the next, up to -99.
    // Another name would not cure any other error.
    for (int n = 1; n < 100; ++n) {
        game.path = folder / (n == 1 ? name : stem + "-" + std::to_string(n) + std::string(suffix));
        game.fd =
            open(game.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (game.fd >= 0) {
            // Held while it is played: pelvorin --continue leaves it to this game.
            flock(game.fd, LOCK_EX | LOCK_NB);
            return game;
        }
        if (errno != EEXIST) return cannot(folder, std::strerror(errno));
    }
    return cannot(folder, std::strerror(EEXIST));
}

std::optional<std::string> RemoveOlderKeptGames(const std::filesystem::path& folder, int keep,
                                                const std::optional<std::filesystem::path>& playing) {
    std::vector<std::filesystem::path> games = KeptGames(folder);
    if (playing) {
        const auto at = std::find(games.begin(), games.end(), *playing);
        if (at != games.end()) {
            // Brings the played game to the front, the rest keeping their order: with keep 2, A B
            // P C becomes P A B C, and B and C go.
            std::rotate(games.begin(), at, at + 1);
            keep = std::max(keep, 1);
        }
    }
    std::optional<std::string> failure;
    // A negative `keep` counts as 0, since the cast would make it huge. Removal goes on past a
    // failure, and a file already gone is none.
    for (std::size_t i = static_cast<std::size_t>(std::max(keep, 0)); i < games.size(); ++i)
        if (unlink(games[i].c_str()) != 0 && errno != ENOENT && !failure)
            failure = "cannot remove the old game " + Shown(games[i]) + ": " + std::strerror(errno);
    return failure;
}

}  // namespace pelvorin
