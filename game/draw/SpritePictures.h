#pragma once
// Stickers and textures are shown as sprites and painted by the kit from CPU pictures; this
// remembers which picture a palette sprite stands for. Entries hold the picture and a weak
// handle to the sprite, so nothing here keeps a sprite alive.
#include <memory>

#include "engine/core/Picture.h"
#include "engine/render/Render.h"

namespace Assets::Scripts::Draw {

class SpritePictures {
 public:
  static void Register(const std::shared_ptr<engine::Sprite>& sprite, std::shared_ptr<engine::Picture> picture);
  // The picture behind a sprite, or null when it was never registered (or the sprite is gone).
  static std::shared_ptr<engine::Picture> Of(const std::shared_ptr<engine::Sprite>& sprite);
  // A sprite and its picture at once: the picture loaded at the size asked (SVG, PNG), its
  // texture made by the current Renderer. Null sprite when the picture is missing.
  static std::shared_ptr<engine::Sprite> Load(const std::string& resourcePath, int width = 0, int height = 0);
  // An emoji glyph from the system's color emoji font, as a sprite with its picture.
  static std::shared_ptr<engine::Sprite> Emoji(const std::string& utf8);
  static void Clear();
};

}  // namespace Assets::Scripts::Draw
