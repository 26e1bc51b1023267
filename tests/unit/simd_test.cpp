// The vector level both the rasteriser and the painting kit run at, and the two Div255
// roundings: a table at the edges and where they part, every input against integer
// division, and the 16-bit lane forms against the scalar ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/simd/Div255.h"
#include "engine/simd/Lanes.h"

using namespace engine::simd;

namespace {

constexpr uint32_t kMax = 255 * 255;

TEST(Div255, RoundAndFloorAtTheEdgesAndWhereTheyPart) {
  struct Case {
    uint32_t x, round, floor;
  };
  const Case cases[] = {
      {0, 0, 0},         {127, 0, 0},       {128, 1, 0},       {254, 1, 0},      {255, 1, 1},
      {382, 1, 1},       {383, 2, 1},       {509, 2, 1},       {510, 2, 2},      {32640, 128, 128},
      {32767, 128, 128}, {32768, 129, 128}, {65024, 255, 254}, {kMax, 255, 255},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Div255Round(c.x), c.round) << c.x;
    EXPECT_EQ(Div255Floor(c.x), c.floor) << c.x;
  }
  static_assert(Div255Round(128) == 1 && Div255Floor(128) == 0, "usable in constant expressions");
}

TEST(Div255, EveryInputMatchesIntegerDivision) {
  for (uint32_t x = 0; x <= kMax; ++x) {
    ASSERT_EQ(Div255Round(x), (2 * x + 255) / 510) << x;
    ASSERT_EQ(Div255Floor(x), x / 255) << x;
  }
}

#if WIMBLY_SIMD_SSE2
// Div255Round over every input, 8 lanes at a time: the first input it gets wrong, or -1.
int64_t FirstWrongSse2() {
  for (uint32_t from = 0; from <= kMax; from += 8) {
    alignas(16) uint16_t in[8], out[8];
    for (uint32_t i = 0; i < 8; ++i) in[i] = uint16_t(std::min(from + i, kMax));
    _mm_store_si128(reinterpret_cast<__m128i*>(out), Div255Round(_mm_load_si128(reinterpret_cast<const __m128i*>(in))));
    for (int i = 0; i < 8; ++i)
      if (out[i] != Div255Round(uint32_t(in[i]))) return in[i];
  }
  return -1;
}
#endif

#if WIMBLY_SIMD_AVX2
WIMBLY_SIMD_AVX2_BEGIN
int64_t FirstWrongAvx2() {  // as FirstWrongSse2, 16 lanes at a time
  for (uint32_t from = 0; from <= kMax; from += 16) {
    alignas(32) uint16_t in[16], out[16];
    for (uint32_t i = 0; i < 16; ++i) in[i] = uint16_t(std::min(from + i, kMax));
    _mm256_store_si256(reinterpret_cast<__m256i*>(out),
                       Div255Round(_mm256_load_si256(reinterpret_cast<const __m256i*>(in))));
    for (int i = 0; i < 16; ++i)
      if (out[i] != Div255Round(uint32_t(in[i]))) return in[i];
  }
  return -1;
}
WIMBLY_SIMD_AVX2_END
#endif

TEST(Div255, LaneFormsMatchTheScalar) {
#if WIMBLY_SIMD_SSE2
  EXPECT_EQ(FirstWrongSse2(), -1);
#endif
#if WIMBLY_SIMD_AVX2
  if (Best() >= Level::Avx2) {
    EXPECT_EQ(FirstWrongAvx2(), -1);
  }
#endif
}

TEST(SimdLevel, ForcedOnlyLowerAndBackToTheBest) {
  auto name = [](Level l) { return l == Level::Avx2 ? "avx2" : l == Level::Sse2 ? "sse2" : "scalar"; };
  struct Case {
    const char* asked;
    Level want;
  };
  const Case cases[] = {
      {"scalar", Level::Scalar},
      {"sse2", std::min(Level::Sse2, Best())},
      {"avx2", std::min(Level::Avx2, Best())},
      {"no such level", Best()},
      {"scalar", Level::Scalar},
      {nullptr, Best()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked ? c.asked : "null");
    ForceLevel(c.asked);
    EXPECT_EQ(Current(), c.want);
    EXPECT_EQ(std::string(LevelName()), name(c.want));
  }
  ForceLevel(nullptr);
}

}  // namespace
