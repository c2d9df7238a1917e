// The display's code page 437 character set (generated at build time from Debian's fonts).
#pragma once

#include <cstdint>

namespace pelvorin {

// The 16 rows of an 8 x 16 glyph (scene mode), bit 7 the leftmost pixel.
const std::uint8_t* Glyph8x16(std::uint8_t character);
// The 8 rows of an 8 x 8 glyph (title mode).
const std::uint8_t* Glyph8x8(std::uint8_t character);

}  // namespace pelvorin
