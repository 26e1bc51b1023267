/*
 * Paints in two steps that meet in the coverage bytes. Raising shapes a dab's mask by grain and
 * alpha and keeps the larger of that and the stored coverage, so overlapping dabs do not add up.
 * Resolving compares coverage with the resolved bytes, blends the pixels that differ and records
 * the new value, so a second call without new coverage changes nothing. Compositing source rows
 * over a destination is separate and shares just the blend arithmetic. The public calls pick a
 * scalar, SSE2 or AVX2 form at run time, and a change to the rounding in one form must be made in
 * the others too.
 */
#include "paintkit/RowBlend.h"

#include <algorithm>
#include <cstring>

#include "engine/simd/Div255.h"
#include "engine/simd/Lanes.h"

namespace paintkit {
namespace {

using engine::simd::Div255Round;
using engine::simd::Level;

// ---- scalar: the reference ------------------------------------------------------------

inline uint8_t MulU8(uint8_t a, uint8_t b) { return uint8_t(Div255Round(uint32_t(a) * b)); }
// Shapes one mask value. None never touches factor, so factor may be null for that mode alone.
inline uint8_t Shape(GrainMode grain, uint8_t m, const uint8_t* factor, int i) {
  switch (grain) {
    case GrainMode::None:
      return m;
    case GrainMode::Edge: {
      // The bite grows as the mask fades: m = 200 with factor 128 gives p = 28 and a result of
      // 172, while m = 255 gives p = 0 and stays solid.
      uint8_t p = MulU8(uint8_t(255 - m), factor[i]);
      return m > p ? uint8_t(m - p) : 0;
    }
    case GrainMode::Multiply:
      return MulU8(m, factor[i]);
    case GrainMode::Wax: {
      // Doubling can reach 510, so p is an int rather than a byte. With m = 200 and factor 215, p
      // is 92 and m - p is 108.
      int p = 2 * MulU8(uint8_t(255 - m), factor[i]);
      // The cap bites only for factors above kWaxPit: 215 gives 255 - 75 = 180, which holds even m
      // = 255 down to 180, and 255 gives the lowest cap, 60.
      int cap = 255 - std::min(255, 3 * std::max(int(factor[i]) - kWaxPit, 0));
      // m - p can be negative, so the lower clamp is needed; the vector forms get the same zero
      // from saturating subtraction.
      return uint8_t(std::clamp(std::min(int(m) - p, cap), 0, 255));
    }
  }
  return m;
}
// Alpha that takes a pixel already blended at c0 to where one blend at c1 would have put it. Going
// from 100 to 200 gives 100 * 255 / 155, rounded to 165: a channel going from 0 toward 255 shows
// 100, and blending by 165 brings it to 200. Needs c1 > c0, which also keeps the divisor at 1 or
// more.
inline uint8_t RiseAlpha(uint8_t c0, uint8_t c1) {
  if (c0 == 0) return c1;
  // The float form the vector path uses: exact division, then round half up.
  float q = float(int(c1) - int(c0)) * 255.0f / float(255 - c0) + 0.5f;
  return uint8_t(int(q));
}
// d and from may be the same pixel, since each channel is read before it is written. The source's
// own alpha byte is ignored: strength comes from a alone.
inline void BlendPixel(uint8_t* d, const uint8_t* from, const uint8_t* s, uint8_t a) {
  uint32_t ia = 255u - a;
  for (int c = 0; c < 3; ++c) d[c] = uint8_t(Div255Round(from[c] * ia + s[c] * uint32_t(a)));
  // Alpha moves toward 255, so an opaque destination stays opaque at any a.
  d[3] = uint8_t(Div255Round(from[3] * ia + 255u * a));
}

// The row wraps for each y, but the column wraps only here at the start; callers then read
// straight on, which relies on the extra pixels stored along each pattern row. patternX and
// patternY + y must not be negative, because % would keep the sign and the cast would turn it into
// a huge offset.
const uint8_t* PatternRow(const ResolveRun& run, int y) {
  return run.pattern +
         4 * (size_t((run.patternY + y) % run.patternH) * run.patternRowLength + size_t(run.patternX % run.patternW));
}

bool RaiseScalar(const CoverageRun& run, GrainMode grain, uint8_t alpha) {
  // Without a factor row there is nothing for Shape to index, so any grain falls back to the plain
  // mask.
  if (!run.factor) grain = GrainMode::None;
  bool any = false;
  for (int k = 0; k < run.rows; ++k) {
    uint8_t* cov = run.cov + size_t(k) * run.covPitch;
    const uint8_t* mask = run.mask + size_t(k) * run.maskPitch;
    const uint8_t* factor = run.factor ? run.factor + size_t(k) * run.factorPitch : nullptr;
    for (int i = run.spans[k].x0; i < run.spans[k].x1; ++i) {
      uint8_t t = Shape(grain, mask[i], factor, i);
      // Scaling by 255 would give t back, so skipping it saves work without changing a byte.
      if (alpha != 255) t = MulU8(t, alpha);
      // Strictly greater: a dab that only equals the coverage changes nothing and does not count
      // as a rise.
      if (t > cov[i]) {
        cov[i] = t;
        any = true;
      }
    }
  }
  return any;
}

bool ResolveScalar(const ResolveRun& run, const PaintStyle& st) {
  uint8_t solid[4];
  // Copies the packed color in memory order, so its lowest byte becomes channel 0 on a
  // little-endian machine, matching PackRgba.
  std::memcpy(solid, &st.color, 4);
  bool any = false;
  for (int y = 0; y < run.rows; ++y) {
    uint8_t* dst = run.dst + size_t(y) * run.dstPitch;
    const uint8_t* cov = run.cov + size_t(y) * run.covPitch;
    uint8_t* resolved = run.resolved + size_t(y) * run.resolvedPitch;
    const uint8_t* pattern = st.pattern ? PatternRow(run, y) : nullptr;
    for (int x = 0; x < run.width; ++x) {
      uint8_t c1 = cov[x], c0 = resolved[x];
      if (c1 == c0) continue;
      // c0 was read above and still holds the old value that RiseAlpha needs below.
      resolved[x] = c1;
      any = true;
      const size_t at = size_t(x) * 4;
      const uint8_t* src = pattern ? pattern + at : solid;
      // From the base, the full coverage is applied to untouched pixels, so earlier results do not
      // matter. Otherwise the destination already holds c0 worth of paint and gets only the
      // remaining rise.
      if (st.fromBase)
        BlendPixel(dst + at, run.base + size_t(y) * run.basePitch + at, src, c1);
      else
        BlendPixel(dst + at, dst + at, src, RiseAlpha(c0, c1));
    }
  }
  return any;
}

// A source pixel with alpha 0 leaves its destination alone. The result tells whether any source
// pixel had alpha, not whether a destination byte changed.
bool OverScalar(uint8_t* dst, const uint8_t* src, int n) {
  bool any = false;
  for (int i = 0; i < n; ++i) {
    uint8_t a = src[i * 4 + 3];
    if (a == 0) continue;
    any = true;
    const size_t at = size_t(i) * 4;
    BlendPixel(dst + at, dst + at, src + at, a);
  }
  return any;
}

#if WIMBLY_SIMD_SSE2

using engine::simd::AllEqual;

// ---- SSE2 -----------------------------------------------------------------------------

inline __m128i MulU8x(__m128i a, __m128i b) {  // u8 lanes: round(a * b / 255)
  const __m128i z = _mm_setzero_si128();
  // Bytes are widened to 16 bits first; the largest product, 255 * 255 = 65025, still fits an
  // unsigned lane, so the low half of the multiply is the whole product.
  __m128i lo = Div255Round(_mm_mullo_epi16(_mm_unpacklo_epi8(a, z), _mm_unpacklo_epi8(b, z)));
  __m128i hi = Div255Round(_mm_mullo_epi16(_mm_unpackhi_epi8(a, z), _mm_unpackhi_epi8(b, z)));
  return _mm_packus_epi16(lo, hi);
}
// 255 - 3 * max(D - kWaxPit, 0), saturated, per u8 lane.
inline __m128i WaxCap(__m128i d) {
  __m128i e = _mm_subs_epu8(d, _mm_set1_epi8(char(kWaxPit)));
  // The xor with all ones is 255 - v per byte. For d = 230, e is 40, three times that is 120, and
  // the cap is 135.
  return _mm_xor_si128(_mm_adds_epu8(e, _mm_adds_epu8(e, e)), _mm_set1_epi8(char(-1)));
}
// Keeps the same order of float steps as RiseAlpha: multiply, divide, then add a half for the
// caller to truncate. Another order, or an approximate reciprocal, could round some lanes
// differently.
inline __m128 RiseQuarter(__m128i d32, __m128i den32) {
  __m128 q = _mm_div_ps(_mm_mul_ps(_mm_cvtepi32_ps(d32), _mm_set1_ps(255.0f)), _mm_cvtepi32_ps(den32));
  return _mm_add_ps(q, _mm_set1_ps(0.5f));
}
// round(d * 255 / (255 - c0)) per u8 lane; d <= 255 - c0 always.
inline __m128i RiseAlphax(__m128i d, __m128i c0) {
  const __m128i z = _mm_setzero_si128();
  // A lane already at c0 = 255 has d = 0. Raising its divisor from 0 to 1 makes it 0 / 1, which
  // ends as alpha 0 and leaves the pixel as it is.
  __m128i den = _mm_max_epu8(_mm_sub_epi8(_mm_set1_epi8(char(-1)), c0), _mm_set1_epi8(1));
  __m128i dl = _mm_unpacklo_epi8(d, z), dh = _mm_unpackhi_epi8(d, z);
  __m128i nl = _mm_unpacklo_epi8(den, z), nh = _mm_unpackhi_epi8(den, z);
  __m128i q0 = _mm_cvttps_epi32(RiseQuarter(_mm_unpacklo_epi16(dl, z), _mm_unpacklo_epi16(nl, z)));
  __m128i q1 = _mm_cvttps_epi32(RiseQuarter(_mm_unpackhi_epi16(dl, z), _mm_unpackhi_epi16(nl, z)));
  __m128i q2 = _mm_cvttps_epi32(RiseQuarter(_mm_unpacklo_epi16(dh, z), _mm_unpacklo_epi16(nh, z)));
  __m128i q3 = _mm_cvttps_epi32(RiseQuarter(_mm_unpackhi_epi16(dh, z), _mm_unpackhi_epi16(nh, z)));
  // The values are at most 255, so neither pack saturates, and q0 to q3 go back in the order they
  // were unpacked.
  return _mm_packus_epi16(_mm_packs_epi32(q0, q1), _mm_packs_epi32(q2, q3));
}

// Four pixels from px toward src by aq (each alpha byte repeated over its pixel's channels).
inline __m128i Blend4(__m128i px, __m128i src, __m128i aq) {
  const __m128i z = _mm_setzero_si128();
  const __m128i k255 = _mm_set1_epi16(255);
  __m128i al = _mm_unpacklo_epi8(aq, z), ah = _mm_unpackhi_epi8(aq, z);
  // The two weights add up to 255, so each sum is at most 65025 and cannot overflow its unsigned
  // 16-bit lane.
  __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(px, z), _mm_sub_epi16(k255, al)),
                             _mm_mullo_epi16(_mm_unpacklo_epi8(src, z), al));
  __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(px, z), _mm_sub_epi16(k255, ah)),
                             _mm_mullo_epi16(_mm_unpackhi_epi8(src, z), ah));
  return _mm_packus_epi16(Div255Round(lo), Div255Round(hi));
}

