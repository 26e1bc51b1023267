// The painting loops: every vector form gives exactly the bytes of the plain per-pixel form,
// and the rounding helper is exact.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "paintkit/RowBlend.h"

using namespace paintkit;

namespace {

class LevelGuard {
 public:
  explicit LevelGuard(const char* level) { RowBlend::ForceLevel(level); }
  ~LevelGuard() { RowBlend::ForceLevel(nullptr); }
};

// A tile-sized scene: before-pixels, the current pixels and the stroke's coverage, kept
// consistent the way a stroke leaves them (current = lerp(before, source, coverage)).
struct Scene {
  static constexpr int kW = 64, kH = 8;
  alignas(16) uint8_t cov[kW * kH] = {};
  std::vector<uint8_t> before, dst, pattern;
  explicit Scene(std::mt19937& rng) : before(kW * kH * 4), dst(), pattern(kW * kH * 4) {
    for (auto& b : before) b = uint8_t(rng());
    for (int i = 0; i < kW * kH; ++i) before[i * 4 + 3] = 255;
    for (auto& p : pattern) p = uint8_t(rng());
    dst = before;
  }
};

std::vector<uint8_t> RandomMask(std::mt19937& rng, int n) {
  std::vector<uint8_t> m(size_t(n) + 32);
  // Runs of zeros, full values and ramps, like dab edges and cores.
  for (size_t i = 0; i < m.size(); ++i) {
    int kind = int(rng() % 4);
    m[i] = kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(rng());
  }
  return m;
}

bool Apply(Scene& s, const std::vector<uint8_t>& mask, const std::vector<uint8_t>& factor, const CoverStyle& st,
           bool reference, int rowOffset) {
  std::vector<CoverRow> rows;
  for (int y = 0; y < Scene::kH; ++y) {
    int x0 = (y * 16 + rowOffset) % 48;  // rows start and end at different blocks
    CoverRow r{};
    r.dst = s.dst.data() + (y * Scene::kW + x0) * 4;
    r.cov = s.cov + y * Scene::kW + x0;
    r.mask = mask.data() + y;
    r.factor = st.grain == GrainMode::None ? nullptr : factor.data() + y * 3;
    r.pattern = st.pattern ? s.pattern.data() + (y * Scene::kW + x0) * 4 : nullptr;
    r.base = st.fromBase ? s.before.data() + (y * Scene::kW + x0) * 4 : nullptr;
    r.n = 16;
    rows.push_back(r);
  }
  return reference ? RowBlend::CoverRowsReference(rows.data(), int(rows.size()), st)
                   : RowBlend::CoverRows(rows.data(), int(rows.size()), st);
}

}  // namespace

TEST(PaintkitBlend, Div255IsExactRounding) {
  for (uint32_t x = 0; x <= 65025; ++x) ASSERT_EQ(RowBlend::Div255(x), (2 * x + 255) / 510) << x;
}

TEST(PaintkitBlend, VectorCoverMatchesReferenceAtEveryLevel) {
  for (const char* level : {"avx2", "sse2", "scalar"}) {
    LevelGuard guard(level);
    for (GrainMode grain : {GrainMode::None, GrainMode::Edge, GrainMode::Multiply})
      for (bool pattern : {false, true})
        for (bool fromBase : {false, true})
          for (uint8_t alpha : {uint8_t(255), uint8_t(130)}) {
            std::mt19937 rng(uint32_t(int(grain) * 131 + pattern * 17 + fromBase * 7 + alpha));
            Scene vec(rng);
            Scene ref = vec;
            CoverStyle st;
            st.grain = grain;
            st.alpha = alpha;
            st.color = RowBlend::PackRgba(200, 30, 90);
            st.pattern = pattern;
            st.fromBase = fromBase;
            // Several dabs in a row over the same pixels, as a stroke lays them down.
            for (int dab = 0; dab < 12; ++dab) {
              auto mask = RandomMask(rng, 64 + 16);
              std::vector<uint8_t> factor(128);
              for (auto& f : factor) f = uint8_t(rng());
              bool a = Apply(vec, mask, factor, st, false, dab * 16);
              bool b = Apply(ref, mask, factor, st, true, dab * 16);
              ASSERT_EQ(a, b) << level;
              ASSERT_EQ(0, std::memcmp(vec.cov, ref.cov, sizeof vec.cov)) << level << " dab " << dab;
              ASSERT_EQ(vec.dst, ref.dst) << level << " grain " << int(grain) << " pattern " << pattern
                                          << " base " << fromBase << " alpha " << int(alpha) << " dab " << dab;
            }
          }
  }
}

TEST(PaintkitBlend, FullCoverageGivesTheSourceExactly) {
  Scene s = [] {
    std::mt19937 rng(5);
    return Scene(rng);
  }();
  std::vector<uint8_t> mask(96, 255), factor(128, 0);
  CoverStyle st;
  st.color = RowBlend::PackRgba(12, 34, 56);
  for (bool fromBase : {false, true}) {
    st.fromBase = fromBase;
    Scene t = s;
    Apply(t, mask, factor, st, false, 0);
    for (int i = 0; i < Scene::kW * Scene::kH; ++i) {
      if (!t.cov[i]) continue;
      ASSERT_EQ(t.dst[i * 4 + 0], 12);
      ASSERT_EQ(t.dst[i * 4 + 1], 34);
      ASSERT_EQ(t.dst[i * 4 + 2], 56);
      ASSERT_EQ(t.dst[i * 4 + 3], 255);
    }
  }
}

TEST(PaintkitBlend, OverMatchesReferenceAtEveryLevel) {
  for (const char* level : {"avx2", "sse2", "scalar"}) {
    LevelGuard guard(level);
    std::mt19937 rng(11);
    for (int n : {1, 3, 4, 7, 16, 61}) {
      std::vector<uint8_t> dst(size_t(n) * 4), src(size_t(n) * 4);
      for (auto& v : dst) v = uint8_t(rng());
      for (int i = 0; i < n; ++i) dst[size_t(i) * 4 + 3] = 255;
      for (auto& v : src) v = uint8_t(rng());
      for (int i = 0; i < n; i += 3) src[size_t(i) * 4 + 3] = i % 2 ? 0 : 255;
      auto ref = dst;
      EXPECT_EQ(RowBlend::Over(dst.data(), src.data(), n), RowBlend::OverReference(ref.data(), src.data(), n));
      EXPECT_EQ(dst, ref) << level << " n " << n;
    }
  }
}
