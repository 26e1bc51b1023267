// SVG pictures kept on disk at the size they were rasterised at: read back, rebuilt when the
// SVG changes, and a damaged entry ignored (with a log line) and rewritten.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/Picture.h"
#include "engine/core/PictureCache.h"
#include "engine/render/EmojiPictures.h"
#include "engine/render/Font.h"
#include "engine/render/Renderer.h"
#include "game/draw/SpritePictures.h"
#include "game/puzzle/PieceArt.h"
#include "support/TempFiles.h"
#include "support/WorldFixture.h"

namespace fs = std::filesystem;
using engine::Picture;
using engine::PictureCache;

namespace {

// The fill colour is the one thing that varies, so two pictures made here differ in content but
// not in size. The half-opaque circle brings partly transparent pixels into the comparison.
std::string Svg(const char* fill) {
  return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20">)") +
         R"(<rect x="4" y="2" width="20" height="12" fill=")" + fill +
         R"("/><circle cx="30" cy="10" r="6" fill="#00f" opacity="0.5"/></svg>)";
}

// Compares row by row, four bytes a pixel, because a row's pitch may be longer than its visible
// pixels and the padding need not match.
bool SamePixels(const Picture& a, const Picture& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.Pixels() + y * a.Pitch(), b.Pixels() + y * b.Pitch(), size_t(a.Width()) * 4) != 0) return false;
  return true;
}

// Points XDG_CACHE_HOME at a temporary folder for each test, so tests start with an empty cache
// and leave the user's own alone.
class PictureCacheTest : public ::testing::Test {
 protected:
  PictureCacheTest() {
    const char* old = std::getenv("XDG_CACHE_HOME");
    // Copied before setenv runs, which may invalidate the pointer from getenv. A null pointer
    // cannot initialise a std::string, hence the check.
    oldCache = old ? old : "";
    setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    testsupport::WriteFile(svg, Svg("#f00"));
  }
  // Runs before the members are destroyed, so the variable no longer names the temporary folder
  // when dir goes.
  ~PictureCacheTest() override { setenv("XDG_CACHE_HOME", oldCache.c_str(), 1); }

  std::shared_ptr<Picture> Load(int w = 80, int h = 40) { return PictureCache::LoadSvg(svg, w, h); }
  // What a load did, counted from now.
  PictureCache::Counts Since(const PictureCache::Counts& before) const {
    // The totals keep growing for the whole process, so tests compare against a snapshot taken at
    // their start.
    auto now = PictureCache::Totals();
    return {now.read - before.read, now.rasterised - before.rasterised, now.damaged - before.damaged};
  }

  // Has to stay declared before svg, whose initialiser uses it.
  testsupport::TempDir dir;
  std::string svg = dir / "art/cat.svg";
  std::string oldCache;
};

}  // namespace

TEST_F(PictureCacheTest, SecondLoadReadsTheEntryBackAtEachSize) {
  auto start = PictureCache::Totals();
  auto first = Load();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Width(), 80);
  EXPECT_TRUE(fs::is_regular_file(PictureCache::EntryPath(svg, 80, 40)));
  // rfind with position 0 tests for a prefix: the entry lies below the folder named by
  // XDG_CACHE_HOME.
  EXPECT_EQ(PictureCache::EntryPath(svg, 80, 40).rfind(dir / "cache/wimbly/", 0), 0u);
  auto again = Load();
  ASSERT_TRUE(again);
  EXPECT_TRUE(SamePixels(*first, *again));
  auto counts = Since(start);
  EXPECT_EQ(counts.rasterised, 1);
  EXPECT_EQ(counts.read, 1);

  // Another size is another entry; the first stays.
  auto small = Load(40, 20);
  ASSERT_TRUE(small);
  EXPECT_EQ(small->Width(), 40);
  EXPECT_EQ(Since(start).rasterised, 2);
  // Loading the first size once more raises the reads from 1 to 2, which proves that the smaller
  // entry did not replace it.
  EXPECT_TRUE(SamePixels(*first, *Load()));
  EXPECT_EQ(Since(start).read, 2);
}

