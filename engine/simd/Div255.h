#pragma once
// x / 255 for x in 0..255 * 255 (a byte times a byte, or two such weighted by a and 255 - a),
// without a divide, one function per rounding. Both are exact over that range.
#include <cstdint>

namespace engine::simd {

// Rounded to nearest (halves cannot occur): the painting kit's blends and coverage.
constexpr uint32_t Div255Round(uint32_t x) { return ((x + 128) * 257) >> 16; }

// Rounded down: premultiplying and tinting in the rasteriser, whose SSE2 premultiply
// truncates the same way.
constexpr uint32_t Div255Floor(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

}  // namespace engine::simd
