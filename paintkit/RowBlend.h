#pragma once
// The inner loops of painting: blends of row segments of RGBA8 pixels. SSE2 (part of every
// x86-64), with an AVX2 form chosen at run time where the processor has it, and plain C++
// elsewhere; all give the same bytes. Stateless.
#include <cstdint>
#include <utility>

namespace paintkit {

// How a per-pixel factor row changes the dab's mask value m before it meets the coverage.
enum class GrainMode {
  None,      // t = m
  Edge,      // factor is grain depth D: t = m - (255 - m) * D / 255 (grain only where m < 255)
  Multiply,  // factor is a weight F: t = m * F / 255 (strong grain, pattern alpha)
};

// One row segment of a dab. n is a multiple of 16 and cov is 16-byte aligned.
struct CoverRow {
  uint8_t* dst;
  uint8_t* cov;
  const uint8_t* mask;
  const uint8_t* factor;   // per-pixel grain or weight; null for GrainMode::None
  const uint8_t* pattern;  // per-pixel RGBA source, when the style has one
  const uint8_t* base;     // the pixels before the stroke, when the style paints from them
  int n;
};

// Consecutive rows of one tile: row k starts at each pointer plus k pitches, and covers
// columns [span[k].first, span[k].second) counted from the pointers (multiples of 16;
// an empty range skips the row). Cheaper to describe than separate rows.
struct CoverRun {
  uint8_t* dst;
  uint8_t* cov;
  const uint8_t* mask;
  const uint8_t* factor;  // null for GrainMode::None
  const uint8_t* base;    // when the style paints from the before-pixels
  int dstPitch, covPitch, maskPitch, factorPitch, basePitch;
  const std::pair<int, int>* spans;
  int rows;
};

struct CoverStyle {
  GrainMode grain = GrainMode::None;
  uint8_t alpha = 255;     // scales t
  uint32_t color = 0;      // RGBA packed little-endian (alpha ignored), unless pattern
  bool pattern = false;
  bool fromBase = false;
};

class RowBlend {
 public:
  // Stroke painting by coverage: the stroke's coverage c rises to max(c, t), and the pixel
  // ends at lerp(before, source, c) however many dabs passed over it. From `base` (the
  // pixels as they were before the stroke, when it is the only one painting) that is
  // computed directly; without, the pixel moves toward the source by exactly the rise,
  // (c1 - c0) / (255 - c0), which also holds when other strokes paint in between.
  // Returns whether any pixel changed.
  static bool CoverRows(const CoverRow* rows, int count, const CoverStyle& style);
  // The same for a run; patterns need CoverRows.
  static bool Cover(const CoverRun& run, const CoverStyle& style);
  // The plain per-pixel form, byte for byte what the vector code gives.
  static bool CoverRowsReference(const CoverRow* rows, int count, const CoverStyle& style);
  // Straight-alpha source over an opaque destination (stickers, the outline); any n.
  static bool Over(uint8_t* dst, const uint8_t* src, int n);
  static bool OverReference(uint8_t* dst, const uint8_t* src, int n);

  // Which vector code runs: "avx2", "sse2" or "scalar". Tests may force a lower one.
  static const char* Level();
  static void ForceLevel(const char* level);

  // Exactly round(x / 255) for x in 0..65025.
  static constexpr uint32_t Div255(uint32_t x) { return ((x + 128) * 257) >> 16; }
  static uint32_t PackRgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
  }
};

}  // namespace paintkit