// The grain is a template argument, so its branch is settled at compile time and not per block.
// Each step reads and writes 16 whole columns, which is why span ends must be multiples of 16.
// Grains other than None need a factor row; RaiseCoverage sees to that.
template <GrainMode G>
bool RaiseSse2(const CoverageRun& run, uint8_t alpha) {
  const __m128i ones = _mm_set1_epi8(char(-1));
  const __m128i alphaV = _mm_set1_epi8(char(alpha));
  const bool scaled = alpha != 255;
  __m128i rose = _mm_setzero_si128();
  for (int k = 0; k < run.rows; ++k) {
    uint8_t* cov = run.cov + size_t(k) * run.covPitch;
    const uint8_t* mask = run.mask + size_t(k) * run.maskPitch;
    const uint8_t* factor = G == GrainMode::None ? nullptr : run.factor + size_t(k) * run.factorPitch;
    for (int i = run.spans[k].x0; i < run.spans[k].x1; i += 16) {
      __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i));
      if constexpr (G == GrainMode::Edge) {
        __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(factor + i));
        t = _mm_subs_epu8(t, MulU8x(_mm_xor_si128(t, ones), f));
      } else if constexpr (G == GrainMode::Multiply) {
        t = MulU8x(t, _mm_loadu_si128(reinterpret_cast<const __m128i*>(factor + i)));
      } else if constexpr (G == GrainMode::Wax) {
        __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(factor + i));
        __m128i p = MulU8x(_mm_xor_si128(t, ones), f);
        // p + p stops at 255 here where the scalar form goes up to 510; both leave 0 after the
        // subtraction, since t is at most 255.
        t = _mm_min_epu8(_mm_subs_epu8(t, _mm_adds_epu8(p, p)), WaxCap(f));
      }
      if (scaled) t = MulU8x(t, alphaV);
      __m128i* cp = reinterpret_cast<__m128i*>(cov + i);
      __m128i c0 = _mm_load_si128(cp);
      __m128i c1 = _mm_max_epu8(c0, t);
      // Gathers every changed bit of the run, so one test after the loops replaces a branch per
      // block.
      rose = _mm_or_si128(rose, _mm_xor_si128(c0, c1));
      _mm_store_si128(cp, c1);
    }
  }
  return !AllEqual(rose, _mm_setzero_si128());
}

