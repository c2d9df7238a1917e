#include "platform/web/screen_text.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "screen/codepage.hpp"
#include "screen/glyph_reader.hpp"

namespace pelvorin {
namespace {

constexpr int cellWidth = 8;

// The characters a text can hold: printable ASCII and the accented letters. Block, line and
// other picture glyphs are left out, so a piece of the picture never reads as one.
bool IsTextCharacter(std::uint8_t c) {
    return (c > ' ' && c < 127) || (c >= 128 && c <= 165);
}

// ' ' for a black cell or one of the picture. Read every frame of the intro, so a line of the
// cell is looked at eight pixels at once, and a black one passed over.
std::uint8_t ReadCell(const Frame& frame, int height, int row, int column) {
    std::string bits(height, '\0');
    int ink = -1;
    for (int line = 0; line < height; ++line) {
        const std::uint8_t* pixels =
            frame.pixels + static_cast<std::size_t>(row * height + line) * frame.width + column * cellWidth;
        std::uint64_t eight;
        static_assert(sizeof eight == cellWidth);
        std::memcpy(&eight, pixels, sizeof eight);
        if (eight == 0) continue;
        for (int bit = 0; bit < cellWidth; ++bit) {
            if (pixels[bit] == 0) continue;
            if (ink >= 0 && pixels[bit] != ink) return ' ';
            ink = pixels[bit];
            bits[line] = static_cast<char>(bits[line] | (0x80 >> bit));
        }
    }
    if (ink < 0) return ' ';
    const std::uint8_t character = CharacterOfGlyph(bits);
    return IsTextCharacter(character) ? character : ' ';
}

bool IsWordCharacter(std::uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (c >= 128 && c <= 165);
}

bool HoldsWord(std::string_view text) {
    for (std::size_t i = 1; i < text.size(); ++i)
        if (IsWordCharacter(static_cast<std::uint8_t>(text[i - 1])) &&
            IsWordCharacter(static_cast<std::uint8_t>(text[i])))
            return true;
    return false;
}

std::string Utf8OfText(std::string_view cp437) {
    std::string utf8;
    for (const char byte : cp437) utf8 += Utf8Of(UnicodeOf(static_cast<std::uint8_t>(byte)));
    return utf8;
}

std::string Tidy(std::string_view cells) {
    std::string text;
    for (const char c : cells) {
        if (c == ' ' && (text.empty() || text.back() == ' ')) continue;
        text += c;
    }
    if (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The intro's rings cross its credits, and a piece of a ring can look like a sign made of a
// stroke or two ('_', '-', '.', '/'): in title mode such signs at the ends of a group are left
// out, and so is a group of signs alone, so that the credits read the same in every frame.
std::string WithoutRingPieces(std::string_view text) {
    constexpr std::string_view strokes = "_-.,'`/\\|~^";
    std::string kept;
    while (!text.empty()) {
        const std::size_t blank = text.find(' ');
        std::string_view group = text.substr(0, blank);
        text = blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
        while (!group.empty() && strokes.find(group.front()) != std::string_view::npos)
            group.remove_prefix(1);
        while (!group.empty() && strokes.find(group.back()) != std::string_view::npos) group.remove_suffix(1);
        if (std::none_of(group.begin(), group.end(),
                         [](char c) { return IsWordCharacter(static_cast<std::uint8_t>(c)); }))
            continue;
        if (!kept.empty()) kept += ' ';
        kept += group;
    }
    return kept;
}

// The console's own texts, in English, where a row may hold the game's Finnish before them: the
// prompt to type again and the stop texts.
constexpr std::string_view englishAfterFinnish[] = {"Redo from start", "*Break*",
                                                    "Hit any key to return to system"};
// The English texts that stand alone on their row: the line input's verdicts before "Redo from
// start", and the word of the intro's credits.
constexpr std::string_view englishRows[] = {"Overflow", "Type mismatch", "Presents"};

bool EndsWithAddress(std::string_view text) {
    // "in line 1 of module PELVORIN at address SSSS:OOOO"
    constexpr std::size_t length = 9;
    if (text.size() < length || text[text.size() - 5] != ':') return false;
    for (std::size_t i = text.size() - length; i < text.size(); ++i)
        if (i != text.size() - 5 && !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// Where the console's own texts begin in a row. An error report ("Overflow in line 1 of module
// PELVORIN at address 0000:0000") is English from its start, and so is the next row where the
// report runs on into it (forty columns do not hold it).
std::size_t EnglishFrom(std::string_view text, bool& reportRunsOn) {
    const bool continued = reportRunsOn;
    reportRunsOn = false;
    if (continued || text.find(" in line ") != std::string_view::npos) {
        reportRunsOn = !EndsWithAddress(text);
        return 0;
    }
    for (const std::string_view english : englishRows)
        if (text == english) return 0;
    std::size_t from = std::string_view::npos;
    for (const std::string_view english : englishAfterFinnish) from = std::min(from, text.find(english));
    return from;
}

}  // namespace

std::vector<ScreenLine> ReadScreenText(const Frame& frame) {
    std::vector<ScreenLine> lines;
    if (!frame.pixels || frame.width <= 0) return lines;
    const int height = frame.mode == ScreenMode::Title ? 8 : 16;
    const int rows = frame.height / height, columns = frame.width / cellWidth;
    bool reportRunsOn = false;
    for (int row = 0; row < rows; ++row) {
        std::string cells(columns, ' ');
        for (int column = 0; column < columns; ++column)
            cells[column] = static_cast<char>(ReadCell(frame, height, row, column));
        const std::string text =
            frame.mode == ScreenMode::Title ? WithoutRingPieces(Tidy(cells)) : Tidy(cells);
        if (!HoldsWord(text)) {
            reportRunsOn = false;
            continue;
        }
        const std::size_t english = std::min(EnglishFrom(text, reportRunsOn), text.size());
        std::string finnish = text.substr(0, english);
        while (!finnish.empty() && finnish.back() == ' ') finnish.pop_back();
        ScreenLine line;
        line.row = row + 1;
        line.finnish = Utf8OfText(finnish);
        line.english = Utf8OfText(text.substr(english));
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace pelvorin
