// Pictures decoded straight to the size they are shown at, from every kind of PNG and JPEG a
// server may send (written here with libpng and libjpeg): the size, the colours of each half,
// the transparency, and damage refused.
// jpeglib.h wants FILE and size_t declared before it.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Picture.h"

using engine::Picture;

namespace {

constexpr int kW = 400, kH = 300;
struct Rgb {
  int r, g, b;
};
// The two colours swap red and blue, so a decoder that mixes up the channel order fails on both
// halves.
constexpr Rgb kLeft{220, 30, 30}, kRight{30, 30, 220};

// The test picture: left half red, right half blue, the top tenth transparent where the kind
// has transparency.
Rgb At(int x) { return x < kW / 2 ? kLeft : kRight; }
// True for the top 30 of the 300 rows.
bool Clear(int y) { return y < kH / 10; }

// An aggregate with defaults, so a caller names just what differs: {PNG_COLOR_TYPE_RGBA, 16} is a
// 16-bit picture without interlacing.
struct Png {
  int colorType;
  int bitDepth = 8;
  int interlace = PNG_INTERLACE_NONE;
};

// Builds the whole picture in memory and returns the encoded file as a string, so no test file is
// needed on disk.
std::string WritePng(const Png& kind) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  std::string out;
  // libpng passes each encoded chunk to this function, which appends it to out. The string has to
  // live until png_write_end is done.
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep d, png_size_t n) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<char*>(d), n);
      },
      nullptr);
  png_set_IHDR(png, info, kW, kH, kind.bitDepth, kind.colorType, kind.interlace, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // Entry 0 is the clear one. The transparency table lists that entry alone, and PNG treats
  // palette entries beyond the table as opaque.
  if (kind.colorType == PNG_COLOR_TYPE_PALETTE) {
    png_color palette[3] = {{0, 0, 0}, {220, 30, 30}, {30, 30, 220}};
    png_byte alpha[1] = {0};
    png_set_PLTE(png, info, palette, 3);
    png_set_tRNS(png, info, alpha, 1, nullptr);
  }
  png_write_info(png, info);
  if (kind.bitDepth == 16) png_set_swap(png);  // rows below are written little-endian
  const int channels = kind.colorType == PNG_COLOR_TYPE_RGBA         ? 4
                       : kind.colorType == PNG_COLOR_TYPE_RGB        ? 3
                       : kind.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                     : 1;
  // Works for depths 8 and 16. A smaller depth would give 0 here and an empty image.
  const int bytes = kind.bitDepth / 8;
  std::vector<png_byte> image(size_t(kW) * kH * channels * bytes);
  std::vector<png_bytep> rows(kH);
  for (int y = 0; y < kH; ++y) {
    // The row pointers point into image, so that vector must not be resized after this.
    rows[size_t(y)] = image.data() + size_t(y) * kW * channels * bytes;
    for (int x = 0; x < kW; ++x) {
      Rgb c = At(x);
      int gray = x < kW / 2 ? 60 : 200;
      std::vector<int> v;
      switch (kind.colorType) {
        case PNG_COLOR_TYPE_RGBA:
          v = {c.r, c.g, c.b, Clear(y) ? 0 : 255};
          break;
        case PNG_COLOR_TYPE_RGB:
          v = {c.r, c.g, c.b};
          break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
          v = {gray, Clear(y) ? 0 : 255};
          break;
        case PNG_COLOR_TYPE_GRAY:
          v = {gray};
          break;
        default:
          v = {Clear(y) ? 0 : x < kW / 2 ? 1 : 2};
      }
      for (size_t k = 0; k < v.size(); ++k) {
        // For 16-bit RGBA, green of pixel 200 starts at byte (200 * 4 + 1) * 2 = 1602 of its row.
        png_bytep p = rows[size_t(y)] + (size_t(x) * channels + k) * bytes;
        if (bytes == 2)
          p[0] = png_byte(v[k]), p[1] = png_byte(v[k]);  // 0xVVVV: the same 8-bit value
        else
          p[0] = png_byte(v[k]);
      }
    }
  }
  // Takes all rows at once because an interlaced file goes over the picture in several passes. The
  // call makes those passes itself.
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string WriteJpeg(J_COLOR_SPACE space) {
  jpeg_compress_struct info{};
  jpeg_error_mgr err{};
  // libjpeg needs the error handler in place before the compressor is created, as creating it can
  // already report an error.
  info.err = jpeg_std_error(&err);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer libjpeg allocates the memory itself and may replace it as the data grows.
  // Pointer and size are final only after jpeg_finish_compress.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = kW;
  info.image_height = kH;
  info.input_components = space == JCS_GRAYSCALE ? 1 : space == JCS_CMYK ? 4 : 3;
  info.in_color_space = space;
  // Has to follow the input colour space, from which it picks the colour space stored in the file,
  // and come before the quality, which it would reset.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 92, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(size_t(kW) * info.input_components);
  // jpeg_write_scanlines advances next_scanline, so the loop has no counter of its own.
  while (info.next_scanline < info.image_height) {
    for (int x = 0; x < kW; ++x) {
      Rgb c = At(x);
      unsigned char* p = &row[size_t(x) * info.input_components];
      if (space == JCS_GRAYSCALE) p[0] = x < kW / 2 ? 60 : 200;
      // Adobe's inverted CMYK, as libjpeg and the usual writers store it (with its marker):
      // no black, so each stored ink is the colour itself.
      else if (space == JCS_CMYK)
        p[0] = (unsigned char)c.r, p[1] = (unsigned char)c.g, p[2] = (unsigned char)c.b, p[3] = 255;
      else
        p[0] = (unsigned char)c.r, p[1] = (unsigned char)c.g, p[2] = (unsigned char)c.b;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // Copied before the free below, since the buffer belongs to the caller once compression is
  // finished.
  std::string out(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  return out;
}

// Gray kinds are compared with the levels 60 and 200 instead of the two colours. Kinds with alpha
// also have their clear top rows checked.
struct Kind {
  const char* name;
  std::string bytes;
  bool gray, alpha;
};

}  // namespace

TEST(PictureFit, EveryKindOfPngAndJpegStraightToTheSizeShown) {
  const std::vector<Kind> kinds{
      {"RGBA PNG", WritePng({PNG_COLOR_TYPE_RGBA}), false, true},
      {"RGB PNG", WritePng({PNG_COLOR_TYPE_RGB}), false, false},
      {"16-bit RGBA PNG", WritePng({PNG_COLOR_TYPE_RGBA, 16}), false, true},
      {"gray PNG", WritePng({PNG_COLOR_TYPE_GRAY}), true, false},
      {"gray and alpha PNG", WritePng({PNG_COLOR_TYPE_GRAY_ALPHA}), true, true},
      {"palette PNG with a clear entry", WritePng({PNG_COLOR_TYPE_PALETTE}), false, true},
      {"interlaced PNG", WritePng({PNG_COLOR_TYPE_RGBA, 8, PNG_INTERLACE_ADAM7}), false, true},
      {"RGB JPEG", WriteJpeg(JCS_RGB), false, false},
      {"gray JPEG", WriteJpeg(JCS_GRAYSCALE), true, false},
      {"CMYK JPEG", WriteJpeg(JCS_CMYK), false, false},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    // Zero for both limits means no scaling, so the picture keeps its 400 by 300.
    auto whole = Picture::DecodeFitting(k.bytes.data(), k.bytes.size(), 0, 0);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->Width(), kW);
    EXPECT_EQ(whole->Height(), kH);
    for (auto [w, h, ew, eh] :
         std::vector<std::array<int, 4>>{{100, 100, 100, 75}, {1280, 60, 80, 60}, {37, 0, 37, 28}}) {
      // The picture keeps its proportions inside the box. For 1280 by 60 the height decides: 60 /
      // 300 = 0.2 gives 80 by 60. A zero height sets no limit, so width 37 gives 300 * 37 / 400 =
      // 27.75, rounded to 28.
      auto p = Picture::DecodeFitting(k.bytes.data(), k.bytes.size(), w, h);
      ASSERT_NE(p, nullptr);
      // Has to stop the test on a wrong size, because the samples below are judged by their place
      // in the picture.
      ASSERT_EQ(p->Width(), ew);
      ASSERT_EQ(p->Height(), eh);
      // Takes fractions of the size, so one pair means the same spot at each scale: 0.2 of a width
      // of 100 is column 20.
      auto pixel = [&](float fx, float fy) {
        return p->Pixels() + int(fy * p->Height()) * p->Pitch() + int(fx * p->Width()) * 4;
      };
      for (auto [fx, want] : {std::pair{0.2f, kLeft}, std::pair{0.8f, kRight}}) {
        // Row 0.6 is well below the clear band, and columns 0.2 and 0.8 keep away from the seam in
        // the middle, where scaling blends the halves.
        const uint8_t* px = pixel(fx, 0.6f);
        const int gray = fx < 0.5f ? 60 : 200;
        const int r = k.gray ? gray : want.r, g = k.gray ? gray : want.g, b = k.gray ? gray : want.b;
        // The tolerance leaves room for JPEG loss and for rounding while scaling.
        EXPECT_NEAR(px[0], r, 14) << fx;
        EXPECT_NEAR(px[1], g, 14) << fx;
        EXPECT_NEAR(px[2], b, 14) << fx;
        EXPECT_EQ(px[3], 255) << fx;
      }
      if (k.alpha) {
        // This is row 0 at all three sizes. Even at a height of 28 it covers about 11 source rows,
        // all within the clear 30, so the alpha is exactly 0.
        EXPECT_EQ(pixel(0.2f, 0.01f)[3], 0);
      }
    }
    // Cut anywhere in its data, it is refused, never half shown.
    for (size_t cut : {k.bytes.size() / 3, k.bytes.size() * 2 / 3, k.bytes.size() - 8})
      EXPECT_EQ(Picture::DecodeFitting(k.bytes.data(), cut, 100, 100), nullptr) << cut;
  }
}
