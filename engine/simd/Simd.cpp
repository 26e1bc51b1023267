#include "engine/simd/Simd.h"

#include <algorithm>
#include <string_view>

namespace engine::simd {

namespace {

Level Detect() {
#if WIMBLY_SIMD_AVX2
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return Level::Avx2;
#endif
#if WIMBLY_SIMD_SSE2
  return Level::Sse2;
#else
  return Level::Scalar;
#endif
}

}  // namespace

Level Best() {
  static const Level best = Detect();
  return best;
}

// A kernel that runs before this is set up (another file's static start) reads Scalar: the
// same bits, only slower.
std::atomic<Level> detail::gCurrent{Best()};

void ForceLevel(const char* name) {
  const std::string_view n = name ? name : "";
  const Level want = n == "avx2" ? Level::Avx2 : n == "sse2" ? Level::Sse2 : n == "scalar" ? Level::Scalar : Best();
  detail::gCurrent.store(std::min(want, Best()), std::memory_order_relaxed);
}

const char* LevelName() {
  switch (Current()) {
    case Level::Avx2:
      return "avx2";
    case Level::Sse2:
      return "sse2";
    case Level::Scalar:
      break;
  }
  return "scalar";
}

}  // namespace engine::simd