TEST_F(PictureCacheTest, ChangedSvgIsRasterisedAgain) {
  auto red = Load();
  // The new text has the same length as the old one, so a check of the file size alone would miss
  // the change.
  testsupport::WriteFile(svg, Svg("#0f0"));
  testsupport::LogWatch watch;
  auto start = PictureCache::Totals();
  auto green = Load();
  ASSERT_TRUE(red && green);
  EXPECT_FALSE(SamePixels(*red, *green));
  // This second load has to come from disk, since the count below allows one rasterisation for
  // both. It matches green, so the stale red entry was replaced.
  EXPECT_TRUE(SamePixels(*green, *PictureCache::LoadSvg(svg, 80, 40)));
  EXPECT_EQ(Since(start).rasterised, 1);
  // An outdated entry is a normal case, not damage: it is neither counted as such nor logged.
  EXPECT_EQ(Since(start).damaged, 0);
  EXPECT_TRUE(watch.lines.empty());
}

TEST_F(PictureCacheTest, DamagedEntryIsLoggedIgnoredAndRebuilt) {
  struct Case {
    const char* name;
    // Gets the path of a whole entry and spoils it in place. The cases run in turn on one file, so
    // each relies on the rebuild done by the case before it.
    std::function<void(const std::string& entry)> damage;
  } cases[] = {
      {"empty", [](const std::string& e) { fs::resize_file(e, 0); }},
      {"cut off", [](const std::string& e) { fs::resize_file(e, fs::file_size(e) / 2); }},
      {"trailing bytes", [](const std::string& e) { std::ofstream(e, std::ios::app | std::ios::binary) << "xx"; }},
      {"not an entry", [](const std::string& e) { testsupport::WriteFile(e, std::string(4096, 'z')); }},
      {"pixel changed",
       [](const std::string& e) {
         // Opening for both reading and writing keeps the old contents. One byte near the end is
         // overwritten and the length stays the same, so a length check cannot find this damage.
         std::fstream f(e, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(-7, std::ios::end);
         f.put('\x5a');
       }},
  };
  // Writes the first entry and serves as the reference for each rebuilt picture.
  auto fresh = Load();
  ASSERT_TRUE(fresh);
  const std::string entry = PictureCache::EntryPath(svg, 80, 40);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.damage(entry);
    auto start = PictureCache::Totals();
    {
      testsupport::LogWatch watch;
      auto loaded = Load();
      ASSERT_TRUE(loaded);
      EXPECT_TRUE(SamePixels(*fresh, *loaded));
      EXPECT_EQ(watch.Count("is damaged"), 1);
      // The log line has to name the file, so that the user can tell which entry was bad.
      EXPECT_EQ(watch.Count(entry), 1);
    }
    EXPECT_EQ(Since(start).damaged, 1);
    EXPECT_EQ(Since(start).rasterised, 1);
    // Rewritten whole: the next load reads it.
    EXPECT_TRUE(SamePixels(*fresh, *Load()));
    // Two loads but one read: the attempt on the damaged entry does not count as a read.
    EXPECT_EQ(Since(start).read, 1);
  }
}

TEST_F(PictureCacheTest, WithoutAWritableCacheFolderThePictureStillComes) {
  // A plain file at this path makes creating the cache folder below it fail, whatever rights the
  // user running the test has.
  testsupport::WriteFile(dir / "cache", "a file where the folder should be");
  testsupport::LogWatch watch;
  auto picture = Load();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width(), 80);
  EXPECT_EQ(watch.Count("could not be made"), 1);
  // A missing SVG gives null. Failing to cache a picture and failing to make one are different
  // outcomes.
  EXPECT_EQ(PictureCache::LoadSvg(dir / "art/none.svg", 80, 40), nullptr);
}

