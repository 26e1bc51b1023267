#pragma once
// The inner loops of painting: dabs raise a stroke's coverage, Resolve brings the pixels to
// it once a frame (so a pixel passed over many times is blended once), Over composites.
// SSE2 (every x86-64), AVX2 where the processor has it, plain C++ elsewhere, as
// engine::simd::Current() says; all give the same bytes. Stateless.
#include <cstdint>

namespace paintkit {

// How a per-pixel factor changes the dab's mask value m before it meets the coverage.
enum class GrainMode {
  None,      // t = m
  Edge,      // factor is grain depth D: t = m - (255 - m) * D / 255 (grain only where m < 255)
  Multiply,  // factor is a weight F: t = m * F / 255 (strong grain, pattern alpha)
  // Crayon wax: factor is grain depth D. The rim frays twice as fast as Edge, and the deep
  // pits stay light even under a solid core, so a little paper shows through:
  // t = min(m - 2 * (255 - m) * D / 255, 255 - 3 * max(D - kWaxPit, 0)), saturated.
  Wax,
};
constexpr uint8_t kWaxPit = 190;

// Columns [x0, x1) of a row; multiples of 16. Left unset on purpose where it is a scratch.
struct BlockSpan {
  int x0, x1;
};

// Consecutive rows of one tile for a dab: row k starts at each pointer plus k pitches and
// covers columns spans[k] from there (an empty span skips the row). cov is 16-byte aligned.
struct CoverageRun {
  uint8_t* cov;
  const uint8_t* mask;
  const uint8_t* factor;  // null for GrainMode::None
  int covPitch, maskPitch, factorPitch;
  const BlockSpan* spans;
  int rows;
};

// A rectangle of one tile to bring up to date with the coverage: columns [0, width) of
// `rows` rows from each pointer (width a multiple of 16; cov and resolved 16-byte aligned).
// `resolved` is the coverage the pixels already show; it is updated.
struct ResolveRun {
  uint8_t* dst;
  const uint8_t* base;  // the pixels before the stroke, when the style paints from them
  const uint8_t* cov;
  uint8_t* resolved;
  int dstPitch, basePitch, covPitch, resolvedPitch;
  int width, rows;
  // The pattern pixel for the run's pixel (x, y) is at pattern + 4 * (((patternY + y) % patternH)
  // * patternRowLength + (patternX + x) % patternW), and a row reads on for 64 pixels.
  const uint8_t* pattern;
  int patternRowLength, patternW, patternH, patternX, patternY;
};

struct PaintStyle {
  uint32_t color = 0;  // RGBA packed little-endian (alpha ignored), unless pattern
  bool pattern = false;
  bool fromBase = false;  // the only stroke painting: lerp(base, source, c) directly
};

class RowBlend {
 public:
  // coverage = max(coverage, t) with t the mask shaped by grain and scaled by alpha.
  // Returns whether any coverage rose.
  static bool RaiseCoverage(const CoverageRun& run, GrainMode grain, uint8_t alpha);
  // Pixels whose coverage rose from r (resolved) to c move to the source: to
  // lerp(base, source, c) from the base, or by exactly the rise (c - r) / (255 - r) without
  // one (which holds whatever other strokes painted in between). Returns whether any did.
  static bool Resolve(const ResolveRun& run, const PaintStyle& style);
  // The plain per-pixel forms, byte for byte what the vector code gives.
  static bool RaiseCoverageReference(const CoverageRun& run, GrainMode grain, uint8_t alpha);
  static bool ResolveReference(const ResolveRun& run, const PaintStyle& style);

  // Straight-alpha source over an opaque destination (stickers, the outline); any n.
  static bool Over(uint8_t* dst, const uint8_t* src, int n);
  static bool OverReference(uint8_t* dst, const uint8_t* src, int n);

  static uint32_t PackRgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
  }
};

}  // namespace paintkit
