#include "engine/render/RasterSpans.h"

#include <algorithm>

#include "engine/simd/Lanes.h"

namespace engine::RasterSpans {

namespace {

using simd::Level;

Span Placed(const Span& shape, const Row& row) {
  Span s = shape;
  s.out = row.out, s.n = row.n, s.u = row.u, s.v = row.v;
  return s;
}

// ---- scalar: the reference ------------------------------------------------------------

inline uint32_t Tinted(TintKind kind, const uint32_t* tint, uint32_t p) {
  switch (kind) {
    case TintKind::None:
      return p;
    case TintKind::Uniform: {
      uint32_t f = tint[0];
      return ((((p & 0xFF00FFu) * f) >> 8) & 0xFF00FFu) | ((((p >> 8) & 0xFF00FFu) * f) & 0xFF00FF00u);
    }
    case TintKind::PerLane:
      break;
  }
  return ((p & 0xFF) * tint[0] >> 8) | (((p >> 8) & 0xFF) * tint[1] >> 8) << 8 |
         (((p >> 16) & 0xFF) * tint[2] >> 8) << 16 | ((p >> 24) * tint[3] >> 8) << 24;
}

// Whether both taps of a row and both rows of a pixel at (iu, iv) lie inside the box.
inline bool TapsInside(const Box& b, int64_t iu, int64_t iv) {
  return iu >= b.x0 && iu < b.x1 && iv >= b.y0 && iv < b.y1;
}

// The four taps of a pixel whose taps reach beyond the box, each moved onto its edge.
inline void HeldTaps(const Span& s, int64_t iu, int64_t iv, uint32_t t[4]) {
  const Box& b = s.box;
  auto hold = [](int64_t x, int64_t lo, int64_t hi) { return std::min(std::max(x, lo), hi); };
  const int64_t u0 = hold(iu, b.x0, b.x1), u1 = hold(iu + 1, b.x0, b.x1);
  const uint32_t* r0 = s.tex + hold(iv, b.y0, b.y1) * s.w;
  const uint32_t* r1 = s.tex + hold(iv + 1, b.y0, b.y1) * s.w;
  t[0] = r0[u0], t[1] = r0[u1], t[2] = r1[u0], t[3] = r1[u1];
}

inline void Taps(const Span& s, int64_t u, int64_t v, uint32_t t[4]) {
  const int64_t iu = u >> 16, iv = v >> 16;
  if (!TapsInside(s.box, iu, iv)) return HeldTaps(s, iu, iv, t);
  const uint32_t* p = s.tex + iv * s.w + iu;
  t[0] = p[0], t[1] = p[1], t[2] = p[s.w], t[3] = p[s.w + 1];
}

inline void ScalarPixels(const Span& s, int64_t from) {
  int64_t u = s.u + from * s.du, v = s.v + from * s.dv;
  for (int64_t k = from; k < s.n; ++k, u += s.du, v += s.dv) {
    uint32_t t[4];
    Taps(s, u, v, t);
    uint32_t wu = uint32_t(u >> 8) & 0xFF, wv = uint32_t(v >> 8) & 0xFF;
    uint32_t texel = Lerp2(Lerp2(t[0], t[1], wu), Lerp2(t[2], t[3], wu), wv);
    s.out[k] = Over(Tinted(s.kind, s.tint, texel), s.out[k]);
  }
}

inline void ScalarCopy(const Copy& c, int64_t from) {
  for (int64_t k = from; k < c.n; ++k) c.out[k] = Over(Tinted(c.kind, c.tint, c.texels[k]), c.out[k]);
}

}  // namespace

void Scalar(const Span& s) { ScalarPixels(s, 0); }

void Scalar(const Copy& c) { ScalarCopy(c, 0); }

void Scalar(const Fill& f) {
  for (int64_t k = 0; k < f.n; ++k) f.out[k] = Over(f.src, f.out[k]);
}

// ---- SSE2: four pixels at a time, channels as 16-bit lanes ------------------------------
//
// Every product and sum of the scalar formulas stays below 65536, so 16-bit lanes give the
// same bits; the final add is done on whole pixels, as the scalar one is.

#if WIMBLY_SIMD_SSE2
namespace {

struct Weights {  // a per-pixel 0..255 factor spread over that pixel's four channels
  __m128i lo, hi;
};

inline Weights Spread(__m128i w32) {
  __m128i w16 = _mm_packs_epi32(w32, w32);
  __m128i pairs = _mm_unpacklo_epi16(w16, w16);
  return {_mm_unpacklo_epi32(pairs, pairs), _mm_unpackhi_epi32(pairs, pairs)};
}

// a (256 - f) + b f as a 256 + (b - a) f: one product. The sum is at most 255 * 256, so
// wrapping 16-bit lanes end on the same bits.
inline __m128i Lerp16(__m128i a, __m128i b, __m128i f) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(a, 8), _mm_mullo_epi16(_mm_sub_epi16(b, a), f)), 8);
}

