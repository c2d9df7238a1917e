// The display's character set, code page 437, as typed text meets it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pelvorin {

// The code page 437 byte of a Unicode character; 0 when the code page has no printable one
// (the control codes and 127 have glyphs too, but typed they would act as Ctrl keys).
std::uint8_t Cp437Of(char32_t character);
// The Unicode character of a printable code page 437 byte (32 to 126, 128 to 255); 0 for the others.
char32_t UnicodeOf(std::uint8_t byte);
// The UTF-8 bytes of one character.
std::string Utf8Of(char32_t character);
// Decodes one character from the front of `text` and drops its bytes; U+FFFD for a bad sequence.
char32_t TakeUtf8(std::string_view& text);

// Whether a character changes how the text around it reads while showing nothing of its own:
// Unicode's format characters (U+202E turns the rest of a line around) and line separators.
bool ChangesHowTextReads(char32_t character);
// Outside text (a script's word, a settings line, an option) as a terminal may show it: control
// bytes, C1 controls, the characters that change how text reads and bytes that are not UTF-8
// written as \xHH, everything else as it is, and no more than `longest` characters of it, the
// rest as "…". A message that quotes a file never sets the terminal's title, clears its screen
// or shows a name other than it is.
std::string Printable(std::string_view text, std::size_t longest = 40);
// Outside text in a message, Printable, between quotes: double ones, or the command line's single
// ones for what the player typed there.
std::string Quoted(std::string_view text, char quote = '"');
// How much of a file's name a message shows: the whole of any name the system would open, still
// escaped, since a name is outside text too.
inline constexpr std::size_t longestShownName = 4096;

}  // namespace pelvorin
