#include "engine/core/Picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/Platform.h"
#include "engine/core/PictureHeader.h"

namespace engine {
namespace {

bool HasSvgExtension(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".svg";
}

// PNG and JPEG only: a GIF's frames may be larger than the size its header gives.
bool IsRaster(std::string_view b) {
  return (b.size() >= 8 && b.substr(0, 8) == "\x89PNG\r\n\x1a\n") ||
         (b.size() >= 2 && uint8_t(b[0]) == 0xFF && uint8_t(b[1]) == 0xD8);
}

// Decoded by the decoder of the kind the header showed, never by guessing: bytes that are a
// JPEG to us and an SVG to a guessing loader would reach the SVG decoder.
SDL_Surface* DecodeRaster(std::string_view b) {
  SDL_RWops* rw = SDL_RWFromConstMem(b.data(), int(b.size()));
  if (!rw) return nullptr;
  SDL_Surface* surface = uint8_t(b[0]) == 0x89 ? IMG_LoadPNG_RW(rw) : IMG_LoadJPG_RW(rw);
  SDL_RWclose(rw);
  return surface;
}

// A decoder that read another size than the header said (a second frame header) is not
// trusted with the result either.
std::shared_ptr<Picture> WithinLimits(std::shared_ptr<Picture> p, std::string* why) {
  if (p && !PictureHeader::Refusal({p->Width(), p->Height()}).empty()) {
    std::string reason = "it decoded to " + std::to_string(p->Width()) + " x " + std::to_string(p->Height()) +
                         " pixels, beyond what its header declared";
    if (why)
      *why = reason;
    else
      Log::Warning("Picture refused: " + reason);
    return nullptr;
  }
  return p;
}

// The decoder's own words for a failure, or a plain one. Read only after a failure: SDL keeps
// errors per thread, in a buffer it never frees on threads it did not start.
std::string DecoderError() {
  const char* e = IMG_GetError();
  return std::string("the decoder failed: ") + (e && *e ? e : "no reason given");
}

Uint8 ToByte(float v) { return Uint8(std::lround(Clamp01(v) * 255.0f)); }

}  // namespace

Picture::~Picture() { SDL_FreeSurface(surface_); }

Picture::Picture(Picture&& other) noexcept : surface_(std::exchange(other.surface_, nullptr)) {}

Picture& Picture::operator=(Picture&& other) noexcept {
  if (this != &other) {
    SDL_FreeSurface(surface_);
    surface_ = std::exchange(other.surface_, nullptr);
  }
  return *this;
}

int Picture::Width() const { return surface_ ? surface_->w : 0; }
int Picture::Height() const { return surface_ ? surface_->h : 0; }
int Picture::Pitch() const { return surface_ ? surface_->pitch : 0; }
uint8_t* Picture::Pixels() { return surface_ ? static_cast<uint8_t*>(surface_->pixels) : nullptr; }
const uint8_t* Picture::Pixels() const { return surface_ ? static_cast<const uint8_t*>(surface_->pixels) : nullptr; }

std::shared_ptr<Picture> Picture::Adopt(SDL_Surface* surface) {
  if (!surface) return nullptr;
  if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!converted) return nullptr;
    surface = converted;
  }
  return std::shared_ptr<Picture>(new Picture(surface));
}

// A refusal goes to why when the caller asked for reasons, else to the log.
static bool Refused(const std::string& what, const std::string& refusal, std::string* why) {
  if (refusal.empty()) return false;
  if (why)
    *why = refusal;
  else
    Log::Warning("Picture " + what + " refused: " + refusal);
  return true;
}

// The declared size, read once from the header. Bytes that are no picture we read fail quietly
// (or say so in why), like any other undecodable file (the caller says what it was for); a
// picture refused for what it declares says why.
static std::optional<PictureSize> Admitted(const std::string& what, std::string_view bytes, std::string* why) {
  auto size = PictureHeader::Read(bytes);
  if (!size) {
    if (why) *why = "its header is not that of a PNG, JPEG or SVG picture, or is cut short";
    return std::nullopt;
  }
  if (Refused(what, PictureHeader::CheckDeclared(*size), why)) return std::nullopt;
  return size;
}

