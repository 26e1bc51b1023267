#pragma once
// A decoded picture in CPU memory, always SDL_PIXELFORMAT_RGBA32 (bytes R, G, B, A in memory
// order, rows Pitch() bytes apart). Owns its SDL_Surface and frees it; move-only, and usually
// shared through shared_ptr by the resource cache. The GPU copy, if any, lives elsewhere.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/Math.h"

struct SDL_Surface;

namespace engine {

class Picture {
 public:
  ~Picture();
  Picture(Picture&& other) noexcept;
  Picture& operator=(Picture&& other) noexcept;
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  int Width() const;
  int Height() const;
  int Pitch() const;
  SDL_Surface* Surface() const { return surface_; }
  uint8_t* Pixels();
  const uint8_t* Pixels() const;

  // All return null on failure and log nothing (the caller knows what the picture was for),
  // except a picture refused for the size its header declares (see PictureHeader): one
  // warning, before any pixel is decoded. Given why, they log nothing and say there why
  // they failed (refusals included). PNG and JPEG from memory (bytes from outside; SVG only
  // from the app's own files).
  static std::shared_ptr<Picture> Decode(const void* bytes, size_t size);
  // A PNG or JPEG from memory decoded straight to at most maxWidth x maxHeight (aspect kept,
  // never enlarged; 0 leaves that side free): the decoder's rows are averaged down as they
  // come, so a big picture shown small never takes its full size in memory. Damage of any
  // kind (truncation included) fails. Null on failure, logging nothing.
  static std::shared_ptr<Picture> DecodeFitting(const void* bytes, size_t size, int maxWidth, int maxHeight);
  // An SVG from memory rasterised at width x height (0 keeps the aspect ratio).
  static std::shared_ptr<Picture> DecodeSvg(const void* bytes, size_t size, int width, int height,
                                            std::string* why = nullptr);
  // An SVG is rasterised at width x height when either is given (0 keeps the aspect
  // ratio), else at its natural size; raster files ignore the size.
  static std::shared_ptr<Picture> LoadFile(const std::string& path, int width = 0, int height = 0,
                                           std::string* why = nullptr);
  static std::shared_ptr<Picture> Create(int width, int height, Color fill);
  // Takes over any surface (e.g. rendered text), converting it to RGBA32; frees it either way.
  static std::shared_ptr<Picture> Adopt(SDL_Surface* surface);

 private:
  explicit Picture(SDL_Surface* rgba) : surface_(rgba) {}
  SDL_Surface* surface_ = nullptr;
};

}  // namespace engine
