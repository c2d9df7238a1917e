// The window's icon, drawn at build time by pelvorin-icon from the angler's strokes.
#pragma once

#include <cstdint>

namespace pelvorin {

inline constexpr int kWindowIconSize = 64;
// ARGB words, row by row, the background transparent.
extern const std::uint32_t windowIconPixels[kWindowIconSize * kWindowIconSize];

}  // namespace pelvorin
