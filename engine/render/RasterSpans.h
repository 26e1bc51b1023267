#pragma once
// The rasteriser's inner loops: one row of bilinear texture samples, tinted and blended over
// premultiplied pixels, with the taps held to a box of texels; one row of texels copied one
// for one, tinted and blended over; and one row of a plain color blended over.
// Scalar is the reference; SSE2 and AVX2 give the same bits (Run takes simd::Current()'s).
#include <climits>
#include <cstdint>

namespace engine::RasterSpans {

// Pixel math shared by every drawing loop of the rasteriser (the kernels' reference).
// a + (b - a) * f / 256 in each channel, f 0..256.
[[gnu::always_inline]] inline uint32_t Lerp2(uint32_t a, uint32_t b, uint32_t f) {
  uint32_t rb = (((a & 0xFF00FFu) * (256 - f) + (b & 0xFF00FFu) * f) >> 8) & 0xFF00FFu;
  uint32_t ag = (((a >> 8) & 0xFF00FFu) * (256 - f) + ((b >> 8) & 0xFF00FFu) * f) & 0xFF00FF00u;
  return rb | ag;
}

// Premultiplied source over the destination; alpha is the top byte. The destination is
// scaled by (t + (t >> 8) + 128) >> 8, t = channel * (255 - alpha): t / 255 to nearest but
// for a few t just past a half (12 of the byte products), which go one down. Every drawn
// frame's bits rest on this rounding, so the vector forms repeat it, not simd::Div255Round.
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

// Texels the taps may read, inclusive: a tap beyond is moved onto the box's edge, as a
// picture's edge repeats. The default box takes every tap as it is.
struct Box {
  int64_t x0 = 0, y0 = 0, x1 = INT32_MAX, y1 = INT32_MAX;
};

// 16.16 texel positions (u, v) stepping by (du, dv) along n pixels of out; tint has a 0..256
// factor per byte position of a pixel. tex is w texels a row; every pixel reads the four
// texels at (u >> 16, v >> 16) and one to the right and below, each held to box.
struct Span {
  uint32_t* out;
  int64_t n;
  int64_t u, v, du, dv;
  const uint32_t* tex;
  int64_t w;
  TintKind kind;
  uint32_t tint[4];
  Box box;
};

void Scalar(const Span& span);
void Sse2(const Span& span);  // Scalar where SSE2 is not built in
void Avx2(const Span& span);  // Sse2 where the processor has no AVX2
// The fastest one this processor runs (or the one forced).
void Run(const Span& span);

// Where one of a polygon's rows lies and starts: its out, n, u and v.
struct Row {
  uint32_t* out;
  int64_t n, u, v;
};
// The rows of one polygon, each drawn as `shape` placed there: set up once for them all.
void Avx2(const Span& shape, const Row* rows, int count);
void Run(const Span& shape, const Row* rows, int count);

// n texels of a row, tinted and blended over n pixels of out, one for one (unturned,
// unscaled sprites on whole pixels: text, UI at its size, a layer shown as it is).
struct Copy {
  uint32_t* out;
  int64_t n;
  const uint32_t* texels;
  TintKind kind;
  uint32_t tint[4];
};

void Scalar(const Copy& copy);
void Sse2(const Copy& copy);
void Run(const Copy& copy);  // Sse2 at the SSE2 and AVX2 levels

// A plain premultiplied color over n pixels of out (untextured quads).
struct Fill {
  uint32_t* out;
  int64_t n;
  uint32_t src;
};

void Scalar(const Fill& fill);
void Sse2(const Fill& fill);
void Run(const Fill& fill);  // Sse2 at the SSE2 and AVX2 levels

}  // namespace engine::RasterSpans
