// The one table of the PC keyboard that the watch, the window and the replay scripts read.
#include "screen/pc_keyboard.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace pelvorin {
namespace {

TEST(PcKeyboard, EveryLetterHasItsUsKeyBothWays) {
    // The letters' scan codes as the PC/AT keyboard sends them, 'a' to 'z'.
    constexpr std::uint8_t expected[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                           0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                           0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    for (int i = 0; i < 26; ++i) {
        const char letter = static_cast<char>('a' + i);
        EXPECT_EQ(ScanOfLetter(letter), expected[i]) << letter;
        EXPECT_EQ(LetterOf(expected[i]), letter) << letter;
    }
    // No other key has a letter, and nothing but a letter has a letter's key.
    int keysWithLetters = 0;
    for (int code = 0; code < 256; ++code)
        if (LetterOf(static_cast<std::uint8_t>(code))) ++keysWithLetters;
    EXPECT_EQ(keysWithLetters, 26);
    for (char other : std::string("AZ09 [;\\`\0", 10)) EXPECT_EQ(ScanOfLetter(other), 0) << other;
}

TEST(PcKeyboard, CharactersSitWhereAUsKeyboardHasThem) {
    struct Case {
        std::uint8_t scan;
        bool shift;
        char character;
    };
    constexpr Case cases[] = {
        {0x02, false, '1'}, {0x0B, false, '0'}, {0x0C, false, '-'}, {0x0D, true, '+'},   {0x03, true, '@'},
        {0x10, false, 'q'}, {0x10, true, 'Q'},  {0x1B, true, '}'},  {0x1E, false, 'a'},  {0x27, true, ':'},
        {0x28, true, '"'},  {0x29, false, '`'}, {0x29, true, '~'},  {0x2B, false, '\\'}, {0x2B, true, '|'},
        {0x2C, false, 'z'}, {0x35, true, '?'},  {0x39, false, ' '},
    };
    for (const Case& row : cases) {
        const auto key = KeyOf(row.character);
        ASSERT_TRUE(key) << row.character;
        EXPECT_EQ(key->scan, row.scan) << row.character;
        EXPECT_EQ(key->shift, row.shift) << row.character;
    }
    // Every printable ASCII character has a key; nothing else has.
    for (int c = 0; c < 256; ++c)
        EXPECT_EQ(KeyOf(static_cast<char>(c)).has_value(), c >= ' ' && c <= '~') << c;
}

TEST(PcKeyboard, KeypadDigitsAreTheCursorBlockWithNumLockOff) {
    constexpr std::uint8_t expected[10] = {scan::Ins,     scan::End,   scan::Down, scan::PgDn, scan::Left,
                                           scan::Keypad5, scan::Right, scan::Home, scan::Up,   scan::PgUp};
    for (int digit = 0; digit < 10; ++digit) {
        EXPECT_EQ(keypadDigits[digit], expected[digit]) << digit;
        EXPECT_EQ(KeypadDigitOf(expected[digit]), digit) << digit;
    }
    for (std::uint8_t other : {scan::Del, scan::Enter, scan::KeypadStar, std::uint8_t{0x4A}, std::uint8_t{0}})
        EXPECT_EQ(KeypadDigitOf(other), -1) << int{other};
}

}  // namespace
}  // namespace pelvorin
