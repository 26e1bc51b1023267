/*
 * Scales four-byte pixels in two passes: for each output row, the source rows it covers are summed
 * into one row of column totals, which is then summed sideways into output pixels. Both passes
 * take their fixed-point weights from a table built once per axis, so width and height may scale
 * in opposite directions. Without premultiplying, a 16-bit path does the work; with it, colors are
 * weighted by alpha in wider sums and divided back at the end.
 */
#include "paintkit/Resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace paintkit {
namespace {

// Contributions of source pixels to one output pixel, weights summing to 1 << 14.
struct Taps {
  std::vector<int> first, count;
  std::vector<int32_t> weights;  // count[i] per output i, back to back
  std::vector<int> offset;
};

constexpr int kShift = 14;
constexpr int kOne = 1 << kShift;

// Builds the table for one axis; src and dst must be positive. At equal sizes each output gets one
// source pixel with the whole weight, which makes the pass a plain copy.
Taps MakeTaps(int src, int dst, int one = kOne) {
  Taps t;
  t.first.resize(size_t(dst));
  t.count.resize(size_t(dst));
  t.offset.resize(size_t(dst));
  double scale = double(src) / dst;
  std::vector<double> w;
  for (int i = 0; i < dst; ++i) {
    w.clear();
    int first;
    if (scale >= 1) {
      // Box: the source interval [i * scale, (i + 1) * scale), each pixel by its overlap.
      double a = i * scale, b = (i + 1) * scale;
      first = int(std::floor(a));
      // For 5 pixels into 2, output 0 covers 0 to 2.5 and gets overlaps 1, 1, 0.5. The s < src
      // test keeps a rounded-up b from reaching past the last pixel.
      for (int s = first; s < b && s < src; ++s) w.push_back(std::min<double>(s + 1, b) - std::max<double>(s, a));
    } else {
      // Bilinear between the two nearest source centres.
      double c = (i + 0.5) * scale - 0.5;
      int s0 = int(std::floor(c));
      double f = c - s0;
      first = std::clamp(s0, 0, src - 1);
      int s1 = std::clamp(s0 + 1, 0, src - 1);
      // At the borders both neighbours clamp to the same pixel, which then takes the full weight.
      // For 2 pixels into 4, output 0 has its centre at -0.25 and copies pixel 0, while output 1
      // at 0.25 mixes 0.75 and 0.25.
      if (s1 == first) {
        w.push_back(1);
      } else {
        w.push_back(1 - f);
        w.push_back(f);
      }
    }
    double sum = 0;
    for (double v : w) sum += v;
    t.first[size_t(i)] = first;
    t.count[size_t(i)] = int(w.size());
    t.offset[size_t(i)] = int(t.weights.size());
    // Integer weights that add up to exactly kOne, so flat areas stay exactly flat.
    int32_t given = 0;
    for (size_t k = 0; k < w.size(); ++k) {
      // The last weight takes the rounding remainder: overlaps 1, 1, 0.5 with one = 256 become
      // 102, 102 and 52.
      int32_t q = k + 1 == w.size() ? one - given : int32_t(std::lround(w[k] / sum * one));
      given += q;
      t.weights.push_back(q);
    }
  }
  return t;
}

// Opaque pictures (thumbnails): weights of 8 bits, so a vertical sum of whole rows fits in
// 16-bit lanes and the horizontal one in 32-bit madd lanes.
void Opaque(const Resample::Rows& rows, int sw, int sh, uint8_t* dst, int dw, int dh, int dstPitch) {
  constexpr int kOne8 = 256;
  Taps tx = MakeTaps(sw, dw, kOne8), ty = MakeTaps(sh, dh, kOne8);
  const int values = sw * 4;
  std::vector<uint16_t> column(size_t(values) + 16);
  for (int oy = 0; oy < dh; ++oy) {
    std::fill(column.begin(), column.end(), uint16_t(0));
    const int32_t* wy = ty.weights.data() + ty.offset[size_t(oy)];
    for (int k = 0; k < ty.count[size_t(oy)]; ++k) {
      const uint8_t* row = rows(ty.first[size_t(oy)] + k);
      // The weights of a column add up to 256, so a total peaks at 255 * 256 = 65280 and still
      // fits 16 unsigned bits.
      const uint16_t w = uint16_t(wy[k]);
      uint16_t* acc = column.data();
      int i = 0;
#if defined(__SSE2__)
      const __m128i z = _mm_setzero_si128(), wv = _mm_set1_epi16(short(w));
      for (; i + 16 <= values; i += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        __m128i* a = reinterpret_cast<__m128i*>(acc + i);
        _mm_storeu_si128(a, _mm_add_epi16(_mm_loadu_si128(a), _mm_mullo_epi16(_mm_unpacklo_epi8(v, z), wv)));
        _mm_storeu_si128(a + 1, _mm_add_epi16(_mm_loadu_si128(a + 1), _mm_mullo_epi16(_mm_unpackhi_epi8(v, z), wv)));
      }
#endif
      // Finishes the values left over from the blocks of 16, or the whole row without SSE2.
      for (; i < values; ++i) acc[i] = uint16_t(acc[i] + row[i] * w);
    }
    // column holds 256 x the vertical average; halve it so it is a positive 16-bit signed value.
    uint8_t* out = dst + size_t(oy) * dstPitch;
    for (int ox = 0; ox < dw; ++ox) {
      const int32_t* wx = tx.weights.data() + tx.offset[size_t(ox)];
      const uint16_t* p = column.data() + size_t(tx.first[size_t(ox)]) * 4;
      const int n = tx.count[size_t(ox)];
#if defined(__SSE2__)
      __m128i acc = _mm_setzero_si128();
      for (int k = 0; k < n; ++k, p += 4) {
        // The multiply-add reads signed 16-bit values, and 65280 would turn negative; halved it is
        // 32640. Pairing each channel with a zero leaves one plain product per 32-bit lane.
        __m128i v = _mm_srli_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), 1);
        acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi16(v, _mm_setzero_si128()), _mm_set1_epi32(wx[k])));
      }
      // 256 * 256 / 2 is the total weight; round and scale back to bytes.
      acc = _mm_srli_epi32(_mm_add_epi32(acc, _mm_set1_epi32(1 << 14)), 15);
      acc = _mm_packs_epi32(acc, acc);
      int32_t four = _mm_cvtsi128_si32(_mm_packus_epi16(acc, acc));
      std::memcpy(out + size_t(ox) * 4, &four, 4);
