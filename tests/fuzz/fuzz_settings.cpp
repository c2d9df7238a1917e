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
#include <vector>

#include "apps/desktop/settings.hpp"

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

// Each bad line named by its number, one the text has, in order; at most mostLinesNamed of
// them, then one line that counts the rest.
void CheckComplaints(const std::vector<std::string>& complaints, std::string_view text) {
    int last = 0;
    for (std::size_t i = 0; i < complaints.size(); ++i) {
        const std::string& said = complaints[i];
        if (i == mostLinesNamed) {
            if (!said.starts_with("and ") || i + 1 != complaints.size())
                Fail("a complaint past the most", said);
            return;
        }
        if (!said.starts_with("line ")) Fail("a complaint of another form", said);
        const int line = std::atoi(said.c_str() + 5);
        if (line <= last || line > LinesIn(text)) Fail("a complaint naming a line the text lacks", said);
        last = line;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ReadSettings read = ParseSettings(text);
    CheckValues(read.settings);
    CheckComplaints(read.complaints, text);

    const std::string written = FormatSettings(read.settings);
    const ReadSettings again = ParseSettings(written);
    if (!again.complaints.empty()) Fail("the written file brings a complaint", again.complaints.front());
    if (again.settings != read.settings) Fail("the written file reads back as other settings", written);
    if (FormatSettings(again.settings) != written) Fail("the file written again differs", written);
    return 0;
}
