#pragma once
// Pictures of puzzle pieces made from emoji glyphs of the system's color emoji font: the
// sticker (the glyph on a white edge with a navy rim, so it reads on any background) and its
// silhouette (the glyph's own shape, flat and opaque, so the shape is the clue; the sticker
// covers it whole). Sprites are cached by glyph while something shows them.
#include <memory>
#include <string>

#include "engine/core/Picture.h"
#include "engine/render/Render.h"

class PieceArt {
 public:
  // The glyph, cut to what it draws; null (and one log line) when the font is missing.
  static std::shared_ptr<engine::Picture> Glyph(const std::string& utf8);
  // Both pictures share their size, so a silhouette and its piece line up exactly.
  static std::shared_ptr<engine::Picture> Sticker(const engine::Picture& glyph);
  // Dark slate on bright boards; pale lavender on dark ones such as night skies.
  static std::shared_ptr<engine::Picture> Silhouette(const engine::Picture& glyph, bool light = false);

  // Sprites whose larger side is `worldSize` world units; null without a renderer or glyph.
  static std::shared_ptr<engine::Sprite> StickerSprite(const std::string& utf8, float worldSize);
  static std::shared_ptr<engine::Sprite> SilhouetteSprite(const std::string& utf8, float worldSize, bool light = false);

  static constexpr int kEdge = 6;  // white edge, glyph pixels
  static constexpr int kRim = 3;   // navy rim outside it
  // Silhouette inks, and the glyph's opacity below which a pixel is not shape (faint shading)
  // and from which it is shape whole.
  static constexpr engine::Color kDarkSilhouette = engine::Color::FromBytes(52, 48, 78);
  static constexpr engine::Color kLightSilhouette = engine::Color::FromBytes(214, 222, 255);
  static constexpr int kFaintAlpha = 24, kSolidAlpha = 96;
};