std::shared_ptr<Picture> Picture::Decode(const void* bytes, size_t size) {
  if (!bytes || size == 0 || size > size_t(INT_MAX)) return nullptr;
  // Every picture passes the size check before a decoder sees it. Bytes in memory come from
  // outside (saved files, downloads): raster pictures only, since the SVG decoder is no
  // place for untrusted text (it leaks on some malformed documents).
  std::string_view view(static_cast<const char*>(bytes), size);
  if (!Admitted("in memory", view, nullptr)) return nullptr;
  if (!IsRaster(view)) return nullptr;
  return WithinLimits(Adopt(DecodeRaster(view)), nullptr);
}

std::shared_ptr<Picture> Picture::DecodeSvg(const void* bytes, size_t size, int width, int height, std::string* why) {
  if (!bytes || size == 0 || size > size_t(INT_MAX)) {
    if (why) *why = "it is empty";
    return nullptr;
  }
  if (!Admitted("in memory", std::string_view(static_cast<const char*>(bytes), size), why)) return nullptr;
  if (Refused("in memory", PictureHeader::Refusal({width, height}), why)) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes, int(size));
  if (!rw) return nullptr;
  SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, std::max(width, 0), std::max(height, 0));
  SDL_RWclose(rw);
  if (!surface && why) *why = DecoderError();
  return Adopt(surface);
}

std::shared_ptr<Picture> Picture::LoadFile(const std::string& path, int width, int height, std::string* why) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  auto fail = [why](std::string reason) -> std::shared_ptr<Picture> {
    if (why) *why = std::move(reason);
    return nullptr;
  };
  auto bytes = Platform::ReadFile(path);
  if (!bytes) return fail("it cannot be read");
  if (bytes->empty()) return fail("the file is empty");
  if (bytes->size() > size_t(INT_MAX)) return fail("the file is too big");
  SDL_RWops* rw = nullptr;
  SDL_Surface* surface = nullptr;
  if (HasSvgExtension(path) && (width > 0 || height > 0)) {
    // Drawn at the size asked for; with one side 0 the other follows the declared aspect.
    auto declared = Admitted(path, *bytes, why);
    if (!declared) return nullptr;
    PictureSize at{width, height};
    if (at.width == 0) at.width = int(std::ceil(double(height) * declared->width / declared->height));
    if (at.height == 0) at.height = int(std::ceil(double(width) * declared->height / declared->width));
    if (Refused(path, PictureHeader::Refusal(at), why)) return nullptr;
    if (!(rw = SDL_RWFromConstMem(bytes->data(), int(bytes->size())))) return fail(SDL_GetError());
    surface = IMG_LoadSizedSVG_RW(rw, width, height);
    SDL_RWclose(rw);
    return surface ? Adopt(surface) : fail(DecoderError());
  }
  if (!Admitted(path, *bytes, why)) return nullptr;
  // Files of the app's own: PNG, JPEG, and SVG at its declared size.
  if (IsRaster(*bytes)) {
    surface = DecodeRaster(*bytes);
    return surface ? WithinLimits(Adopt(surface), why) : fail(DecoderError());
  }
  if (!HasSvgExtension(path)) return fail("it is not a PNG, JPEG or SVG picture");
  if (!(rw = SDL_RWFromConstMem(bytes->data(), int(bytes->size())))) return fail(SDL_GetError());
  surface = IMG_LoadSVG_RW(rw);
  SDL_RWclose(rw);
  return surface ? WithinLimits(Adopt(surface), why) : fail(DecoderError());
}

std::shared_ptr<Picture> Picture::Create(int width, int height, Color fill) {
  if (width <= 0 || height <= 0) return nullptr;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return nullptr;
  // A new surface is already clear: filling it again would go over every pixel twice.
  Uint32 pixel = SDL_MapRGBA(surface->format, ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a));
  if (pixel != 0) SDL_FillRect(surface, nullptr, pixel);
  return std::shared_ptr<Picture>(new Picture(surface));
}

}  // namespace engine
