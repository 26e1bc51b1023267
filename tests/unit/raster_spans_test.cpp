// The SIMD spans give the scalar span's bits, over sizes, alignments, tints, rotations and boxes
// the taps are held to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/render/RasterSpans.h"
#include "engine/simd/Simd.h"

using namespace engine;
using RasterSpans::TintKind;

namespace {

constexpr int kTex = 256;

struct Tint {
  const char* name;
  TintKind kind;
  uint32_t lanes[4];
};

struct Step {
  const char* name;
  int64_t du, dv;
  int64_t fracU, fracV;  // of the start, in 1/65536 texel
};

struct Held {
  const char* name;
  RasterSpans::Box box;
};

// A box of texels with its edges repeated kPad texels outwards on every side.
constexpr int64_t kPad = 300;
int64_t PaddedWidth(const RasterSpans::Box& b) { return b.x1 - b.x0 + 1 + 2 * kPad; }
std::vector<uint32_t> Repeated(const std::vector<uint32_t>& tex, const RasterSpans::Box& b) {
  const int64_t w = PaddedWidth(b), h = b.y1 - b.y0 + 1 + 2 * kPad;
  std::vector<uint32_t> out(size_t(w * h));
  for (int64_t y = 0; y < h; ++y)
    for (int64_t x = 0; x < w; ++x)
      out[size_t(y * w + x)] =
          tex[size_t(std::clamp(y - kPad + b.y0, b.y0, b.y1) * kTex + std::clamp(x - kPad + b.x0, b.x0, b.x1))];
  return out;
}

uint32_t Premultiplied(std::mt19937& rng) {
  uint32_t a = rng() & 0xFF;
  auto c = [&] { return a ? uint32_t(rng() % (a + 1)) : 0u; };
  return c() | c() << 8 | c() << 16 | a << 24;
}

TEST(RasterSpans, SimdMatchesScalarBitForBit) {
  std::mt19937 rng(11);
  std::vector<uint32_t> tex(size_t(kTex) * kTex);
  for (size_t i = 0; i < tex.size(); ++i) {
    // Opaque, clear and half-clear texels, as pictures have them.
    switch (i % 7) {
      case 0:
        tex[i] = 0;
        break;
      case 1:
        tex[i] = rng() | 0xFF000000u;
        break;
      default:
        tex[i] = Premultiplied(rng);
    }
    // A clear patch beside the start, as around a particle's dot: runs of pixels in it are skipped.
    const size_t x = i % kTex, y = i / kTex;
    if (x >= 136 && x < 200 && y >= 96 && y < 150) tex[i] = 0;
  }
  const Tint tints[] = {
      {"none", TintKind::None, {256, 256, 256, 256}},       {"half", TintKind::Uniform, {128, 128, 128, 128}},
      {"clear", TintKind::Uniform, {0, 0, 0, 0}},           {"red", TintKind::PerLane, {230, 40, 12, 256}},
      {"faded blue", TintKind::PerLane, {3, 60, 180, 181}},
  };
  const Step steps[] = {
      {"texel per pixel", 65536, 0, 0, 0},   {"enlarged", 21845, 0, 12345, 40000},
      {"shrunk", 150000, 0, 65535, 1},       {"mirrored", -40000, 0, 300, 65000},
      {"turned", 46341, -46341, 777, 31000}, {"turned back", -30000, 52000, 60000, 5},
  };
  // Boxes the taps are held to: none (every tap inside), around the start so that rows run
  // out of it on either side, one texel, and one the start lies outside of.
  const Held helds[] = {
      {"no box", {}},
      {"small box", {125, 126, 133, 131}},
      {"one texel", {128, 128, 128, 128}},
      {"box ahead", {140, 100, 190, 160}},
  };
  const int sizes[] = {1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 64, 100};
  for (const Held& held : helds)
    for (const Tint& tint : tints)
      for (const Step& step : steps)
        for (int n : sizes)
          for (int offset = 0; offset < 4; ++offset) {
            SCOPED_TRACE(std::string(held.name) + ", " + tint.name + ", " + step.name + ", " + std::to_string(n) +
                         " pixels from " + std::to_string(offset));
            std::vector<uint32_t> dst(size_t(n) + 8);
            for (size_t i = 0; i < dst.size(); ++i) dst[i] = i % 3 ? Premultiplied(rng) : uint32_t(rng());
            RasterSpans::Span span{nullptr,
                                   n,
                                   (int64_t(kTex / 2) << 16) + step.fracU,
                                   (int64_t(kTex / 2) << 16) + step.fracV,
                                   step.du,
                                   step.dv,
                                   tex.data(),
                                   kTex,
                                   tint.kind,
                                   {},
                                   held.box};
            for (int i = 0; i < 4; ++i) span.tint[i] = tint.lanes[i];
            auto run = [&](void (*kernel)(const RasterSpans::Span&), const RasterSpans::Span& with) {
              std::vector<uint32_t> out = dst;
              RasterSpans::Span s = with;
              s.out = out.data() + offset;
              kernel(s);
              return out;
            };
            std::vector<uint32_t> want = run(RasterSpans::Scalar, span);
            EXPECT_EQ(run(RasterSpans::Sse2, span), want);
            EXPECT_EQ(run(RasterSpans::Avx2, span), want);
            if (held.box.x1 < kTex) {
              // Held taps read as the box's texels with its edges repeated outwards.
              std::vector<uint32_t> padded = Repeated(tex, held.box);
              RasterSpans::Span plain = span;
              plain.tex = padded.data();
              plain.w = PaddedWidth(held.box);
              plain.u += (kPad - held.box.x0) << 16, plain.v += (kPad - held.box.y0) << 16;
              plain.box = {};
              EXPECT_EQ(run(RasterSpans::Scalar, plain), want);
            }
          }
}

// A polygon's rows handed over together draw as each row alone, at every level.
TEST(RasterSpans, RowsTogetherMatchRowsAlone) {
  std::mt19937 rng(14);
  std::vector<uint32_t> tex(size_t(kTex) * kTex);
  for (uint32_t& t : tex) t = Premultiplied(rng);
  const RasterSpans::Box box{100, 90, 160, 170};
  RasterSpans::Span shape{nullptr, 0, 0, 0, 47000, -31000, tex.data(), kTex, TintKind::PerLane, {230, 40, 12, 256},
                          box};
  std::vector<uint32_t> dst(64 * 40);
  for (uint32_t& d : dst) d = rng();
  std::vector<RasterSpans::Row> rows;
  for (int r = 0; r < 40; ++r)  // lengths 0 to 63, starts inside, at and beyond the box
    rows.push_back(
        {nullptr, (r * 13) % 64, (int64_t(96 + r) << 16) + r * 977, (int64_t(130 + r % 7) << 16) + r * 3011});
  auto place = [](std::vector<uint32_t>& out, std::vector<RasterSpans::Row> rs) {
    for (size_t r = 0; r < rs.size(); ++r) rs[r].out = out.data() + r * 64;
    return rs;
  };
  std::vector<uint32_t> alone = dst;
  for (const RasterSpans::Row& row : place(alone, rows)) {
    RasterSpans::Span s = shape;
    s.out = row.out, s.n = row.n, s.u = row.u, s.v = row.v;
    RasterSpans::Scalar(s);
  }
  for (const char* level : {"avx2", "sse2", "scalar"}) {
    SCOPED_TRACE(level);
    simd::ForceLevel(level);
    std::vector<uint32_t> together = dst;
    std::vector<RasterSpans::Row> placed = place(together, rows);
    RasterSpans::Run(shape, placed.data(), int(placed.size()));
    EXPECT_EQ(together, alone);
  }
  simd::ForceLevel(nullptr);
}

// Texels copied one for one: the SIMD copy gives the scalar bits, and both give what the
// bilinear span gives at one texel per pixel on texel centres.
TEST(RasterSpans, CopyMatchesScalarAndTheSpanOnTexelCentres) {
  std::mt19937 rng(13);
  std::vector<uint32_t> texels(256);
  for (size_t i = 0; i < texels.size(); ++i)
    texels[i] = i % 5 == 0 ? 0 : i % 5 == 1 ? rng() | 0xFF000000u : Premultiplied(rng);
  for (size_t i = 40; i < 60; ++i) texels[i] = 0;  // a clear run, skipped
  const Tint tints[] = {
      {"none", TintKind::None, {256, 256, 256, 256}},
      {"half", TintKind::Uniform, {128, 128, 128, 128}},
      {"faded blue", TintKind::PerLane, {3, 60, 180, 181}},
  };
  const int sizes[] = {1, 3, 4, 5, 8, 9, 17, 64, 100};
  for (const Tint& tint : tints)
    for (int n : sizes)
      for (int offset = 0; offset < 4; ++offset)
        for (int start : {0, 1, 38, 120}) {
          SCOPED_TRACE(std::string(tint.name) + ", " + std::to_string(n) + " pixels from " + std::to_string(offset) +
                       ", texel " + std::to_string(start));
          std::vector<uint32_t> dst(size_t(n) + 8);
          for (size_t i = 0; i < dst.size(); ++i) dst[i] = i % 3 ? Premultiplied(rng) : uint32_t(rng());
          auto copy = [&](void (*kernel)(const RasterSpans::Copy&)) {
            std::vector<uint32_t> out = dst;
            RasterSpans::Copy c{out.data() + offset, n, texels.data() + start, tint.kind, {}};
            for (int i = 0; i < 4; ++i) c.tint[i] = tint.lanes[i];
            kernel(c);
            return out;
          };
          std::vector<uint32_t> want = copy(RasterSpans::Scalar);
          EXPECT_EQ(copy(RasterSpans::Sse2), want);
          std::vector<uint32_t> out = dst;
          RasterSpans::Span span{out.data() + offset, n,  int64_t(start) << 16, 0, 65536, 0, texels.data(), 256,
                                 tint.kind,           {}, {0, 0, 255, 0}};
          for (int i = 0; i < 4; ++i) span.tint[i] = tint.lanes[i];
          RasterSpans::Scalar(span);
          EXPECT_EQ(out, want);
        }
}

// Plain colors over premultiplied pixels: opaque, clear, half and faint, at every start.
TEST(RasterSpans, SimdFillMatchesScalarBitForBit) {
  std::mt19937 rng(12);
  const uint32_t colors[] = {0xFF2040E0u, 0u, 0x80402010u, 0xDC5A9C3Fu, 0x01010000u, 0xFE00FE00u};
  const int sizes[] = {1, 3, 4, 5, 7, 8, 9, 16, 17, 100};
  for (uint32_t color : colors)
    for (int n : sizes)
      for (int offset = 0; offset < 4; ++offset) {
        SCOPED_TRACE("color " + std::to_string(color) + ", " + std::to_string(n) + " pixels from " +
                     std::to_string(offset));
        std::vector<uint32_t> dst(size_t(n) + 8);
        for (size_t i = 0; i < dst.size(); ++i) dst[i] = i % 3 ? Premultiplied(rng) : uint32_t(rng());
        auto run = [&](void (*kernel)(const RasterSpans::Fill&)) {
          std::vector<uint32_t> out = dst;
          kernel({out.data() + offset, n, color});
          return out;
        };
        EXPECT_EQ(run(RasterSpans::Sse2), run(RasterSpans::Scalar));
      }
}

}  // namespace
