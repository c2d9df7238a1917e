#include "platform/window/config_folder.hpp"

namespace pelvorin {

std::optional<std::filesystem::path> ConfigFolder(const char* xdgConfigHome, const char* home) {
    // A relative or empty one is to be passed over, as if it were unset.
    if (xdgConfigHome && *xdgConfigHome && std::filesystem::path(xdgConfigHome).is_absolute())
        return std::filesystem::path(xdgConfigHome);
    if (home && *home) return std::filesystem::path(home) / ".config";
    return std::nullopt;
}

}  // namespace pelvorin
