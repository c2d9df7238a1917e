/*
 * Finds which character a block of glyph rows shows, by exact match against an index of the font
 * for each height, built on the first call.
 */
#include "screen/glyph_reader.hpp"

#include <functional>
#include <map>
#include <string>

#include "screen/font.hpp"

namespace pelvorin {
namespace {

// Looked up by the lines as they are read, with no copy of them.
using GlyphIndex = std::map<std::string, std::uint8_t, std::less<>>;

GlyphIndex IndexOf(int height) {
    GlyphIndex index;
    const auto add = [&](int c) {
        const auto character = static_cast<std::uint8_t>(c);
        const std::uint8_t* glyph = height == 16 ? Glyph8x16(character) : Glyph8x8(character);
        index.emplace(std::string(reinterpret_cast<const char*>(glyph), height), character);
    };
    // emplace keeps the first entry for equal glyphs, so this order decides which character wins:
    // printable ones before 127 and the control codes. Character 0 is left out, which lets 0 mean
    // no match.
    for (int c = 32; c < 127; ++c) add(c);
    for (int c = 128; c < 256; ++c) add(c);
    add(127);
    for (int c = 1; c < 32; ++c) add(c);
    return index;
}

}  // namespace

std::uint8_t CharacterOfGlyph(std::string_view lines) {
    static const GlyphIndex tall = IndexOf(16), small = IndexOf(8);
    const GlyphIndex* index = lines.size() == 16 ? &tall : lines.size() == 8 ? &small : nullptr;
    if (!index) return 0;
    const auto found = index->find(lines);
    return found == index->end() ? 0 : found->second;
}

}  // namespace pelvorin
