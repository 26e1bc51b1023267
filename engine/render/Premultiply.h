#pragma once
// Straight RGBA bytes to premultiplied 32-bit pixels, as every upload to a software target
// does: the same values as Raster::Premultiplied, four pixels at a time.
#include <cstddef>
#include <cstdint>

#include "engine/render/Raster.h"

namespace engine::Raster {

// n pixels from `rgba` (R, G, B, A bytes) into `out` in the lanes `l`. `out` may be `rgba`
// itself; neither needs more than the alignment of a pixel.
void PremultiplyRow(const uint8_t* rgba, uint32_t* out, size_t n, const Lanes& l);

}  // namespace engine::Raster
