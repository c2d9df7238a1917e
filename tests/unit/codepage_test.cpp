// Typed text and the display's code page 437: what the window and the replay tool both type.
#include "screen/codepage.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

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

TEST(Printable, ControlBytesAndBrokenUtf8AreShownEscaped) {
    struct Row {
        std::string expected;
        std::string text;
    };
    const Row rows[] = {
        {"plain text, ä and €", "plain text, ä and €"},
        {"hello \\x1b]0;pwned\\x07 \\x1b[2J", "hello \x1b]0;pwned\x07 \x1b[2J"},
        {"a\\x00b", std::string("a\0b", 3)},   // a NUL does not cut the text short
        {"line\\x0dend\\x0a", "line\rend\n"},  // a lone carriage return moves nothing
        {"\\xff\\xfe!", "\xff\xfe!"},          // bytes that are not UTF-8
        {"\\xed\\xa0\\x80", "\xED\xA0\x80"},   // a surrogate, byte by byte
        {"\\xc2\\x9b", "\xC2\x9B"},            // the C1 control a terminal reads as ESC [
        {"\\x7f", "\x7F"},
        {"\xEF\xBF\xBD", "\xEF\xBF\xBD"},  // a real replacement character stays
        // What turns the text around or breaks its line without a control code: a name that
        // shows as "aexe.png", a line end a terminal may honour, a joiner that hides.
        {"a\\xe2\\x80\\xaegnp.exe", "a\u202egnp.exe"},
        {"one\\xe2\\x80\\xa8two\\xe2\\x80\\xa9", "one\u2028two\u2029"},
        {"\\xe2\\x81\\xa6x\\xe2\\x81\\xa9 \\xe2\\x80\\x8b \\xef\\xbb\\xbf", "\u2066x\u2069 \u200b \ufeff"},
        {"\\xf3\\xa0\\x80\\x81 \\xc2\\xad", "\U000E0001 \u00ad"},
        {"\u2027\u2030\u2065 \u061b", "\u2027\u2030\u2065 \u061b"},  // their neighbours are shown
    };
    for (const Row& row : rows) EXPECT_EQ(Printable(row.text), row.expected) << row.expected;
}

TEST(Printable, LongTextIsCutAfterItsFirstCharacters) {
    EXPECT_EQ(Printable(std::string(1'000'000, 'x'), 40), std::string(40, 'x') + "…");
    EXPECT_EQ(Printable(std::string(40, 'x'), 40), std::string(40, 'x'));
    // Characters, not bytes, are counted; an escaped byte is one character.
    EXPECT_EQ(Printable("ääää", 3), "äää…");
    EXPECT_EQ(Printable("\x1b\x1b\x1b", 2), "\\x1b\\x1b…");
}

TEST(Quoted, PrintableBetweenTheQuotesAsked) {
    EXPECT_EQ(Quoted("a\x1b]0;b"), "\"a\\x1b]0;b\"");
    EXPECT_EQ(Quoted("--x", '\''), "'--x'");
    // The quotes stand around the cut text, never inside it.
    EXPECT_EQ(Quoted(std::string(50, 'x')), "\"" + std::string(40, 'x') + "…\"");
}

}  // namespace
}  // namespace pelvorin
