// Picture::DecodeFitting: a PNG or JPEG decoded straight to the size it is shown at. The
// decoder's rows go one by one through an area-average shrinker into the small picture, so a
// 4000 x 4000 creative shown in a 1280 x 720 window never takes its 64 MB in memory.
// jpeglib.h wants FILE and size_t declared before it.
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/Picture.h"
#include "engine/core/PictureHeader.h"

namespace engine {
namespace {

// Rows of RGBA in, in order, averaged by area into the destination (alpha-weighted, so fully
// transparent pixels lend no colour to the edges beside them).
class RowShrinker {
 public:
  RowShrinker(int sourceWidth, int sourceHeight, Picture& out)
      : sw_(sourceWidth),
        sh_(sourceHeight),
        out_(out),
        sums_(size_t(out.Width()) * 4),
        columnOf_(size_t(sourceWidth)),
        columnCount_(size_t(out.Width())) {
    for (int x = 0; x < sw_; ++x) {
      columnOf_[size_t(x)] = int(int64_t(x) * out_.Width() / sw_);
      ++columnCount_[size_t(columnOf_[size_t(x)])];
    }
  }
  void Add(const uint8_t* rgba) {
    const int row = int(int64_t(y_) * out_.Height() / sh_);
    if (row != row_) Flush();
    row_ = row;
    ++rows_;
    for (int x = 0; x < sw_; ++x, rgba += 4) {
      uint64_t* s = &sums_[size_t(columnOf_[size_t(x)]) * 4];
      const uint64_t a = rgba[3];
      s[0] += rgba[0] * a, s[1] += rgba[1] * a, s[2] += rgba[2] * a, s[3] += a;
    }
    ++y_;
  }
  // After the last row; true when every source row came.
  bool Finish() {
    Flush();
    return y_ == sh_;
  }