// One instance for each pairing of source and starting pixels. As in the raise, whole blocks of 16
// are written, so width must be a multiple of 16.
template <bool Pattern, bool FromBase>
bool ResolveSse2(const ResolveRun& run, const PaintStyle& st) {
  const __m128i z = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi8(char(-1));
  const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
  // The alpha byte is forced to 255 so that Blend4, which treats the four channels alike, moves
  // alpha toward opaque as BlendPixel does.
  const __m128i solid = _mm_set1_epi32(int(st.color | 0xFF000000u));
  bool any = false;
  for (int y = 0; y < run.rows; ++y) {
    uint8_t* dst = run.dst + size_t(y) * run.dstPitch;
    const uint8_t* base = FromBase ? run.base + size_t(y) * run.basePitch : nullptr;
    const uint8_t* cov = run.cov + size_t(y) * run.covPitch;
    uint8_t* resolved = run.resolved + size_t(y) * run.resolvedPitch;
    const uint8_t* pattern = Pattern ? PatternRow(run, y) : nullptr;
    for (int x = 0; x < run.width; x += 16) {
      __m128i c1 = _mm_load_si128(reinterpret_cast<const __m128i*>(cov + x));
      __m128i* rp = reinterpret_cast<__m128i*>(resolved + x);
      __m128i c0 = _mm_load_si128(rp);
      // Skips only when all 16 pixels match. Unchanged pixels in a mixed block are blended again
      // harmlessly: without a base their rise is 0, and from the base they come out at the same
      // mix as before.
      if (AllEqual(c1, c0)) continue;
      _mm_store_si128(rp, c1);
      any = true;
      const size_t at = size_t(x) * 4;
      __m128i* d = reinterpret_cast<__m128i*>(dst + at);
      // At coverage 255 the mix is exactly the source. This needs the base form: without one, a
      // pixel that was already at 255 has no rise and must keep whatever was painted over it
      // since.
      if (!Pattern && FromBase && AllEqual(c1, full)) {
        for (int q = 0; q < 4; ++q) _mm_storeu_si128(d + q, solid);  // the solid inside of a line
        continue;
      }
      __m128i a = c1;
      if constexpr (!FromBase) {
        __m128i rise = _mm_sub_epi8(c1, c0);
        // With nothing resolved yet the divisor would be 255, so the rise is already the alpha and
        // the divisions can be skipped.
        a = AllEqual(c0, z) ? rise : RiseAlphax(rise, c0);
      }
      // Doubling the bytes, then the 16-bit pairs, repeats each alpha four times: a0 a1 becomes a0
      // a0 a1 a1, then four of a0 and four of a1.
      __m128i a2l = _mm_unpacklo_epi8(a, a), a2h = _mm_unpackhi_epi8(a, a);
      __m128i aq[4] = {_mm_unpacklo_epi16(a2l, a2l), _mm_unpackhi_epi16(a2l, a2l), _mm_unpacklo_epi16(a2h, a2h),
                       _mm_unpackhi_epi16(a2h, a2h)};
      // Without a base the destination is both input and output; each group of four pixels is
      // loaded before it is stored.
      const __m128i* from = FromBase ? reinterpret_cast<const __m128i*>(base + at) : d;
      for (int q = 0; q < 4; ++q) {
        __m128i s = solid;
        // The pattern's alpha is overridden with 255, so it has no effect on the blend here; only
        // the coverage sets the strength.
        if constexpr (Pattern)
          s = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern + at) + q), opaque);
        _mm_storeu_si128(d + q, Blend4(_mm_loadu_si128(from + q), s, aq[q]));
      }
    }
  }
  return any;
}

