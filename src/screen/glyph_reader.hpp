// A glyph read back: the character a text cell shows, from its lit pixels. The page's text for
// screen readers and the tests' reading of snapshots both read the screen so.
#pragma once

#include <cstdint>
#include <string_view>

namespace pelvorin {

// The character whose glyph lights exactly `lines`: one byte a pixel line, the top bit the
// leftmost pixel, 16 lines for the scene's glyphs and 8 for the title's. 0 where no character
// has that glyph (or `lines` is neither height). Where glyphs look alike, printable ASCII wins,
// then the bytes from 128 up, then
// the pictures of 127 and of the control characters.
std::uint8_t CharacterOfGlyph(std::string_view lines);

}  // namespace pelvorin
