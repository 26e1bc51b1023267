// The painting loops: every vector form gives exactly the bytes of the plain per-pixel form.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/simd/Simd.h"
#include "paintkit/RowBlend.h"

using namespace paintkit;

namespace {

// Puts the same random input through the fast and the reference painting loops and compares their
// bytes and return values. Raise lays a dab's mask into the scene's coverage, and Settle then
// brings the pixels up to that coverage and records it as resolved. A scene keeps coverage,
// resolved coverage and pixels between dabs, so errors would carry into later comparisons. The
// last two tests check full coverage against known colors, and the separate Over loop at several
// lengths.
class LevelGuard {
 public:
  explicit LevelGuard(const char* level) { engine::simd::ForceLevel(level); }
  // Runs even when a failed ASSERT returns from the test early, so a forced level does not outlive
  // its scope.
  ~LevelGuard() { engine::simd::ForceLevel(nullptr); }
};

// One tile's worth of rows: the pixels before the stroke, the current ones, the stroke's
// coverage and the coverage already resolved into the pixels.
struct Scene {
  static constexpr int kW = 64, kH = 8;
  alignas(16) uint8_t cov[kW * kH] = {};
  alignas(16) uint8_t resolved[kW * kH] = {};
  std::vector<uint8_t> before, dst, pattern;
  explicit Scene(std::mt19937& rng) : before(kW * kH * 4), pattern(size_t(80) * 5 * 4) {
    for (auto& b : before) b = uint8_t(rng());
    // Canvas pixels are opaque, so the random alpha is overwritten; the pattern keeps its random
    // alpha.
    for (int i = 0; i < kW * kH; ++i) before[size_t(i) * 4 + 3] = 255;
    for (auto& p : pattern) p = uint8_t(rng());
    // Nothing is covered or resolved yet, so the current pixels must equal those before the
    // stroke.
    dst = before;
  }
};

struct Dab {
  std::vector<uint8_t> mask, factor;
  std::vector<BlockSpan> spans;
};

Dab RandomDab(std::mt19937& rng) {
  Dab d;
  d.mask.resize(Scene::kW * Scene::kH);
  // Runs of zeros, full values and ramps, like dab edges and cores.
  for (auto& m : d.mask) {
    int kind = int(rng() % 4);
    m = kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(rng());
  }
  d.factor.resize(d.mask.size());
  for (auto& f : d.factor) f = uint8_t(rng());
  for (int y = 0; y < Scene::kH; ++y) {
    // Ends are multiples of 16 from 0 to 64, put in order below: 48 and 16 become {16, 48}, and
    // equal draws give an empty span.
    int a = int(rng() % 5) * 16, b = int(rng() % 5) * 16;
    d.spans.push_back({std::min(a, b), std::max(a, b)});
  }
  return d;
}

bool Raise(Scene& s, const Dab& d, GrainMode grain, uint8_t alpha, bool reference) {
  // The run points into the scene, so coverage is raised in place. Without grain there is no
  // factor row to read, hence the null.
  CoverageRun run{s.cov,          d.mask.data(), grain == GrainMode::None ? nullptr : d.factor.data(),
                  Scene::kW,      Scene::kW,     Scene::kW,
                  d.spans.data(), Scene::kH};
  return reference ? RowBlend::RaiseCoverageReference(run, grain, alpha) : RowBlend::RaiseCoverage(run, grain, alpha);
}

bool Settle(Scene& s, const PaintStyle& st, bool reference) {
  ResolveRun run{};
  run.dst = s.dst.data();
  run.base = s.before.data();
  run.cov = s.cov;
  run.resolved = s.resolved;
  // Pixel pitches count bytes, 64 * 4 = 256 a row, while coverage takes one byte a pixel.
  run.dstPitch = run.basePitch = Scene::kW * 4;
  run.covPitch = run.resolvedPitch = Scene::kW;
  run.width = Scene::kW;
  run.rows = Scene::kH;
  // A 16 x 5 pattern laid out 80 wide: rows wrap, columns read on.
  run.pattern = s.pattern.data();
  run.patternRowLength = 80;
  run.patternW = 16;
  run.patternH = 5;
  // From column 7, 64 pixels end at column 70, inside the 80 stored. From row 3, eight rows read
  // 3, 4, 0, 1, 2, 3, 4, 0.
  run.patternX = 7;
  run.patternY = 3;
  return reference ? RowBlend::ResolveReference(run, st) : RowBlend::Resolve(run, st);
}

}  // namespace