bool OverSse2(uint8_t* dst, const uint8_t* src, int n) {
  bool any = false;
  int i = 0;
  const __m128i z = _mm_setzero_si128();
  const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
  for (; i + 4 <= n; i += 4) {
    const size_t at = size_t(i) * 4;
    __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + at));
    // Each pixel's alpha byte spread over its four channels.
    __m128i a = _mm_srli_epi32(s, 24);
    // An alpha of 0x80 grows from 0x00000080 to 0x00008080 and then to 0x80808080.
    a = _mm_or_si128(a, _mm_slli_epi32(a, 8));
    a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
    if (AllEqual(a, z)) continue;
    any = true;
    __m128i* p = reinterpret_cast<__m128i*>(dst + at);
    // Must come after the alpha has been copied into a, because it overwrites that byte in s.
    s = _mm_or_si128(s, opaque);
    if (AllEqual(a, _mm_set1_epi8(char(-1)))) {
      _mm_storeu_si128(p, s);
      continue;
    }
    _mm_storeu_si128(p, Blend4(_mm_loadu_si128(p), s, a));
  }
  // Finishes the last zero to three pixels. The call stands left of the || on purpose: the other
  // way round, it would be skipped whenever an earlier block had already set any.
  return OverScalar(dst + size_t(i) * 4, src + size_t(i) * 4, n - i) || any;
}

