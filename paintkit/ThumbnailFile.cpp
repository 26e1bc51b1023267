#include "paintkit/ThumbnailFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "engine/core/Picture.h"
#include "paintkit/Resample.h"
#include "paintkit/RowBlend.h"

namespace paintkit {
namespace {

void Set(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

bool IsJpeg(const std::string& b) {
  return b.size() >= 3 && uint8_t(b[0]) == 0xFF && uint8_t(b[1]) == 0xD8 && uint8_t(b[2]) == 0xFF;
}

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

uint32_t BigEndian32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
         uint32_t(uint8_t(b[at + 3]));
}

bool IsPng(const std::string& b) { return b.size() >= 8 && std::memcmp(b.data(), kPngSignature, 8) == 0; }

// The size a PNG declares in its first chunk, which must be IHDR; false when it is not there.
bool PngSize(const std::string& b, int64_t& w, int64_t& h) {
  if (b.size() < 24 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return false;
  w = BigEndian32(b, 16);
  h = BigEndian32(b, 20);
  return true;
}

// A PNG decodes whole whatever size it is shown at; one at a time keeps a handful of big
// copied pictures from being held at once by the decoding threads.
std::mutex gPngDecode;

}  // namespace

std::shared_ptr<engine::Picture> ThumbnailFile::Load(const std::string& path, int boxWidth, int boxHeight,
                                                     std::string* error, const JpegLimits& limits) {
  if (boxWidth <= 0 || boxHeight <= 0) {
    Set(error, "no room to show it");
    return nullptr;
  }
  auto bytes = JpegFile::ReadBounded(path, error, limits);
  if (!bytes) return nullptr;

  std::shared_ptr<engine::Picture> decoded;
  std::unique_lock<std::mutex> pngLock;
  bool png = false;
  if (IsJpeg(*bytes)) {
    auto header = JpegFile::ReadHeader(bytes->data(), bytes->size(), error);
    if (!header) return nullptr;
    int fw, fh;
    Resample::FitInside(header->width, header->height, boxWidth, boxHeight, fw, fh);
    decoded = JpegFile::DecodeReduced(bytes->data(), bytes->size(), fw, fh, error, limits);
    if (!decoded) return nullptr;
  } else if (IsPng(*bytes)) {
    int64_t w = 0, h = 0;
    if (!PngSize(*bytes, w, h)) {
      Set(error, "damaged (no PNG header)");
      return nullptr;
    }
    // The header decides before a single pixel is decoded, as for a JPEG.
    if (w <= 0 || h <= 0 || w > limits.maxSide || h > limits.maxSide || w * h > limits.maxPixels) {
      Set(error, "too large (" + std::to_string(w) + " x " + std::to_string(h) + ")");
      return nullptr;
    }
    pngLock = std::unique_lock<std::mutex>(gPngDecode);
    decoded = engine::Picture::Decode(bytes->data(), bytes->size());
    if (!decoded || decoded->Width() != w || decoded->Height() != h) {
      Set(error, "damaged (PNG could not be decoded)");
      return nullptr;
    }
    png = true;
  } else {
    Set(error, "not a JPEG or PNG");
    return nullptr;
  }
  bytes.reset();

  auto box = engine::Picture::Create(boxWidth, boxHeight, engine::Color::White());
  if (!box) {
    Set(error, "out of memory");
    return nullptr;
  }
  int fw, fh;
  Resample::FitInside(decoded->Width(), decoded->Height(), boxWidth, boxHeight, fw, fh);
  const int ox = (boxWidth - fw) / 2, oy = (boxHeight - fh) / 2;
  uint8_t* at = box->Pixels() + size_t(oy) * box->Pitch() + size_t(ox) * 4;
  if (!png) {  // opaque: straight into the box
    Resample::Rgba(decoded->Pixels(), decoded->Width(), decoded->Height(), decoded->Pitch(), at, fw, fh, box->Pitch(),
                   false);
    return box;
  }
  // A PNG may be see-through: scaled with its alpha, then laid on the white.
  std::vector<uint8_t> fitted(size_t(fw) * fh * 4);
  Resample::Rgba(decoded->Pixels(), decoded->Width(), decoded->Height(), decoded->Pitch(), fitted.data(), fw, fh,
                 fw * 4, true);
  decoded.reset();
  for (int y = 0; y < fh; ++y) RowBlend::Over(at + size_t(y) * box->Pitch(), fitted.data() + size_t(y) * fw * 4, fw);
  return box;
}

}  // namespace paintkit