inline __m128i Tint16(__m128i p, __m128i factors) { return _mm_srli_epi16(_mm_mullo_epi16(p, factors), 8); }

inline __m128i OverFactor16(__m128i src16) {  // 255 - alpha, spread over each pixel's lanes
  __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  return _mm_sub_epi16(_mm_set1_epi16(255), a);
}

inline __m128i Scaled255(__m128i d, __m128i inv) {  // (t + (t >> 8) + 128) >> 8, t = d * inv
  __m128i t = _mm_mullo_epi16(d, inv);
  return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), _mm_set1_epi16(128)), 8);
}

// Four pixels: their four taps, weights and destination, to the blended result.
inline __m128i Blend4(__m128i t00, __m128i t01, __m128i t10, __m128i t11, __m128i wu32, __m128i wv32, __m128i dst,
                      const Span& s, __m128i tintFactors) {
  const __m128i zero = _mm_setzero_si128();
  Weights wu = Spread(wu32), wv = Spread(wv32);
  auto texel = [&](auto unpack, const __m128i& fu, const __m128i& fv) {
    __m128i top = Lerp16(unpack(t00, zero), unpack(t01, zero), fu);
    __m128i bottom = Lerp16(unpack(t10, zero), unpack(t11, zero), fu);
    __m128i p = Lerp16(top, bottom, fv);
    return s.kind == TintKind::None ? p : Tint16(p, tintFactors);
  };
  __m128i lo = texel([](__m128i a, __m128i b) { return _mm_unpacklo_epi8(a, b); }, wu.lo, wv.lo);
  __m128i hi = texel([](__m128i a, __m128i b) { return _mm_unpackhi_epi8(a, b); }, wu.hi, wv.hi);
  __m128i src = _mm_packus_epi16(lo, hi);
  __m128i under = _mm_packus_epi16(Scaled255(_mm_unpacklo_epi8(dst, zero), OverFactor16(lo)),
                                   Scaled255(_mm_unpackhi_epi8(dst, zero), OverFactor16(hi)));
  return _mm_add_epi32(src, under);
}

inline __m128i TintFactors128(const Span& s) {
  if (s.kind == TintKind::Uniform) return _mm_set1_epi16(short(s.tint[0]));
  return _mm_setr_epi16(short(s.tint[0]), short(s.tint[1]), short(s.tint[2]), short(s.tint[3]), short(s.tint[0]),
                        short(s.tint[1]), short(s.tint[2]), short(s.tint[3]));
}

}  // namespace

void Sse2(const Span& s) {
  const __m128i tint = TintFactors128(s);
  int64_t k = 0;
  int64_t u = s.u, v = s.v;
  for (; k + 4 <= s.n; k += 4) {
    alignas(16) uint32_t t00[4], t01[4], t10[4], t11[4], wu[4], wv[4];
    uint32_t any = 0;
    for (int i = 0; i < 4; ++i, u += s.du, v += s.dv) {
      uint32_t t[4];
      Taps(s, u, v, t);
      t00[i] = t[0], t01[i] = t[1], t10[i] = t[2], t11[i] = t[3];
      any |= t00[i] | t01[i] | t10[i] | t11[i];
      wu[i] = uint32_t(u >> 8) & 0xFF, wv[i] = uint32_t(v >> 8) & 0xFF;
    }
    if (!any) continue;  // clear texels leave the pixels as they are
    auto load = [](const uint32_t* a) { return _mm_load_si128(reinterpret_cast<const __m128i*>(a)); };
    __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.out + k));
    __m128i r = Blend4(load(t00), load(t01), load(t10), load(t11), load(wu), load(wv), dst, s, tint);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(s.out + k), r);
  }
  ScalarPixels(s, k);
}