#if WIMBLY_SIMD_AVX2

// ---- AVX2: resolving the one stroke painting from its before-pixels ------------------

WIMBLY_SIMD_AVX2_BEGIN

// Eight pixels (two 128-bit lanes of four) from px toward src by a, laid out like px.
inline __m256i Blend8(__m256i px, __m256i src, __m256i a) {
  const __m256i z = _mm256_setzero_si256();
  const __m256i k255 = _mm256_set1_epi16(255);
  // These unpacks and the final pack both work within each 128-bit lane, so the pixels return to
  // their places without a permute.
  __m256i al = _mm256_unpacklo_epi8(a, z), ah = _mm256_unpackhi_epi8(a, z);
  __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(px, z), _mm256_sub_epi16(k255, al)),
                                _mm256_mullo_epi16(_mm256_unpacklo_epi8(src, z), al));
  __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(px, z), _mm256_sub_epi16(k255, ah)),
                                _mm256_mullo_epi16(_mm256_unpackhi_epi8(src, z), ah));
  return _mm256_packus_epi16(Div255Round(lo), Div255Round(hi));
}

inline __m128i MulU8v(__m128i a, __m128i b) {  // u8 lanes: round(a * b / 255)
  // Sixteen bytes widen in order into one register; packing its two halves as 128-bit values keeps
  // that order, where a 256-bit pack would interleave the lanes.
  __m256i p = Div255Round(_mm256_mullo_epi16(_mm256_cvtepu8_epi16(a), _mm256_cvtepu8_epi16(b)));
  return _mm_packus_epi16(_mm256_castsi256_si128(p), _mm256_extracti128_si256(p, 1));
}

