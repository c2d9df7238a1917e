// Typed text and the display's code page 437: what the window and the replay tool both type.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "screen/codepage.hpp"

namespace pelvorin {
namespace {

TEST(Utf8, DecodesOneCharacterAndMovesPastIt) {
    struct Row {
        std::string text;
        char32_t first;
        std::size_t left;
    };
    const Row rows[] = {
        {"Ab", U'A', 1},
        {"ä!", 0xE4, 1},
        {"€", 0x20AC, 0},
        {"\xF0\x9F\x98\x80", 0x1F600, 0},
        {"\x80"
         "a",
         0xFFFD, 1},                      // a continuation byte alone
        {"\xC3(", 0xFFFD, 1},             // cut short: the next character is kept
        {"\xC0\x80", 0xFFFD, 1},          // overlong
        {"\xED\xA0\x80", 0xFFFD, 0},      // a surrogate
        {"\xF5\x80\x80\x80", 0xFFFD, 3},  // beyond Unicode
        {"\xE2\x82", 0xFFFD, 0},          // the text ends inside the character
    };
    for (const Row& row : rows) {
        std::string_view text = row.text;
        EXPECT_EQ(TakeUtf8(text), row.first) << row.text;
        EXPECT_EQ(text.size(), row.left) << row.text;
    }
}

TEST(CodePage437, TheUpperHalfInOrder) {
    std::string_view upper =
        "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
        "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
    for (int byte = 128; byte < 256; ++byte) ASSERT_EQ(Cp437Of(TakeUtf8(upper)), byte);
    EXPECT_TRUE(upper.empty());
}

TEST(CodePage437, PrintableAsciiAsItIsAndNoControlCodes) {
    for (char32_t c = 0x20; c < 0x7F; ++c) EXPECT_EQ(Cp437Of(c), c);
    // The glyphs of 1..31 and 127 exist, but typed they would be Ctrl keys (13 is Enter).
    for (const char32_t c : {char32_t{0}, U'\t', U'\n', U'\r', char32_t{0x7F}, U'☺', U'♪', U'⌂', U'€'})
        EXPECT_EQ(Cp437Of(c), 0) << static_cast<unsigned>(c);
}

}  // namespace
}  // namespace pelvorin