void Sse2(const Copy& c) {
  const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(int(0xFF000000u));
  __m128i factors = zero;
  if (c.kind == TintKind::Uniform) factors = _mm_set1_epi16(short(c.tint[0]));
  if (c.kind == TintKind::PerLane)
    factors = _mm_setr_epi16(short(c.tint[0]), short(c.tint[1]), short(c.tint[2]), short(c.tint[3]), short(c.tint[0]),
                             short(c.tint[1]), short(c.tint[2]), short(c.tint[3]));
  int64_t k = 0;
  for (; k + 4 <= c.n; k += 4) {
    __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.texels + k));
    if (simd::AllEqual(src, zero)) continue;  // clear texels leave the pixels as they are
    if (c.kind == TintKind::None && simd::AllEqual(_mm_or_si128(src, opaque), src)) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(c.out + k), src);  // solid texels cover the pixels
      continue;
    }
    __m128i lo = _mm_unpacklo_epi8(src, zero), hi = _mm_unpackhi_epi8(src, zero);
    if (c.kind != TintKind::None) lo = Tint16(lo, factors), hi = Tint16(hi, factors);
    __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.out + k));
    __m128i under = _mm_packus_epi16(Scaled255(_mm_unpacklo_epi8(dst, zero), OverFactor16(lo)),
                                     Scaled255(_mm_unpackhi_epi8(dst, zero), OverFactor16(hi)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(c.out + k), _mm_add_epi32(_mm_packus_epi16(lo, hi), under));
  }
  ScalarCopy(c, k);
}

void Sse2(const Fill& f) {
  const uint32_t a = f.src >> 24;
  if (a == 255) return std::fill(f.out, f.out + f.n, f.src);
  if (f.src == 0) return;
  const __m128i zero = _mm_setzero_si128(), inv = _mm_set1_epi16(short(255 - a)), src = _mm_set1_epi32(int(f.src));
  int64_t k = 0;
  for (; k + 4 <= f.n; k += 4) {
    __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f.out + k));
    __m128i under =
        _mm_packus_epi16(Scaled255(_mm_unpacklo_epi8(dst, zero), inv), Scaled255(_mm_unpackhi_epi8(dst, zero), inv));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(f.out + k), _mm_add_epi32(src, under));
  }
  for (; k < f.n; ++k) f.out[k] = Over(f.src, f.out[k]);
}
#else
void Sse2(const Span& s) { Scalar(s); }
void Sse2(const Copy& c) { Scalar(c); }
void Sse2(const Fill& f) { Scalar(f); }
#endif

// ---- AVX2: eight pixels at a time ------------------------------------------------------

#if WIMBLY_SIMD_AVX2
// Run calls this section only where the processor has AVX2.
WIMBLY_SIMD_AVX2_BEGIN
namespace {

inline __m256i Lerp16x(__m256i a, __m256i b, __m256i f) {  // as Lerp16
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_slli_epi16(a, 8), _mm256_mullo_epi16(_mm256_sub_epi16(b, a), f)), 8);
}

inline __m256i Scaled255x(__m256i d, __m256i src16) {
  __m256i a = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(src16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  __m256i t = _mm256_mullo_epi16(d, _mm256_sub_epi16(_mm256_set1_epi16(255), a));
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), _mm256_set1_epi16(128)), 8);
}

}  // namespace