// Works on the same 16-column blocks as RaiseSse2, with the same needs for spans, factor and
// alignment; only the multiply is wider. A change to the grain steps belongs in both.
template <GrainMode G>
bool RaiseAvx2(const CoverageRun& run, uint8_t alpha) {
  const __m128i ones = _mm_set1_epi8(char(-1));
  const __m128i alphaV = _mm_set1_epi8(char(alpha));
  const bool scaled = alpha != 255;
  __m128i rose = _mm_setzero_si128();
  for (int k = 0; k < run.rows; ++k) {
    uint8_t* cov = run.cov + size_t(k) * run.covPitch;
    const uint8_t* mask = run.mask + size_t(k) * run.maskPitch;
    const uint8_t* factor = G == GrainMode::None ? nullptr : run.factor + size_t(k) * run.factorPitch;
    for (int i = run.spans[k].x0; i < run.spans[k].x1; i += 16) {
      __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i));
      if constexpr (G == GrainMode::Edge) {
        __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(factor + i));
        t = _mm_subs_epu8(t, MulU8v(_mm_xor_si128(t, ones), f));
      } else if constexpr (G == GrainMode::Multiply) {
        t = MulU8v(t, _mm_loadu_si128(reinterpret_cast<const __m128i*>(factor + i)));
      } else if constexpr (G == GrainMode::Wax) {
        __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(factor + i));
        __m128i p = MulU8v(_mm_xor_si128(t, ones), f);
        t = _mm_min_epu8(_mm_subs_epu8(t, _mm_adds_epu8(p, p)), WaxCap(f));
      }
      if (scaled) t = MulU8v(t, alphaV);
      __m128i* cp = reinterpret_cast<__m128i*>(cov + i);
      __m128i c0 = _mm_load_si128(cp);
      __m128i c1 = _mm_max_epu8(c0, t);
      rose = _mm_or_si128(rose, _mm_xor_si128(c0, c1));
      _mm_store_si128(cp, c1);
    }
  }
  return !_mm_testz_si128(rose, rose);
}

// Handles only styles that paint from the base, so coverage is the alpha itself and no division is
// needed. run.base must be set.
template <bool Pattern>
bool ResolveAvx2(const ResolveRun& run, const PaintStyle& st) {
  const __m128i full = _mm_set1_epi8(char(-1));
  const __m256i opaque = _mm256_set1_epi32(int(0xFF000000u));
  const __m256i solid = _mm256_set1_epi32(int(st.color | 0xFF000000u));
  // Spreads 16 alphas over their pixels' channels: pixels 0-7, then 8-15.
  const __m256i spreadLo =
      _mm256_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7);
  // The byte shuffle picks within its own 128-bit lane, so c1 is copied into both lanes below and
  // these indices, raised by 8, reach pixels 8 to 15.
  const __m256i spreadHi = _mm256_add_epi8(spreadLo, _mm256_set1_epi8(8));
  bool any = false;
  for (int y = 0; y < run.rows; ++y) {
    uint8_t* dst = run.dst + size_t(y) * run.dstPitch;
    const uint8_t* base = run.base + size_t(y) * run.basePitch;
    const uint8_t* cov = run.cov + size_t(y) * run.covPitch;
    uint8_t* resolved = run.resolved + size_t(y) * run.resolvedPitch;
    const uint8_t* pattern = Pattern ? PatternRow(run, y) : nullptr;
    for (int x = 0; x < run.width; x += 16) {
      __m128i c1 = _mm_load_si128(reinterpret_cast<const __m128i*>(cov + x));
      __m128i* rp = reinterpret_cast<__m128i*>(resolved + x);
      if (AllEqual(c1, _mm_load_si128(rp))) continue;
      _mm_store_si128(rp, c1);
      any = true;
      const size_t at = size_t(x) * 4;
      __m256i* d = reinterpret_cast<__m256i*>(dst + at);
      if (!Pattern && AllEqual(c1, full)) {
        _mm256_storeu_si256(d, solid);
        _mm256_storeu_si256(d + 1, solid);
        continue;
      }
      __m256i cc = _mm256_broadcastsi128_si256(c1);
      __m256i a0 = _mm256_shuffle_epi8(cc, spreadLo), a1 = _mm256_shuffle_epi8(cc, spreadHi);
      const __m256i* from = reinterpret_cast<const __m256i*>(base + at);
      __m256i s0 = solid, s1 = solid;
      if constexpr (Pattern) {
        const __m256i* p = reinterpret_cast<const __m256i*>(pattern + at);
        s0 = _mm256_or_si256(_mm256_loadu_si256(p), opaque);
        s1 = _mm256_or_si256(_mm256_loadu_si256(p + 1), opaque);
      }
      _mm256_storeu_si256(d, Blend8(_mm256_loadu_si256(from), s0, a0));
      _mm256_storeu_si256(d + 1, Blend8(_mm256_loadu_si256(from + 1), s1, a1));
    }
  }
  return any;
}

