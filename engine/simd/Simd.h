#pragma once
// Which vector instructions the span kernels of the rasteriser and the painting kit use:
// SSE2 (every x86-64), AVX2 where the processor has it, plain C++ elsewhere. Every level
// gives the same bits, so the level is one choice for the whole run, looked up once at start;
// tests and benchmarks may force a lower one.
#include <atomic>

#if defined(__SSE2__)
#define WIMBLY_SIMD_SSE2 1
#if defined(__GNUC__) && defined(__x86_64__)
#define WIMBLY_SIMD_AVX2 1
#endif
#endif

namespace engine::simd {

enum class Level : int { Scalar = 0, Sse2 = 1, Avx2 = 2 };

// The best level this build and this processor run.
Level Best();

namespace detail {
extern std::atomic<Level> gCurrent;
}
// The level the kernels use now: Best() unless forced lower. Read once a span, so inline.
inline Level Current() { return detail::gCurrent.load(std::memory_order_relaxed); }

// Forces "avx2", "sse2" or "scalar", never above Best(); null or an unknown name gives
// Best() back.
void ForceLevel(const char* name);

// "avx2", "sse2" or "scalar": Current()'s name.
const char* LevelName();

}  // namespace engine::simd
