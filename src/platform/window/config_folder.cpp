#include "platform/window/config_folder.hpp"

namespace pelvorin {
namespace {

std::optional<std::filesystem::path> BaseFolder(const char* set, const char* home,
                                                const std::filesystem::path& inHome) {
    // A relative or empty one is to be passed over, as if it were unset.
    if (set && *set && std::filesystem::path(set).is_absolute()) return std::filesystem::path(set);
    if (home && *home) return std::filesystem::path(home) / inHome;
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> ConfigFolder(const char* xdgConfigHome, const char* home) {
    return BaseFolder(xdgConfigHome, home, ".config");
}

std::optional<std::filesystem::path> StateFolder(const char* xdgStateHome, const char* home) {
    return BaseFolder(xdgStateHome, home, std::filesystem::path(".local") / "state");
}

}  // namespace pelvorin
