// Every picture is held to the same size limits before a decoder sees a pixel.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/base/Platform.h"
#include "engine/core/Picture.h"
#include "engine/core/PictureHeader.h"
#include "support/TempFiles.h"
#include "support/WorldFixture.h"

namespace {

using engine::Picture;
using engine::PictureHeader;

// Big-endian, the byte order PNG uses for its numbers: 640 is 0x280 and gives 00 00 02 80. The
// braces build the string from a list of chars, so it is four bytes long even when some of them
// are zero.
std::string Be32(uint32_t v) { return {char(v >> 24), char(v >> 16 & 255), char(v >> 8 & 255), char(v & 255)}; }

// A PNG signature and IHDR claiming a size, then nothing a decoder could use.
std::string PngClaiming(uint32_t w, uint32_t h) {
  // Literals that hold NUL bytes carry an explicit length, since a plain C string would end at the
  // first zero. The signature takes 8 bytes and the IHDR chunk 25 (length, name, 13 data bytes,
  // CRC), so the next chunk starts at byte 33, which the cuts further down rely on.
  return std::string("\x89PNG\r\n\x1a\n", 8) + Be32(13) + "IHDR" + Be32(w) + Be32(h) +
         std::string("\x08\x06\0\0\0", 5) + Be32(0) + Be32(0) + "IEND" + Be32(0xAE426082);
}

std::string JpegClaiming(int w, int h) {
  // The length field 0x0010 counts itself and the payload but not the two marker bytes: 16 + 2
  // makes the 18 given here.
  std::string app0 = std::string("\xFF\xE0\x00\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 18);
  // A frame header stores the height before the width, each as two big-endian bytes: 1024 x 768 is
  // written 03 00 04 00. Its length 0x11 is 2 + 1 + 4 + 10, so the tail of 10 bytes must not
  // change without it.
  std::string sof = std::string("\xFF\xC0\x00\x11\x08", 5) + char(h >> 8) + char(h & 255) + char(w >> 8) +
                    char(w & 255) + std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
  return std::string("\xFF\xD8", 2) + app0 + sof;
}

// The attributes go into the root tag unescaped, so a caller decides whether the size comes from
// width and height or from a viewBox.
std::string Svg(const std::string& attributes) {
  return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" " + attributes +
         "><rect width=\"10\" height=\"10\" fill=\"#f00\"/></svg>";
}

TEST(PictureHeader, ReadsTheDeclaredSize) {
  // The GIF bytes are little-endian: 40 01 is 0x0140, or 320. Millimetres convert at 96 pixels to
  // the inch, so 254mm is 10 inches and 960 pixels. The huge SVG still has its size read, because
  // Read only reports a size and the limits are applied elsewhere.
  struct Case {
    std::string what, bytes;
    int w, h;
  } cases[] = {
      {"png", PngClaiming(640, 480), 640, 480},
      {"jpeg", JpegClaiming(1024, 768), 1024, 768},
      {"gif", std::string("GIF89a\x40\x01\xF0\x00", 10), 320, 240},
      {"svg px", Svg("width=\"200px\" height=\"100\""), 200, 100},
      {"svg mm", Svg("width=\"254mm\" height=\"25.4mm\""), 960, 96},
      {"svg viewBox", Svg("viewBox=\"0 0 300 150\""), 300, 150},
      {"svg huge", Svg("width=\"30000\" height=\"30000\""), 30000, 30000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto size = PictureHeader::Read(c.bytes);
    // Fatal on purpose: the two lines after it dereference the result.
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, c.w);
    EXPECT_EQ(size->height, c.h);
  }
  EXPECT_FALSE(PictureHeader::Read("not a picture at all"));
  // A chunk that claims more bytes than there are, or no end: the decoder would chew on it.
  std::string png = PngClaiming(64, 64);
  // Keeps the signature and the IHDR, then adds an IDAT that claims 2147483647 bytes with 16
  // behind it.
  std::string tooLong = png.substr(0, 33) + Be32(0x7fffffff) + "IDAT" + std::string(16, 'x');
  EXPECT_FALSE(PictureHeader::Read(tooLong));
  EXPECT_FALSE(PictureHeader::Read(png.substr(0, 33)));
  EXPECT_FALSE(PictureHeader::Read(std::string("\xFF\xD8\xFF\xDA", 4)));  // a scan before any frame
  // A root tag an XML reader would read otherwise than we do is no picture for us.
  EXPECT_FALSE(PictureHeader::Read("<svg xmlns=\"http://www.w3.ect width=\"21\" height=\"10\" fill=\"#f00\"/></svg>"));
  // XML demands white space between attributes, and after the tag name as in the next case.
  EXPECT_FALSE(PictureHeader::Read("<svg width=\"10\"height=\"10\">"));
  EXPECT_FALSE(PictureHeader::Read("<svgwidth=\"10\">"));
  EXPECT_FALSE(PictureHeader::Read(std::string("<svg xmlns=\"a\0b\" width=\"20\" height=\"10\"/>", 40)));
}

TEST(PictureHeader, EveryPictureTheAppShipsPassesTheCheck) {
  namespace fs = std::filesystem;
  int seen = 0;
  for (const auto& entry : fs::recursive_directory_iterator(engine::Platform::AssetsDir())) {
    std::string ext = entry.path().extension().string();
    // The comparison is case-sensitive, and other extensions, .jpeg among them, are passed over
    // without being counted.
    if (ext != ".svg" && ext != ".png" && ext != ".jpg") continue;
    ++seen;
    std::string bytes = engine::Platform::ReadFile(entry.path().string()).value_or("");
    EXPECT_EQ(PictureHeader::Check(bytes), "") << entry.path();
  }
  // Guards against a wrong or nearly empty assets folder, where the loop would pass without having
  // checked much.
  EXPECT_GT(seen, 100);
}

TEST(PictureHeader, LimitsOfASideAndOfThePixelCount) {
  // One side exactly at its limit, and 63,995,904 pixels in all. Together with the 8192 x 8192
  // case this brackets the pixel limit.
  EXPECT_EQ(PictureHeader::Refusal({8192, 7812}), "");
  // Just 81,930 pixels, so it is the side alone that gets this refused.
  EXPECT_NE(PictureHeader::Refusal({8193, 10}), "");
  EXPECT_NE(PictureHeader::Refusal({8192, 8192}), "");  // 67 Mpx
  EXPECT_NE(PictureHeader::Refusal({16000, 16000}), "");
}

// Google Test builds a new fixture for each test, so each starts with its own folder and its own
// log watch. Write hands back the full path so that it can be nested in a load call.
class PictureLimits : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  testsupport::LogWatch log;
  std::string Write(const std::string& name, const std::string& bytes) {
    testsupport::WriteFile(dir / name, bytes);
    return dir / name;
  }
};

TEST_F(PictureLimits, BombsAreRefusedFromTheirHeaderWithOneWarning) {
  // The cases reach the limits by different routes. wide.svg has just 2 million pixels but a side
  // of 20000, while asked.svg is tiny and becomes too large through the size the caller wants.
  struct Case {
    std::string file, bytes;
    int w = 0, h = 0;  // a size asked for (SVG only)
  } cases[] = {
      {"huge.svg", Svg("width=\"30000\" height=\"30000\"")},
      {"big.svg", Svg("width=\"16000\" height=\"16000\"")},
      {"wide.svg", Svg("viewBox=\"0 0 20000 100\"")},
      {"asked.svg", Svg("width=\"10\" height=\"10\""), 20000, 20000},
      {"tall.svg", Svg("width=\"10\" height=\"1000\""), 100, 0},  // 100 x 10000 by its aspect
      {"huge.png", PngClaiming(20000, 20000)},
      {"huge.jpg", JpegClaiming(30000, 30000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Lines from the case before would spoil the count of exactly one.
    log.lines.clear();
    EXPECT_FALSE(Picture::LoadFile(Write(c.file, c.bytes), c.w, c.h));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("refused: it declares"), std::string::npos) << log.lines[0];
    log.lines.clear();
    // Decode takes no target size, so the two files that are too large merely because of the size
    // asked for are left out.
    if (c.w == 0) {
      EXPECT_FALSE(Picture::Decode(c.bytes.data(), c.bytes.size()));
      EXPECT_EQ(log.lines.size(), 1u);
    }
  }
}

TEST_F(PictureLimits, AnSvgThatDeclaresNoSizeIsRefusedBeforeTheDecoder) {
  // The decoder leaks what it parsed from such a file (the leak sanitizer sees it).
  for (std::string bytes :
       {std::string("<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>"), std::string("<svg garbage")}) {
    SCOPED_TRACE(bytes);
    std::string file = Write("empty.svg", bytes);
    // A size given by the caller does not stand in for the one the file fails to declare.
    EXPECT_FALSE(Picture::LoadFile(file, 100, 100));
    EXPECT_FALSE(Picture::LoadFile(file));
    EXPECT_FALSE(Picture::Decode(bytes.data(), bytes.size()));
  }
}

TEST_F(PictureLimits, PicturesWithinTheLimitsStillLoad) {
  // From memory, which means from outside, an SVG is not taken at all.
  std::string svg = Svg("width=\"40\" height=\"20\"");
  EXPECT_FALSE(Picture::Decode(svg.data(), svg.size()));
  auto natural = Picture::LoadFile(Write("ok.svg", svg));
  ASSERT_TRUE(natural);
  EXPECT_EQ(natural->Width(), 40);
  // Height 0 means it follows from the aspect: 40 x 20 at a width of 400 is 200 high. The file is
  // the one written for the natural size above.
  auto byWidth = Picture::LoadFile(dir / "ok.svg", 400, 0);
  ASSERT_TRUE(byWidth);
  EXPECT_EQ(byWidth->Height(), 200);
  // A real PNG is needed here, since PngClaiming has no pixel data to decode.
  auto source = Picture::Create(30, 20, engine::Color::White());
  ASSERT_EQ(IMG_SavePNG(source->Surface(), (dir / "ok.png").c_str()), 0);
  auto png = Picture::LoadFile(dir / "ok.png");
  ASSERT_TRUE(png);
  EXPECT_EQ(png->Width(), 30);
  // The log was not cleared in between, so the refused decode from memory must have added no line
  // either.
  EXPECT_TRUE(log.lines.empty());
}

}  // namespace