// Three entries of 150 MiB make 450 MiB. Dropping the oldest alone would leave 300 MiB and the
// test expects the second to go as well, so the cache settles at 150 MiB plus the new entry.
TEST_F(PictureCacheTest, AnOverfullCacheLetsItsOldestEntriesGo) {
  // Sparse files: their sizes count, they take no disk.
  fs::path folder = fs::path(dir / "cache/wimbly/pictures");
  fs::create_directories(folder);
  auto entry = [&](const char* name, int hoursAgo) {
    fs::path p = folder / name;
    std::ofstream(p.string()).close();
    fs::resize_file(p, uintmax_t(150) << 20);
    // Set after the resize, which would otherwise renew the write time. This time is what decides
    // the age of an entry.
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(hoursAgo));
    return p;
  };
  fs::path oldest = entry("a.px", 30), older = entry("b.px", 20), recent = entry("c.px", 1);
  // Storing the new entry is what sets off the trimming.
  ASSERT_TRUE(Load());
  EXPECT_FALSE(fs::exists(oldest));
  EXPECT_FALSE(fs::exists(older));
  EXPECT_TRUE(fs::exists(recent));
  EXPECT_TRUE(fs::exists(PictureCache::EntryPath(svg, 80, 40)));
}

TEST_F(PictureCacheTest, MadePicturesAreKeptUnderTheirNameAndSource) {
  int made = 0;
  // Returns a maker that counts its calls. The shade is captured by value because the parameter is
  // gone when the maker runs; made is captured by reference so that all makers share one count.
  auto make = [&](uint8_t shade) {
    return [&made, shade] {
      ++made;
      return Picture::Create(6, 3, engine::Color::FromBytes(shade, 0, 0, 128));
    };
  };
  auto first = PictureCache::Load("emoji:cat", 6, 0, 1, make(10));
  // This maker would give another shade, so equal pixels and a count of 1 both show that it did
  // not run.
  auto again = PictureCache::Load("emoji:cat", 6, 0, 1, make(99));
  ASSERT_TRUE(first && again);
  EXPECT_EQ(made, 1);
  EXPECT_TRUE(SamePixels(*first, *again));
  // Another source (the font changed) or another name is made afresh.
  auto changed = PictureCache::Load("emoji:cat", 6, 0, 2, make(99));
  auto other = PictureCache::Load("emoji:dog", 6, 0, 1, make(50));
  ASSERT_TRUE(changed && other);
  // One run for the first picture, one for the new source and one for the other name.
  EXPECT_EQ(made, 3);
  EXPECT_FALSE(SamePixels(*first, *changed));
  // EntryPath takes no source, so the picture for source 2 took over the same file. It is read
  // back here and the maker with shade 1 stays unused.
  EXPECT_TRUE(SamePixels(*changed, *PictureCache::Load("emoji:cat", 6, 0, 2, make(1))));
  EXPECT_EQ(made, 3);
  // Nothing made, nothing kept.
  EXPECT_EQ(PictureCache::Load("emoji:none", 6, 0, 1, [] { return std::shared_ptr<Picture>(); }), nullptr);
  // A maker that returns null leaves no file, so a later call can try again.
  EXPECT_FALSE(fs::exists(PictureCache::EntryPath("emoji:none", 6, 0)));
}

TEST_F(PictureCacheTest, AStickerEmojiIsDrawnOnceAndReadBackAfter) {
  if (!fs::exists("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf")) GTEST_SKIP() << "no emoji font";
  // Locals are destroyed in reverse order, so the renderer outlives the sprites and pictures
  // declared after it.
  engine::Renderer renderer{{.headless = true, .width = 64, .height = 64}};
  using Assets::Scripts::Draw::SpritePictures;
  auto start = PictureCache::Totals();
  auto drawn = SpritePictures::Emoji("🐸");
  auto read = SpritePictures::Emoji("🐸");
  ASSERT_TRUE(drawn && read);
  EXPECT_EQ(Since(start).rasterised, 1);
  // The second request goes to the disk entry, not to a copy held in memory, or the read count
  // would be 0.
  EXPECT_EQ(Since(start).read, 1);
  auto a = SpritePictures::Of(drawn), b = SpritePictures::Of(read);
  ASSERT_TRUE(a && b);
  EXPECT_GT(a->Width(), 100);
  EXPECT_TRUE(SamePixels(*a, *b));
}

