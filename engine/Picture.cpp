/*
 * Loads, decodes and creates images as SDL surfaces that are always 32-bit RGBA in byte order.
 * Each loader ends in Adopt, which converts the pixels if needed and turns a failed load into a
 * null pointer. A Picture owns its surface and frees it; moving hands it over and leaves the
 * source empty, with zero sizes and null pixels.
 */
#include "engine/Picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <utility>

namespace engine {
namespace {

// Ignores case: "page.SVG" matches.
bool HasSvgExtension(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".svg";
}

// Clamps, then rounds to nearest: 0.5 gives 127.5, stored as 128.
Uint8 ToByte(float v) { return Uint8(std::lround(Clamp01(v) * 255.0f)); }

}  // namespace

Picture::~Picture() { SDL_FreeSurface(surface_); }

Picture::Picture(Picture&& other) noexcept : surface_(std::exchange(other.surface_, nullptr)) {}

Picture& Picture::operator=(Picture&& other) noexcept {
  // Without this check a self-move would free the surface it is about to keep.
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

// Takes ownership on every path: the surface is freed even when conversion fails, so callers must
// not touch it afterwards.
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

std::shared_ptr<Picture> Picture::Decode(const void* bytes, size_t size) {
  // SDL takes the length as an int, so larger buffers are refused before the cast.
  if (!bytes || size == 0 || size > size_t(INT_MAX)) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes, int(size));
  if (!rw) return nullptr;
  return Adopt(IMG_Load_RW(rw, /*freesrc=*/1));
}

std::shared_ptr<Picture> Picture::DecodeSvg(const void* bytes, size_t size, int width, int height) {
  if (!bytes || size == 0 || size > size_t(INT_MAX)) return nullptr;
  SDL_RWops* rw = SDL_RWFromConstMem(bytes, int(size));
  if (!rw) return nullptr;
  // A side of 0 follows from the other by the drawing's proportions; two zeros give its own size.
  // Negative sides count as 0.
  SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, std::max(width, 0), std::max(height, 0));
  // The sized SVG loader leaves the stream open, unlike the freesrc call in Decode.
  SDL_RWclose(rw);
  return Adopt(surface);
}

std::shared_ptr<Picture> Picture::LoadFile(const std::string& path, int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // The requested size matters only for SVG files. Other formats load at their stored size.
  if (HasSvgExtension(path) && (width > 0 || height > 0)) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return nullptr;
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, width, height);
    SDL_RWclose(rw);
    return Adopt(surface);
  }
  return Adopt(IMG_Load(path.c_str()));
}

std::shared_ptr<Picture> Picture::Create(int width, int height, Color fill) {
  if (width <= 0 || height <= 0) return nullptr;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return nullptr;
  // Fills every pixel, alpha included, without blending.
  SDL_FillRect(surface, nullptr,
               SDL_MapRGBA(surface->format, ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)));
  return std::shared_ptr<Picture>(new Picture(surface));
}

}  // namespace engine
