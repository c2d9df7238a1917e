// The settings file from arbitrary text. Whatever the reader makes of it, the values it keeps are
// ones the game can use (a size both ways or none, a position both ways or none, each within
// the file's bounds), a complaint names a line the text has, and the file the game would write
// for those settings reads back as the same settings without a complaint, and is written the
// same again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/settings.hpp"

namespace {

using namespace pelvorin;

// The largest size and the farthest position a settings file may hold.
constexpr int bound = 1 << 16;

[[noreturn]] void Fail(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "settings: %s%s%.*s\n", what, detail.empty() ? "" : ": ",
                 static_cast<int>(detail.size()), detail.data());
    std::abort();
}

int LinesIn(std::string_view text) {
    int lines = 0;
    for (const char c : text) lines += c == '\n';
    return lines + (!text.empty() && text.back() != '\n');
}

void CheckValues(const Settings& settings) {
    const bool sized = settings.width != 0 || settings.height != 0;
    if (sized &&
        (settings.width < 1 || settings.height < 1 || settings.width > bound || settings.height > bound))
        Fail("a size the file may not hold");
    if (settings.x.has_value() != settings.y.has_value()) Fail("a position one way only");
    if (settings.x &&
        (*settings.x < -bound || *settings.x > bound || *settings.y < -bound || *settings.y > bound))
        Fail("a position the file may not hold");
}

void CheckComplaint(const std::optional<std::string>& complaint, std::string_view text) {
    if (!complaint) return;
    const std::string_view said = *complaint;
    constexpr std::string_view ending = " is not a setting, skipped";
    if (!said.starts_with("line ") || !said.ends_with(ending)) Fail("a complaint of another form", said);
    const int line = std::atoi(complaint->c_str() + 5);
    if (line < 1 || line > LinesIn(text)) Fail("a complaint naming a line the text lacks", said);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ReadSettings read = ParseSettings(text);
    CheckValues(read.settings);
    CheckComplaint(read.complaint, text);

    const std::string written = FormatSettings(read.settings);
    const ReadSettings again = ParseSettings(written);
    if (again.complaint) Fail("the written file brings a complaint", *again.complaint);
    if (again.settings != read.settings) Fail("the written file reads back as other settings", written);
    if (FormatSettings(again.settings) != written) Fail("the file written again differs", written);
    return 0;
}
