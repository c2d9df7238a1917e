/*
 * Converts characters between Unicode, code page 437 and UTF-8, and renders arbitrary bytes as
 * text that can be shown. The code page functions share one table, searched by value in one
 * direction and indexed in the other. The UTF-8 decoder takes one character at a time off the
 * front of the caller's view, and the escaping loop compares the view before and after each step
 * to recover the exact bytes read. Malformed input comes back as U+FFFD, never as an exception.
 */
#include "screen/codepage.hpp"

namespace pelvorin {
namespace {

// Code page 437 from 128 on.
constexpr char16_t upperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

}  // namespace

std::uint8_t Cp437Of(char32_t character) {
    // The control codes and 127 have glyphs too, but typed they would act as Ctrl keys.
    if (character >= 0x20 && character < 0x7F) return static_cast<std::uint8_t>(character);
    // The position in the table gives the byte: U+00E9 is at index 2, so it becomes 130. A
    // character found nowhere gives 0, as the control codes and 127 do.
    for (int i = 0; i < 128; ++i)
        if (upperHalf[i] == character) return static_cast<std::uint8_t>(128 + i);
    return 0;
}

// Undoes Cp437Of; bytes below 32 and 127 give 0, matching what that function refuses.
char32_t UnicodeOf(std::uint8_t byte) {
    if (byte >= 0x20 && byte < 0x7F) return byte;
    return byte >= 128 ? upperHalf[byte - 128] : 0;
}

// Expects a valid code point, since neither surrogates nor values above 0x10FFFF are checked for.
// U+2502 takes the three-byte branch and becomes E2 94 82.
std::string Utf8Of(char32_t character) {
    std::string bytes;
    if (character < 0x80) {
        bytes += static_cast<char>(character);
    } else if (character < 0x800) {
        bytes += static_cast<char>(0xC0 | (character >> 6));
        bytes += static_cast<char>(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        bytes += static_cast<char>(0xE0 | (character >> 12));
        bytes += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | (character >> 18));
        bytes += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (character & 0x3F));
    }
    return bytes;
}

// Each call on a non-empty view removes at least one byte, even on failure, so a loop that runs
// until the view is empty ends. An empty view gives U+FFFD too.
char32_t TakeUtf8(std::string_view& text) {
    constexpr char32_t bad = 0xFFFD;
    if (text.empty()) return bad;
    const auto lead = static_cast<unsigned char>(text[0]);
    int length = 1;
    char32_t value = lead;
    if (lead >= 0xF0 && lead < 0xF5) {
        length = 4;
        value = lead & 0x07;
    } else if (lead >= 0xE0) {
        // Leads from 0xF5 up also land here, and length 1 marks them as bad.
        length = lead < 0xF0 ? 3 : 1;
        value = lead & 0x0F;
    } else if (lead >= 0xC2) {
        // 0xC0 and 0xC1 are left to the next branch because they could only start overlong forms.
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0x80) {
        length = 1;
    }
    if (lead >= 0x80 && length == 1) {
        text.remove_prefix(1);
        return bad;
    }
    for (int i = 1; i < length; ++i) {
        if (i >= static_cast<int>(text.size()) || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // Drops only the bytes before the one that broke the sequence, so that one is read
            // afresh: E2 94 41 gives U+FFFD, then "A".
            text.remove_prefix(i);
            return bad;
        }
        value = value << 6 | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    text.remove_prefix(length);
    // Indexed by length, this rejects overlong forms: E0 80 80 decodes to 0, below 0x800. The
    // whole sequence has been consumed by then.
    constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) return bad;
    return value;
}

bool ChangesHowTextReads(char32_t character) {
    // Unicode's format characters (Cf) and its line and paragraph separators (Zl, Zp), as of
    // Unicode 15: soft hyphen, bidirectional embeddings and isolates, zero-width marks, the
    // byte order mark, interlinear annotation, tags.
    static constexpr struct {
        char32_t first, last;
    } ranges[] = {
        {0xAD, 0xAD},       {0x600, 0x605},     {0x61C, 0x61C},     {0x6DD, 0x6DD},     {0x70F, 0x70F},
        {0x890, 0x891},     {0x8E2, 0x8E2},     {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E},
        {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD},
        {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
        {0xE0020, 0xE007F},
    };
    for (const auto& range : ranges)
        if (character >= range.first && character <= range.last) return true;
    return false;
}

// The limit counts decoded characters, not output bytes, and a malformed sequence counts as one.
// The ellipsis appears only if text remains, so exactly `longest` characters are shown whole.
std::string Printable(std::string_view text, std::size_t longest) {
    std::string shown;
    const auto escape = [&](unsigned char byte) {
        constexpr char digits[] = "0123456789abcdef";
        shown += "\\x";
        shown += digits[byte >> 4];
        shown += digits[byte & 15];
    };
    for (std::size_t characters = 0; !text.empty(); ++characters) {
        if (characters == longest) return shown + "…";
        const std::string_view rest = text;
        const char32_t character = TakeUtf8(text);
        const std::string_view bytes = rest.substr(0, rest.size() - text.size());
        // U+FFFD may be genuinely present in the text; only its own encoding, EF BF BD, tells it
        // from a decoding failure.
        const bool bad = character == 0xFFFD && bytes != "\xEF\xBF\xBD";
        if (bad || character < 0x20 || (character >= 0x7F && character < 0xA0) ||
            ChangesHowTextReads(character))
            for (const char byte : bytes) escape(static_cast<unsigned char>(byte));
        else
            shown += bytes;
    }
    return shown;
}

std::string Quoted(std::string_view text, char quote) {
    return quote + Printable(text) + quote;
}

}  // namespace pelvorin