WIMBLY_SIMD_AVX2_END
#endif  // WIMBLY_SIMD_AVX2
#endif  // WIMBLY_SIMD_SSE2

}  // namespace

bool RowBlend::RaiseCoverage(const CoverageRun& run, GrainMode grain, uint8_t alpha) {
  if (run.rows <= 0) return false;
  // Must happen before the choice of form: the vector templates read the factor row without
  // checking it for null.
  if (!run.factor) grain = GrainMode::None;
#if WIMBLY_SIMD_SSE2
  const Level level = engine::simd::Current();
#if WIMBLY_SIMD_AVX2
  if (level >= Level::Avx2) {
    switch (grain) {
      case GrainMode::None:
        return RaiseAvx2<GrainMode::None>(run, alpha);
      case GrainMode::Edge:
        return RaiseAvx2<GrainMode::Edge>(run, alpha);
      case GrainMode::Multiply:
        return RaiseAvx2<GrainMode::Multiply>(run, alpha);
      case GrainMode::Wax:
        return RaiseAvx2<GrainMode::Wax>(run, alpha);
    }
  }
#endif
  if (level >= Level::Sse2) {
    switch (grain) {
      case GrainMode::None:
        return RaiseSse2<GrainMode::None>(run, alpha);
      case GrainMode::Edge:
        return RaiseSse2<GrainMode::Edge>(run, alpha);
      case GrainMode::Multiply:
        return RaiseSse2<GrainMode::Multiply>(run, alpha);
      case GrainMode::Wax:
        return RaiseSse2<GrainMode::Wax>(run, alpha);
    }
  }
#endif
  return RaiseScalar(run, grain, alpha);
}

bool RowBlend::Resolve(const ResolveRun& run, const PaintStyle& style) {
  if (run.rows <= 0 || run.width <= 0) return false;
#if WIMBLY_SIMD_SSE2
  const Level level = engine::simd::Current();
#if WIMBLY_SIMD_AVX2
  // Styles without a base go on to the SSE2 form even at this level, since they need the rise
  // division.
  if (level >= Level::Avx2 && style.fromBase)
    return style.pattern ? ResolveAvx2<true>(run, style) : ResolveAvx2<false>(run, style);
#endif
  if (level >= Level::Sse2) {
    if (style.pattern)
      return style.fromBase ? ResolveSse2<true, true>(run, style) : ResolveSse2<true, false>(run, style);
    return style.fromBase ? ResolveSse2<false, true>(run, style) : ResolveSse2<false, false>(run, style);
  }
#endif
  return ResolveScalar(run, style);
}

// Skips the level check, so the scalar result can be compared with the vector one on any machine.
// Needs no guard for empty runs: the row loop simply does not start.
bool RowBlend::RaiseCoverageReference(const CoverageRun& run, GrainMode grain, uint8_t alpha) {
  return RaiseScalar(run, grain, alpha);
}

bool RowBlend::ResolveReference(const ResolveRun& run, const PaintStyle& style) { return ResolveScalar(run, style); }

// There is no wider form, so AVX2 machines also take the SSE2 path. With n of zero or less nothing
// is read and the result is false.
bool RowBlend::Over(uint8_t* dst, const uint8_t* src, int n) {
#if WIMBLY_SIMD_SSE2
  if (engine::simd::Current() >= Level::Sse2) return OverSse2(dst, src, n);
#endif
  return OverScalar(dst, src, n);
}

bool RowBlend::OverReference(uint8_t* dst, const uint8_t* src, int n) { return OverScalar(dst, src, n); }

}  // namespace paintkit