 private:
  void Flush() {
    if (rows_ == 0) return;
    uint8_t* dst = out_.Pixels() + size_t(row_) * size_t(out_.Pitch());
    for (size_t x = 0; x < columnCount_.size(); ++x, dst += 4) {
      uint64_t* s = &sums_[x * 4];
      const uint64_t n = uint64_t(columnCount_[x]) * uint64_t(rows_);
      if (s[3] == 0) {
        std::memset(dst, 0, 4);
      } else {
        for (int c = 0; c < 3; ++c) dst[c] = uint8_t((s[c] + s[3] / 2) / s[3]);
        dst[3] = uint8_t((s[3] + n / 2) / n);
      }
      s[0] = s[1] = s[2] = s[3] = 0;
    }
    rows_ = 0;
  }
  int sw_, sh_;
  Picture& out_;
  std::vector<uint64_t> sums_;
  std::vector<int> columnOf_, columnCount_;
  int y_ = 0, row_ = 0, rows_ = 0;
};

// An interlaced PNG (rare in the wild), whose passes need the whole picture: decoded whole
// by the ordinary decoder, then shrunk.
std::shared_ptr<Picture> WholeThenShrunk(const void* bytes, size_t size, PictureSize fit) {
  auto whole = Picture::Decode(bytes, size);
  if (!whole) return nullptr;
  auto out = Picture::Create(fit.width, fit.height, Color{0, 0, 0, 0});
  if (!out) return nullptr;
  RowShrinker s(whole->Width(), whole->Height(), *out);
  for (int y = 0; y < whole->Height(); ++y) s.Add(whole->Pixels() + size_t(y) * size_t(whole->Pitch()));
  return s.Finish() ? out : nullptr;
}

PictureSize Fitted(PictureSize source, int maxWidth, int maxHeight) {
  double scale = 1;
  if (maxWidth > 0) scale = std::min(scale, double(maxWidth) / source.width);
  if (maxHeight > 0) scale = std::min(scale, double(maxHeight) / source.height);
  return {std::max(1, int(source.width * scale + 0.5)), std::max(1, int(source.height * scale + 0.5))};
}

// ---- JPEG ----------------------------------------------------------------------------------

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void JpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
// A warning (a corrupt or truncated stream that libjpeg would fill in) is damage too.
void JpegWarn(j_common_ptr info, int level) {
  if (level < 0) JpegFail(info);
}

struct JpegJob {
  const void* bytes;
  size_t size;
  PictureSize fit;
  std::vector<uint8_t>* row;
  std::shared_ptr<Picture>* out;
  std::unique_ptr<RowShrinker>* shrinker;
};

// CMYK rows (print files) as RGBA, in place from the end; with Adobe's marker the values are
// stored inverted, as its writers do.
void CmykToRgba(uint8_t* row, unsigned width, bool inverted) {
  for (unsigned x = 0; x < width; ++x) {
    uint8_t* p = row + size_t(x) * 4;
    int c = p[0], m = p[1], y = p[2], k = p[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    p[0] = uint8_t(c * k / 255), p[1] = uint8_t(m * k / 255), p[2] = uint8_t(y * k / 255), p[3] = 255;
  }
}

// Only plain data lives in this frame: libjpeg leaves it by longjmp on any error.
bool RunJpeg(JpegJob& job, jpeg_decompress_struct& info, JpegError& error) {
  if (setjmp(error.jump)) return false;
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, static_cast<const unsigned char*>(job.bytes), static_cast<unsigned long>(job.size));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  // The smallest of libjpeg's reduced scales that still covers the size shown.
  info.scale_num = 1;
  info.scale_denom = 1;
  for (unsigned denom : {8u, 4u, 2u})
    if ((info.image_width + denom - 1) / denom >= unsigned(job.fit.width) &&
        (info.image_height + denom - 1) / denom >= unsigned(job.fit.height)) {
      info.scale_denom = denom;
      break;
    }
  jpeg_start_decompress(&info);
  *job.out = Picture::Create(job.fit.width, job.fit.height, Color{0, 0, 0, 0});
  if (!*job.out) return false;
  *job.shrinker = std::make_unique<RowShrinker>(int(info.output_width), int(info.output_height), **job.out);
  job.row->resize(size_t(info.output_width) * 4);
  while (info.output_scanline < info.output_height) {
    JSAMPROW rows[1] = {job.row->data()};
    if (jpeg_read_scanlines(&info, rows, 1) != 1) return false;
    if (cmyk) CmykToRgba(job.row->data(), info.output_width, info.saw_Adobe_marker);
    (*job.shrinker)->Add(job.row->data());
  }
  jpeg_finish_decompress(&info);
  return (*job.shrinker)->Finish();
}

std::shared_ptr<Picture> DecodeJpeg(const void* bytes, size_t size, PictureSize fit) {
  jpeg_decompress_struct info{};
  JpegError error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegFail;
  error.manager.emit_message = JpegWarn;
  std::vector<uint8_t> row;
  std::shared_ptr<Picture> out;
  std::unique_ptr<RowShrinker> shrinker;
  JpegJob job{bytes, size, fit, &row, &out, &shrinker};
  const bool ok = RunJpeg(job, info, error);
  jpeg_destroy_decompress(&info);
  return ok ? out : nullptr;
}

// ---- PNG -----------------------------------------------------------------------------------

struct PngSource {
  const uint8_t* bytes;
  size_t size, at = 0;
};

void PngRead(png_structp png, png_bytep out, png_size_t n) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (n > source->size - source->at) png_error(png, "truncated");
  std::memcpy(out, source->bytes + source->at, n);
  source->at += n;
}

void PngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarn(png_structp, png_const_charp) {}  // colour-profile remarks and the like

struct PngJob {
  PngSource source;
  PictureSize fit;
  std::vector<uint8_t>* row;
  std::shared_ptr<Picture>* out;
  std::unique_ptr<RowShrinker>* shrinker;
  bool whole = false;  // interlaced: its passes need the whole picture
};

bool RunPng(PngJob& job, png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &job.source, PngRead);
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
    job.whole = true;
    return false;
  }
  // Every kind of PNG as 8-bit RGBA.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t(w) * 4) return false;
  *job.out = Picture::Create(job.fit.width, job.fit.height, Color{0, 0, 0, 0});
  if (!*job.out) return false;
  *job.shrinker = std::make_unique<RowShrinker>(int(w), int(h), **job.out);
  job.row->resize(size_t(w) * 4);
  for (png_uint_32 y = 0; y < h; ++y) {
    png_read_row(png, job.row->data(), nullptr);
    (*job.shrinker)->Add(job.row->data());
  }
  png_read_end(png, nullptr);
  return (*job.shrinker)->Finish();
}

std::shared_ptr<Picture> DecodePng(const void* bytes, size_t size, PictureSize fit) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngWarn);
  if (!png) return nullptr;
  png_infop info = png_create_info_struct(png);
  std::vector<uint8_t> row;
  std::shared_ptr<Picture> out;
  std::unique_ptr<RowShrinker> shrinker;
  PngJob job{{static_cast<const uint8_t*>(bytes), size}, fit, &row, &out, &shrinker};
  const bool ok = info && RunPng(job, png, info);
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  if (ok) return out;
  return job.whole ? WholeThenShrunk(bytes, size, fit) : nullptr;
}

}  // namespace

std::shared_ptr<Picture> Picture::DecodeFitting(const void* bytes, size_t size, int maxWidth, int maxHeight) {
  if (!bytes || size < 8) return nullptr;
  std::string_view view(static_cast<const char*>(bytes), size);
  auto declared = PictureHeader::Read(view);
  if (!declared || !PictureHeader::CheckDeclared(*declared).empty()) return nullptr;
  const PictureSize fit = Fitted(*declared, maxWidth, maxHeight);
  if (view.substr(0, 8) == "\x89PNG\r\n\x1a\n") return DecodePng(bytes, size, fit);
  if (uint8_t(view[0]) == 0xFF && uint8_t(view[1]) == 0xD8) return DecodeJpeg(bytes, size, fit);
  return nullptr;
}

}  // namespace engine