// Stickers and puzzle pieces draw their emoji through one maker: the first asks the font, every
// later one (for either) reads the same cache entry back.
TEST_F(PictureCacheTest, AnEmojiIsDrawnOnceForStickersAndPuzzlePiecesAlike) {
  if (!fs::exists(engine::Font::ColorEmojiFile())) GTEST_SKIP() << "no emoji font";
  engine::Renderer renderer{{.headless = true, .width = 64, .height = 64}};
  auto start = PictureCache::Totals();
  auto glyph = engine::EmojiPictures::Glyph("🐮");
  ASSERT_TRUE(glyph);
  EXPECT_EQ(Since(start).rasterised, 1);
  // The shared key is the emoji: prefix with the glyph, kSize as the width, and 0 as the height.
  EXPECT_TRUE(fs::is_regular_file(PictureCache::EntryPath("emoji:🐮", engine::EmojiPictures::kSize, 0)));
  auto again = engine::EmojiPictures::Glyph("🐮");
  auto piece = PieceArt::Glyph("🐮");
  auto sticker = Assets::Scripts::Draw::SpritePictures::Emoji("🐮");
  ASSERT_TRUE(again && piece && sticker);
  EXPECT_EQ(Since(start).rasterised, 1);
  // The repeated glyph, the puzzle piece and the sticker each read the entry once.
  EXPECT_EQ(Since(start).read, 3);
  EXPECT_TRUE(SamePixels(*glyph, *again));
  EXPECT_TRUE(SamePixels(*glyph, *Assets::Scripts::Draw::SpritePictures::Of(sticker)));
  // The piece is the glyph cut to what it draws, with room for its edge.
  EXPECT_LT(piece->Width(), glyph->Width() + 2 * (PieceArt::kEdge + PieceArt::kRim + 2));
  // Guards the lower end: a crop that lost most of the glyph would still pass the upper limit.
  EXPECT_GT(piece->Width(), 60);
}

// A missing emoji font, or a file that is no font, says so once a run however many glyphs are
// asked for; every glyph is then left out (null) and nothing is written to the cache.
TEST_F(PictureCacheTest, WithoutAnEmojiFontEachGlyphIsLeftOutAfterOneLogLine) {
  testsupport::WriteFile(dir / "fonts/broken.ttf", "not a font at all");
  struct Case {
    std::string file, said;
  };
  for (const Case& c : {Case{dir / "fonts/none.ttf", "No colour emoji font at"},
                        Case{dir / "fonts/broken.ttf", "Could not open the font"}}) {
    SCOPED_TRACE(c.file);
    std::vector<std::string> warnings;
    // The view is copied into a string because the message may not outlive the call. The hook
    // refers to the local warnings list, so it has to be cleared before the list goes out of
    // scope.
    engine::Log::SetHook([&](engine::LogLevel level, std::string_view m) {
      if (level >= engine::LogLevel::Warning) warnings.emplace_back(m);
    });
    auto start = PictureCache::Totals();
    // The repeated glyph shows that a failed one is not served differently the second time.
    for (const char* glyph : {"🐸", "🐮", "🐸"}) EXPECT_EQ(engine::EmojiPictures::Glyph(glyph, c.file), nullptr);
    engine::Log::SetHook(nullptr);
    // One warning for three requests. The second font file warns again, so the once applies to
    // each file and not to the whole process. The assertion stops the test before warnings[0] is
    // read from an empty list.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind(c.said, 0), 0u) << warnings[0];
    EXPECT_NE(warnings[0].find(c.file), std::string::npos);
    EXPECT_EQ(Since(start).rasterised, 0);
    EXPECT_FALSE(fs::exists(PictureCache::EntryPath("emoji:🐸", engine::EmojiPictures::kSize, 0)));
  }
}
