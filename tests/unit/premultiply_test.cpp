// The four-at-a-time premultiply against the one-pixel formula: every alpha, both common lane
// orders and an unusual one, row lengths around the group size, unaligned starts, in place.
#include "engine/render/Premultiply.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "engine/core/Picture.h"

using engine::Raster::Lanes;

TEST(Premultiply, RowsMatchTheOnePixelFormula) {
  std::mt19937 rng(5);
  // Runs of solid, clear and edge pixels, as drawn art has, plus noise.
  std::vector<uint8_t> straight(4 * 610);  // the longest row from the furthest start
  for (size_t i = 0; i < straight.size() / 4; ++i) {
    for (int c = 0; c < 3; ++c) straight[i * 4 + c] = uint8_t(rng());
    const size_t run = i / 16 % 4;
    straight[i * 4 + 3] = run == 0 ? 255 : run == 1 ? 0 : run == 2 ? uint8_t(i % 256) : uint8_t(rng());
  }
  const Lanes orders[] = {{0, 8, 16, 24}, {16, 8, 0, 24}, {8, 16, 0, 24}};
  for (const Lanes& lanes : orders)
    for (size_t n : {0, 1, 3, 4, 5, 7, 8, 9, 17, 256, 599})
      for (size_t offset : {0, 1, 3}) {
        SCOPED_TRACE(testing::Message() << "lanes r" << lanes.r << " b" << lanes.b << ", " << n << " pixels from "
                                        << offset);
        const uint8_t* src = straight.data() + offset * 4;
        std::vector<uint32_t> want(n), got(n + 2, 0xDEADBEEF);
        for (size_t i = 0; i < n; ++i) want[i] = engine::Raster::Premultiplied(src + i * 4, lanes);
        engine::Raster::PremultiplyRow(src, got.data() + 1, n, lanes);
        EXPECT_EQ(std::vector<uint32_t>(got.begin() + 1, got.end() - 1), want);
        EXPECT_EQ(got[0], 0xDEADBEEF);
        EXPECT_EQ(got[n + 1], 0xDEADBEEF);  // nothing written past the row

        // In place, one pixel past a 16-byte boundary.
        std::vector<uint32_t> inPlace(n + 1);
        if (n) std::memcpy(inPlace.data() + 1, src, n * 4);
        engine::Raster::PremultiplyRow(reinterpret_cast<const uint8_t*>(inPlace.data() + 1), inPlace.data() + 1, n,
                                       lanes);
        std::vector<uint32_t> done(inPlace.begin() + 1, inPlace.end());
        EXPECT_EQ(done, want);
      }
}

// A clear picture is not filled again after SDL made it: memory that held a solid picture
// must still come back clear.
TEST(Picture, ANewClearPictureIsClearEvenInMemoryUsedBefore) {
  for (int round = 0; round < 3; ++round) {
    auto solid = engine::Picture::Create(300, 200, engine::Color::FromBytes(9, 8, 7, 255));
    ASSERT_TRUE(solid);
    solid.reset();
    auto clear = engine::Picture::Create(300, 200, engine::Color{0, 0, 0, 0});
    ASSERT_TRUE(clear);
    bool allZero = true;
    for (int y = 0; y < clear->Height(); ++y)
      for (int x = 0; x < clear->Width() * 4; ++x) allZero &= clear->Pixels()[y * clear->Pitch() + x] == 0;
    EXPECT_TRUE(allZero);
  }
}
