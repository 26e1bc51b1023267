#pragma once
// The rasteriser's inner loops: one row of bilinear texture samples, tinted and blended over
// premultiplied pixels, where every tap lies inside the texture (the caller clamps the ends),
// and one row of a plain color blended over.
// Scalar is the reference; SSE2 and AVX2 (picked at run time) give the same bits.
#include <cstdint>

namespace engine::RasterSpans {

// Pixel math shared by every drawing loop of the rasteriser (the kernels' reference).
// a + (b - a) * f / 256 in each channel, f 0..256.
[[gnu::always_inline]] inline uint32_t Lerp2(uint32_t a, uint32_t b, uint32_t f) {
  uint32_t rb = (((a & 0xFF00FFu) * (256 - f) + (b & 0xFF00FFu) * f) >> 8) & 0xFF00FFu;
  uint32_t ag = (((a >> 8) & 0xFF00FFu) * (256 - f) + ((b >> 8) & 0xFF00FFu) * f) & 0xFF00FF00u;
  return rb | ag;
}

// Premultiplied source over the destination; alpha is the top byte.
[[gnu::always_inline]] inline uint32_t Over(uint32_t src, uint32_t dst) {
  uint32_t a = src >> 24;
  if (a == 255) return src;
  if (src == 0) return dst;
  uint32_t inv = 255 - a;
  uint32_t rb = (dst & 0xFF00FFu) * inv;
  rb = ((rb + ((rb >> 8) & 0xFF00FFu) + 0x800080u) >> 8) & 0xFF00FFu;
  uint32_t ag = ((dst >> 8) & 0xFF00FFu) * inv;
  ag = (ag + ((ag >> 8) & 0xFF00FFu) + 0x800080u) & 0xFF00FF00u;
  return src + (rb | ag);
}

enum class TintKind { None, Uniform, PerLane };

// 16.16 texel positions (u, v) stepping by (du, dv) along n pixels of out; tint has a 0..256
// factor per byte position of a pixel. tex is w texels a row; every pixel reads the four
// texels at (u >> 16, v >> 16) and one to the right and below.
struct Span {
  uint32_t* out;
  int64_t n;
  int64_t u, v, du, dv;
  const uint32_t* tex;
  int64_t w;
  TintKind kind;
  uint32_t tint[4];
};

void Scalar(const Span& span);
void Sse2(const Span& span);  // Scalar where SSE2 is not built in
void Avx2(const Span& span);  // Sse2 where the processor has no AVX2
// The fastest one this processor runs (or the one forced).
void Run(const Span& span);

// A plain premultiplied color over n pixels of out (untextured quads).
struct Fill {
  uint32_t* out;
  int64_t n;
  uint32_t src;
};

void Scalar(const Fill& fill);
void Sse2(const Fill& fill);
void Run(const Fill& fill);  // Sse2 at the SSE2 and AVX2 levels

// "avx2", "sse2" or "scalar": what Run uses.
const char* Level();
// Forces a level (for benchmarks and tests); unknown or unsupported names pick the best.
void ForceLevel(const char* level);

}  // namespace engine::RasterSpans