#else
      uint32_t sum[4] = {0, 0, 0, 0};
      for (int k = 0; k < n; ++k, p += 4)
        for (int c = 0; c < 4; ++c) sum[c] += uint32_t(p[c] >> 1) * uint32_t(wx[k]);
      // Same rounding as the SSE2 branch: a flat 100 arrives as 12800, sums to 12800 * 256 =
      // 3276800, and shifts back to 100.
      for (int c = 0; c < 4; ++c) out[ox * 4 + c] = uint8_t(std::min<uint32_t>(255, (sum[c] + (1 << 14)) >> 15));
#endif
    }
  }
}

}  // namespace

void Resample::Rgba(const uint8_t* src, int sw, int sh, int srcPitch, uint8_t* dst, int dw, int dh, int dstPitch,
                    bool premultiply) {
  Rgba([src, srcPitch](int y) { return src + size_t(y) * srcPitch; }, sw, sh, dst, dw, dh, dstPitch, premultiply);
}

void Resample::Rgba(const Rows& rows, int sw, int sh, uint8_t* dst, int dw, int dh, int dstPitch, bool premultiply) {
  if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
  if (!premultiply) return Opaque(rows, sw, sh, dst, dw, dh, dstPitch);
  Taps tx = MakeTaps(sw, dw), ty = MakeTaps(sh, dh);
  const size_t rowValues = size_t(sw) * 4;
  // Premultiplied source rows are made on the fly, one source row at a time.
  std::vector<uint8_t> pm(premultiply ? rowValues : 0);
  // The returned pointer is good only until the next call, since pm is reused; the loop below adds
  // each row to the totals before asking for another.
  auto sourceRow = [&](int y) -> const uint8_t* {
    const uint8_t* row = rows(y);
    if (!premultiply) return row;
    for (int x = 0; x < sw; ++x) {
      uint32_t a = row[x * 4 + 3];
      for (int c = 0; c < 3; ++c) pm[size_t(x) * 4 + c] = uint8_t((row[x * 4 + c] * a + 127) / 255);
      pm[size_t(x) * 4 + 3] = uint8_t(a);
    }
    return pm.data();
  };
  std::vector<uint32_t> column(rowValues);
  for (int oy = 0; oy < dh; ++oy) {
    // Vertical first: one weighted sum of whole source rows, a loop the compiler vectorises.
    std::fill(column.begin(), column.end(), 0u);
    const int32_t* wy = ty.weights.data() + ty.offset[size_t(oy)];
    for (int k = 0; k < ty.count[size_t(oy)]; ++k) {
      const uint8_t* row = sourceRow(ty.first[size_t(oy)] + k);
      uint32_t w = uint32_t(wy[k]);
      uint32_t* acc = column.data();
      // A total stays within 255 * 16384, which fits 32 bits; the horizontal pass multiplies by up
      // to 16384 again and therefore sums in 64.
      for (size_t i = 0; i < rowValues; ++i) acc[i] += row[i] * w;
    }
    uint8_t* out = dst + size_t(oy) * dstPitch;
    for (int ox = 0; ox < dw; ++ox) {
      const int32_t* wx = tx.weights.data() + tx.offset[size_t(ox)];
      const uint32_t* p = column.data() + size_t(tx.first[size_t(ox)]) * 4;
      uint64_t r = 0, g = 0, b = 0, a = 0;
      for (int k = 0; k < tx.count[size_t(ox)]; ++k, p += 4) {
        uint64_t w = uint64_t(wx[k]);
        r += p[0] * w;
        g += p[1] * w;
        b += p[2] * w;
        a += p[3] * w;
      }
      constexpr int shift = 2 * kShift;
      constexpr uint64_t half = uint64_t(1) << (shift - 1);
      uint32_t R = uint32_t((r + half) >> shift), G = uint32_t((g + half) >> shift), B = uint32_t((b + half) >> shift),
               A = uint32_t((a + half) >> shift);
      // Divides the alpha back out. Opaque red beside a clear pixel, half each, gives R = 128 and
      // A = 128, which becomes R = 255 at half alpha instead of a darkened red. Zero alpha has no
      // color to recover, and at 255 the values are already plain.
      if (premultiply) {
        if (A == 0) {
          R = G = B = 0;
        } else if (A < 255) {
          R = std::min<uint32_t>(255, (R * 255 + A / 2) / A);
          G = std::min<uint32_t>(255, (G * 255 + A / 2) / A);
          B = std::min<uint32_t>(255, (B * 255 + A / 2) / A);
        }
      }
      out[ox * 4 + 0] = uint8_t(std::min<uint32_t>(R, 255));
      out[ox * 4 + 1] = uint8_t(std::min<uint32_t>(G, 255));
      out[ox * 4 + 2] = uint8_t(std::min<uint32_t>(B, 255));
      out[ox * 4 + 3] = uint8_t(std::min<uint32_t>(A, 255));
    }
  }
}

// The tighter side takes the full box and the other follows: 2048 x 1536 in 763 x 650 gives 763 x
// 572. A non-positive input size yields the box itself, with each side raised to at least 1.
void Resample::FitInside(int w, int h, int bw, int bh, int& outW, int& outH) {
  if (w <= 0 || h <= 0 || bw <= 0 || bh <= 0) {
    outW = std::max(bw, 1);
    outH = std::max(bh, 1);
    return;
  }
  // Compare w/h with bw/bh without rounding trouble.
  if (int64_t(w) * bh >= int64_t(bw) * h) {
    outW = bw;
    // A very flat picture, such as 1000 x 1 in 100 x 100, would round to height 0 without the
    // floor of 1.
    outH = std::max(1, int(std::lround(double(h) * bw / w)));
  } else {
    outH = bh;
    outW = std::max(1, int(std::lround(double(w) * bh / h)));
  }
}

}  // namespace paintkit
