#include "engine/render/Premultiply.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::Raster {
namespace {

#if defined(__SSE2__)
// Two pixels widened to 16 bits a channel: c * a / 255 rounded down, exactly as Div255Floor (the
// sum stays under 2^16), with alpha itself kept.
inline __m128i PremultiplyPair(__m128i px, bool swapRB) {
  __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(px, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
  __m128i x = _mm_mullo_epi16(px, alpha);
  x = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
  const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  x = _mm_or_si128(_mm_andnot_si128(alphaLanes, x), _mm_and_si128(alphaLanes, px));
  if (swapRB) x = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, _MM_SHUFFLE(3, 0, 1, 2)), _MM_SHUFFLE(3, 0, 1, 2));
  return x;
}

// Bytes R, G, B, A of each pixel to B, G, R, A.
inline __m128i SwapRB(__m128i px) {
  const __m128i ga = _mm_set1_epi32(int(0xFF00FF00u)), low = _mm_set1_epi32(0xFF);
  return _mm_or_si128(_mm_and_si128(px, ga), _mm_or_si128(_mm_and_si128(_mm_srli_epi32(px, 16), low),
                                                          _mm_slli_epi32(_mm_and_si128(px, low), 16)));
}
#endif

}  // namespace

void PremultiplyRow(const uint8_t* rgba, uint32_t* out, size_t n, const Lanes& l) {
  size_t i = 0;
#if defined(__SSE2__)
  const bool rgbaOrder = l == Lanes{0, 8, 16, 24};
  const bool bgraOrder = l == Lanes{16, 8, 0, 24};
  if ((rgbaOrder || bgraOrder) && SDL_BYTEORDER == SDL_LIL_ENDIAN) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    const bool inPlace = static_cast<const void*>(rgba) == static_cast<const void*>(out);
    for (; i + 4 <= n; i += 4) {
      __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba + i * 4));
      __m128i alpha = _mm_and_si128(px, opaque);
      __m128i result;
      // Drawn art is mostly solid or clear: those groups need no arithmetic (solid ones at
      // most a swap of red and blue, and in place in RGBA order no store).
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, opaque)) == 0xFFFF) {
        if (rgbaOrder && inPlace) continue;
        result = rgbaOrder ? px : SwapRB(px);
      } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xFFFF)
        result = zero;
      else
        result = _mm_packus_epi16(PremultiplyPair(_mm_unpacklo_epi8(px, zero), bgraOrder),
                                  PremultiplyPair(_mm_unpackhi_epi8(px, zero), bgraOrder));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), result);
    }
  }
#endif
  for (; i < n; ++i) {
    uint8_t p[4];
    std::memcpy(p, rgba + i * 4, 4);
    out[i] = Premultiplied(p, l);
  }
}

}  // namespace engine::Raster
