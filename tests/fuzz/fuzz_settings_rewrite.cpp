// The settings rewriter: a player's file of any text is read, the game changes some of its
// settings, writes it back and reads it again. The file read again holds exactly the changed
// settings, every line that is not a setting's good line (the player's comments, blank lines,
// lines of unknown or misspelt settings, bad values) is kept, byte for byte and in order, and
// writing the same settings again changes nothing.
//
// The input: a byte of which settings change, eight bytes of their new values, then the file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "apps/desktop/settings.hpp"

namespace {

using namespace pelvorin;

[[noreturn]] void Fail(const char* what, std::string_view text, std::string_view written) {
    std::fprintf(stderr, "settings rewrite: %s\n--- read:\n%.*s\n--- written:\n%.*s\n", what,
                 static_cast<int>(text.size()), text.data(), static_cast<int>(written.size()),
                 written.data());
    std::abort();
}

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    return lines;
}

// The lines that are the player's own: all but a known setting's line with a good value.
std::vector<std::string_view> PlayersLines(std::string_view text) {
    std::vector<std::string_view> kept;
    for (const std::string_view line : Lines(text)) {
        const ReadSettings read = ParseSettings(line);
        const std::string_view content = line.substr(0, line.find('#'));
        if (!read.complaints.empty() || content.find('=') == std::string_view::npos) kept.push_back(line);
    }
    return kept;
}

// A number from `lowest` to `highest` out of two bytes.
int Within(std::uint8_t high, std::uint8_t low, int lowest, int highest) {
    return lowest + static_cast<int>((high << 8 | low) % static_cast<unsigned>(highest - lowest + 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t head = 9;
    if (size < head) return 0;
    const std::uint8_t which = data[0];
    const std::uint8_t* value = data + 1;
    const std::string_view text(reinterpret_cast<const char*>(data + head), size - head);

    Settings changed = ParseSettings(text).settings;
    constexpr int bound = 1 << 16;
    if (which & 1) changed.fullscreen = !changed.fullscreen;
    if (which & 2) {
        changed.width = which & 4 ? 0 : Within(value[0], value[1], 1, bound);
        changed.height = which & 4 ? 0 : Within(value[2], value[3], 1, bound);
    }
    if (which & 8) {
        changed.x = changed.y = std::nullopt;
        if (which & 16) {
            changed.x = Within(value[4], value[5], -bound, bound);
            changed.y = Within(value[6], value[7], -bound, bound);
        }
    }
    if (which & 32) changed.filter = static_cast<PictureFilter>(value[0] % 3);
    if (which & 64) changed.wholeSizes = !changed.wholeSizes;

    const std::string written = RewriteSettings(text, changed);
    if (!(ParseSettings(written).settings == changed)) Fail("read again, other settings", text, written);
    // A file the game writes anew has its own comment lines; a player's keeps theirs alone.
    if (!text.empty() && PlayersLines(written) != PlayersLines(text))
        Fail("the player's lines changed", text, written);
    if (RewriteSettings(written, changed) != written) Fail("written again, another file", text, written);
    return 0;
}
