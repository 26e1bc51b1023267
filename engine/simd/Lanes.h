#pragma once
// Vector pieces the span kernels of the rasteriser and the painting kit share: the intrinsics
// of the levels this build has, a section compiled for AVX2, Div255Round in 16-bit lanes and
// a whole-register compare. Include only from kernel sources.
#include "engine/simd/Simd.h"

#if WIMBLY_SIMD_SSE2
#include <emmintrin.h>
#endif
#if WIMBLY_SIMD_AVX2
#include <immintrin.h>
#endif

// What stands between these is compiled for AVX2, lambdas included; call it only where
// Best() is Level::Avx2.
#if defined(__clang__)
#define WIMBLY_SIMD_AVX2_BEGIN _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define WIMBLY_SIMD_AVX2_END _Pragma("clang attribute pop")
#else
#define WIMBLY_SIMD_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define WIMBLY_SIMD_AVX2_END _Pragma("GCC pop_options")
#endif

namespace engine::simd {

#if WIMBLY_SIMD_SSE2
// Whether a and b hold the same 16 bytes.
inline bool AllEqual(__m128i a, __m128i b) { return _mm_movemask_epi8(_mm_cmpeq_epi8(a, b)) == 0xFFFF; }

// Div255Round in each unsigned 16-bit lane (0..65025).
inline __m128i Div255Round(__m128i x) {
  return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}
#endif

#if WIMBLY_SIMD_AVX2
WIMBLY_SIMD_AVX2_BEGIN
inline __m256i Div255Round(__m256i x) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}
WIMBLY_SIMD_AVX2_END
#endif

}  // namespace engine::simd