void Avx2(const Span& s, const Row* rows, int rowCount) {
  static const bool supported = simd::Best() >= Level::Avx2;
  if (!supported) {
    for (int r = 0; r < rowCount; ++r) Sse2(Placed(s, rows[r]));
    return;
  }
  // The four factors of a pixel as one 64-bit pattern, repeated (a cheap setup: rows are short).
  const uint64_t factors = s.kind == TintKind::Uniform ? uint64_t(s.tint[0]) * 0x0001000100010001ull
                                                       : uint64_t(s.tint[0]) | uint64_t(s.tint[1]) << 16 |
                                                             uint64_t(s.tint[2]) << 32 | uint64_t(s.tint[3]) << 48;
  const __m256i tint = _mm256_set1_epi64x(int64_t(factors));
  const __m256i zero = _mm256_setzero_si256(), opaque = _mm256_set1_epi32(int(0xFF000000u));
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i duLanes = _mm256_mullo_epi32(lane, _mm256_set1_epi32(int32_t(uint32_t(s.du))));
  const __m256i dvLanes = _mm256_mullo_epi32(lane, _mm256_set1_epi32(int32_t(uint32_t(s.dv))));
  // Positions to weights: byte 1 of each pixel's position, spread over its four channels,
  // pixels 0-1 and 4-5 (lo) or 2-3 and 6-7 (hi), as the taps unpack.
  const __m256i toLo = _mm256_setr_epi8(1, -1, 1, -1, 1, -1, 1, -1, 5, -1, 5, -1, 5, -1, 5, -1, 1, -1, 1, -1, 1, -1, 1,
                                        -1, 5, -1, 5, -1, 5, -1, 5, -1);
  const __m256i toHi = _mm256_setr_epi8(9, -1, 9, -1, 9, -1, 9, -1, 13, -1, 13, -1, 13, -1, 13, -1, 9, -1, 9, -1, 9, -1,
                                        9, -1, 13, -1, 13, -1, 13, -1, 13, -1);
  auto positions = [&](int64_t at, const __m256i& steps) {
    return _mm256_add_epi32(_mm256_set1_epi32(int32_t(uint32_t(at))), steps);
  };
  // Four pairs of pixels' taps (pixels 0-1, 2-3, 4-5, 6-7) to the left taps and the right
  // taps, pixel i in lane i.
  auto split = [&](__m128i q01, __m128i q23, __m128i q45, __m128i q67, __m256i& left, __m256i& right) {
    __m256 x = _mm256_castsi256_ps(_mm256_setr_m128i(q01, q45));
    __m256 y = _mm256_castsi256_ps(_mm256_setr_m128i(q23, q67));
    left = _mm256_castps_si256(_mm256_shuffle_ps(x, y, _MM_SHUFFLE(2, 0, 2, 0)));
    right = _mm256_castps_si256(_mm256_shuffle_ps(x, y, _MM_SHUFFLE(3, 1, 3, 1)));
  };
  auto join = [](const __m128i* q, int i) { return _mm_unpacklo_epi64(q[i], q[i + 1]); };
  const uint32_t* const tex = s.tex;
  const int64_t w = s.w, du = s.du, dv = s.dv;
  const Box box = s.box;
  for (int r = 0; r < rowCount; ++r) {
    const Row& row = rows[r];
    for (int64_t k = 0; k < row.n; k += 8) {
      // A short last group repeats its last pixel in the spare lanes (whose taps are then
      // inside too) and is blended in a copy, so that short spans need no scalar tail.
      const int count = int(std::min<int64_t>(8, row.n - k));
      alignas(32) uint32_t part[8] = {};
      uint32_t* out = row.out + k;
      if (count < 8) {
        std::copy(out, out + count, part);
        out = part;
      }
      const int64_t u = row.u + k * du, v = row.v + k * dv;
      // The weights are the positions' low bits, which 32-bit lanes hold exactly; spare lanes
      // of a short group get weights of their own, and their results are dropped.
      const __m256i wu = positions(u, duLanes), wv = positions(v, dvLanes);
      // Each pixel's two taps of a row are neighbours: one 8-byte load per row instead of
      // gathers, which cost more than the whole blend on some processors.
      __m256i t00, t01, t10, t11;
      const int64_t uLast = u + (count - 1) * du, vLast = v + (count - 1) * dv;
      if (TapsInside(box, u >> 16, v >> 16) && TapsInside(box, uLast >> 16, vLast >> 16)) {
        // Positions step evenly: the taps of the whole group are inside when its ends' are.
        const uint32_t* p[8];
        int64_t uu = u, vv = v;
        if (dv == 0) {  // a row of an unturned picture reads one pair of texel rows
          const uint32_t* line = tex + (v >> 16) * w;
#pragma GCC unroll 8
          for (int i = 0; i < 8; ++i) {
            p[i] = line + (uu >> 16);
            if (i + 1 < count) uu += du;  // spare lanes repeat the last pixel
          }
        } else {
#pragma GCC unroll 8
          for (int i = 0; i < 8; ++i) {
            p[i] = tex + (vv >> 16) * w + (uu >> 16);
            if (i + 1 < count) uu += du, vv += dv;
          }
        }
        // Two pixels' pairs of taps to one register, straight from memory.
        auto two = [&](int i, int64_t below) {
          __m128d low = _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p[i] + below)));
          return _mm_castpd_si128(_mm_loadh_pd(low, reinterpret_cast<const double*>(p[i + 1] + below)));
        };
        split(two(0, 0), two(2, 0), two(4, 0), two(6, 0), t00, t01);
        split(two(0, w), two(2, w), two(4, w), two(6, w), t10, t11);
      } else {
        __m128i top[8], bottom[8];
        int64_t uu = u, vv = v;
        for (int i = 0; i < 8; ++i) {
          if (i >= count) {
            top[i] = top[i - 1], bottom[i] = bottom[i - 1];
            continue;
          }
          const int64_t iu = uu >> 16, iv = vv >> 16;
          if (TapsInside(box, iu, iv)) {
            const uint32_t* p = tex + iv * w + iu;
            top[i] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
            bottom[i] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + w));
          } else {
            uint32_t t[4];
            HeldTaps(s, iu, iv, t);
            top[i] = _mm_setr_epi32(int(t[0]), int(t[1]), 0, 0);
            bottom[i] = _mm_setr_epi32(int(t[2]), int(t[3]), 0, 0);
          }
          uu += du, vv += dv;
        }
        split(join(top, 0), join(top, 2), join(top, 4), join(top, 6), t00, t01);
        split(join(bottom, 0), join(bottom, 2), join(bottom, 4), join(bottom, 6), t10, t11);
      }
      __m256i any = _mm256_or_si256(_mm256_or_si256(t00, t01), _mm256_or_si256(t10, t11));
      if (_mm256_testz_si256(any, any)) continue;  // clear texels leave the pixels as they are
      auto spread = [&](__m256i positions, __m256i& lo, __m256i& hi) {
        lo = _mm256_shuffle_epi8(positions, toLo), hi = _mm256_shuffle_epi8(positions, toHi);
      };
      __m256i fuLo, fuHi, fvLo, fvHi;
      spread(wu, fuLo, fuHi);
      spread(wv, fvLo, fvHi);
      auto texel = [&](bool low, __m256i fu, __m256i fv) {
        auto un = [&](__m256i a) { return low ? _mm256_unpacklo_epi8(a, zero) : _mm256_unpackhi_epi8(a, zero); };
        __m256i p = Lerp16x(Lerp16x(un(t00), un(t01), fu), Lerp16x(un(t10), un(t11), fu), fv);
        return s.kind == TintKind::None ? p : _mm256_srli_epi16(_mm256_mullo_epi16(p, tint), 8);
      };
      __m256i lo = texel(true, fuLo, fvLo), hi = texel(false, fuHi, fvHi);
      __m256i src = _mm256_packus_epi16(lo, hi);
      // Solid samples (the inside of opaque art) cover the pixels: nothing of them shows.
      if (!_mm256_testc_si256(src, opaque)) {
        __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out));
        __m256i under = _mm256_packus_epi16(Scaled255x(_mm256_unpacklo_epi8(dst, zero), lo),
                                            Scaled255x(_mm256_unpackhi_epi8(dst, zero), hi));
        src = _mm256_add_epi32(src, under);
      }
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), src);
      if (count < 8) std::copy(part, part + count, row.out + k);
    }
  }
}
void Avx2(const Span& s) {
  const Row row{s.out, s.n, s.u, s.v};
  Avx2(s, &row, 1);
}
WIMBLY_SIMD_AVX2_END
#else
void Avx2(const Span& s) { Sse2(s); }
void Avx2(const Span& s, const Row* rows, int rowCount) {
  for (int r = 0; r < rowCount; ++r) Sse2(Placed(s, rows[r]));
}
#endif

void Run(const Span& s, const Row* rows, int rowCount) {
  switch (simd::Current()) {
    case Level::Avx2:
      return Avx2(s, rows, rowCount);
    case Level::Sse2:
      for (int r = 0; r < rowCount; ++r) Sse2(Placed(s, rows[r]));
      return;
    default:
      for (int r = 0; r < rowCount; ++r) Scalar(Placed(s, rows[r]));
  }
}

void Run(const Span& s) {
  switch (simd::Current()) {
    case Level::Avx2:
      return Avx2(s);
    case Level::Sse2:
      return Sse2(s);
    default:
      return Scalar(s);
  }
}

void Run(const Copy& c) {
  if (simd::Current() == Level::Scalar) return Scalar(c);
  Sse2(c);
}

void Run(const Fill& f) {
  if (simd::Current() == Level::Scalar) return Scalar(f);
  Sse2(f);
}

}  // namespace engine::RasterSpans
