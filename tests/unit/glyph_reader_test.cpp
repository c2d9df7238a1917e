// A glyph read back as its character, at both heights: the one reading the page's screen text
// and the tests' snapshot reader share.
#include "screen/glyph_reader.hpp"

#include <gtest/gtest.h>

#include <string>

#include "screen/font.hpp"

namespace pelvorin {
namespace {

std::string LinesOf(std::uint8_t character, int height) {
    const std::uint8_t* glyph = height == 16 ? Glyph8x16(character) : Glyph8x8(character);
    return std::string(reinterpret_cast<const char*>(glyph), height);
}

// Where two characters look alike, the one read is the first in this order.
int Precedence(int c) {
    return c >= 32 && c < 127 ? c - 32 : c >= 128 ? c : 256 + c;
}

TEST(GlyphReader, EveryGlyphReadsAsItselfOrTheFirstCharacterThatLooksTheSame) {
    for (const int height : {16, 8})
        for (int c = 1; c < 256; ++c) {
            const std::string lines = LinesOf(static_cast<std::uint8_t>(c), height);
            const int read = CharacterOfGlyph(lines);
            ASSERT_NE(read, 0) << c << " at " << height;
            EXPECT_EQ(LinesOf(static_cast<std::uint8_t>(read), height), lines) << c << " at " << height;
            EXPECT_LE(Precedence(read), Precedence(c)) << c << " at " << height;
        }
    // Letters and digits, and the blank, are never taken for anything else.
    for (const int c : {int{'A'}, int{'z'}, int{'0'}, 0x84, 0x94, int{' '}}) {
        EXPECT_EQ(CharacterOfGlyph(LinesOf(static_cast<std::uint8_t>(c), 16)), c);
        EXPECT_EQ(CharacterOfGlyph(LinesOf(static_cast<std::uint8_t>(c), 8)), c);
    }
}

TEST(GlyphReader, APixelMoreOrAnotherHeightIsNoCharacter) {
    std::string lines = LinesOf('A', 16);
    lines[15] = static_cast<char>(lines[15] ^ 0x81);
    EXPECT_EQ(CharacterOfGlyph(lines), 0);
    EXPECT_EQ(CharacterOfGlyph(LinesOf('A', 16).substr(0, 14)), 0);
    EXPECT_EQ(CharacterOfGlyph(""), 0);
}

}  // namespace
}  // namespace pelvorin
