#pragma once
// Precomputed 8-bit dab masks: one per shape, diameter (quarter pixels) and quarter-pixel
// offset, built on first use and cached for the process (main thread only). Rows carry 16
// zero bytes on both sides so the painter can read 16-pixel blocks aligned in canvas space.
// Also the canvas-space paper grains of the crayon and the chalk.
#include <cstdint>
#include <memory>
#include <vector>

namespace paintkit {

enum class DabShape {
  Soft,    // solid core to 55% of the radius, smooth falloff to the rim
  Medium,  // solid core to 80%
  Hard,    // solid disc with a one-pixel anti-aliased rim
};

struct DabMask {
  static constexpr int kPad = 16;
  int size = 0;    // width and height in pixels
  int stride = 0;  // bytes per row, padding included
  std::vector<uint8_t> data;
  struct Span {
    int16_t x0 = 0, x1 = 0;  // non-zero columns [x0, x1); empty when equal
  };
  std::vector<Span> spans;  // one per row
  // The pixel under column 0 of row y; columns -16..size+15 are readable.
  const uint8_t* Row(int y) const { return data.data() + size_t(y) * stride + kPad; }
  // Pixels with a non-zero value (for the benchmark's byte count).
  int Coverage() const;
};

class BrushMask {
 public:
  static constexpr int kSubpixel = 4;  // offsets per pixel, each axis
  // The mask for a dab of this diameter whose centre lies (qx + 0.5) / 4, (qy + 0.5) / 4
  // pixels right of and below the centre of its middle pixel (size / 2).
  static const DabMask& Get(DabShape shape, float diameter, int qx, int qy);
  static void ClearCache();

  // 128 x 128, tiling; rows are contiguous, 128 bytes apart.
  static constexpr int kGrainSize = 128;
  // Crayon: grain depth for GrainMode::Wax (0 = smooth paper).
  static const uint8_t* CrayonGrain();
  // Chalk: weights for GrainMode::Multiply (0 = paper shows through).
  static const uint8_t* ChalkGrain();
};

}  // namespace paintkit