TEST(PaintkitBlend, VectorFormsMatchTheReferenceAtEveryLevel) {
  for (const char* level : {"avx2", "sse2", "scalar"}) {
    LevelGuard guard(level);
    for (GrainMode grain : {GrainMode::None, GrainMode::Edge, GrainMode::Multiply, GrainMode::Wax})
      for (bool pattern : {false, true})
        for (bool fromBase : {false, true})
          for (uint8_t alpha : {uint8_t(255), uint8_t(130)}) {
            // The level is left out of the seed, so every level gets the same input for a given
            // case.
            std::mt19937 rng(uint32_t(int(grain) * 131 + pattern * 17 + fromBase * 7 + alpha));
            Scene vec(rng);
            Scene ref = vec;
            PaintStyle st;
            st.color = RowBlend::PackRgba(200, 30, 90);
            st.pattern = pattern;
            st.fromBase = fromBase;
            // Dabs pile up coverage; now and then the pixels catch up, as frames go by.
            for (int dab = 0; dab < 16; ++dab) {
              Dab d = RandomDab(rng);
              ASSERT_EQ(Raise(vec, d, grain, alpha, false), Raise(ref, d, grain, alpha, true));
              ASSERT_EQ(0, std::memcmp(vec.cov, ref.cov, sizeof vec.cov)) << level << " dab " << dab;
              // Settles after about one dab in three, and after dab 15 whatever the draw, so the
              // check below the loop starts with nothing pending.
              if (rng() % 3 && dab != 15) continue;
              ASSERT_EQ(Settle(vec, st, false), Settle(ref, st, true));
              ASSERT_EQ(0, std::memcmp(vec.resolved, ref.resolved, sizeof vec.resolved));
              ASSERT_EQ(vec.dst, ref.dst) << level << " grain " << int(grain) << " pattern " << pattern << " base "
                                          << fromBase << " alpha " << int(alpha) << " dab " << dab;
            }
            EXPECT_FALSE(Settle(vec, st, false));  // nothing owed any more
          }
  }
}

TEST(PaintkitBlend, FullCoverageGivesTheSourceExactly) {
  std::mt19937 rng(5);
  Scene s(rng);
  Dab d = RandomDab(rng);
  std::fill(d.mask.begin(), d.mask.end(), uint8_t(255));
  // Random spans may be empty or partial; whole rows are needed because every pixel is checked.
  for (auto& sp : d.spans) sp = {0, 64};
  PaintStyle st;
  st.color = RowBlend::PackRgba(12, 34, 56);
  for (bool fromBase : {false, true}) {
    st.fromBase = fromBase;
    Scene t = s;
    Raise(t, d, GrainMode::Edge, 255, false);  // edge grain leaves a solid core solid
    Settle(t, st, false);
    for (int i = 0; i < Scene::kW * Scene::kH; ++i) {
      ASSERT_EQ(t.dst[size_t(i) * 4 + 0], 12);
      ASSERT_EQ(t.dst[size_t(i) * 4 + 1], 34);
      ASSERT_EQ(t.dst[size_t(i) * 4 + 2], 56);
      ASSERT_EQ(t.dst[size_t(i) * 4 + 3], 255);
    }
  }
}

TEST(PaintkitBlend, OverMatchesReferenceAtEveryLevel) {
  for (const char* level : {"avx2", "sse2", "scalar"}) {
    LevelGuard guard(level);
    std::mt19937 rng(11);
    // Lengths below, at and between multiples of four: 7 leaves three pixels over, 61 leaves one.
    for (int n : {1, 3, 4, 7, 16, 61}) {
      std::vector<uint8_t> dst(size_t(n) * 4), src(size_t(n) * 4);
      for (auto& v : dst) v = uint8_t(rng());
      for (int i = 0; i < n; ++i) dst[size_t(i) * 4 + 3] = 255;
      for (auto& v : src) v = uint8_t(rng());
      // Pins every third source alpha to an extreme: pixels 0 and 6 are opaque, 3 and 9 clear, and
      // the rest stay random.
      for (int i = 0; i < n; i += 3) src[size_t(i) * 4 + 3] = i % 2 ? 0 : 255;
      // Copied before the call because Over writes its result into dst.
      auto ref = dst;
      EXPECT_EQ(RowBlend::Over(dst.data(), src.data(), n), RowBlend::OverReference(ref.data(), src.data(), n));
      EXPECT_EQ(dst, ref) << level << " n " << n;
    }
  }
}
