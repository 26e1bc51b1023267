#pragma once
// A UI label: UTF-8 text set in a Font, aligned in its RectTransform box, wrapped to the box
// width (it may overflow vertically). Rendered white with SDL_ttf into a texture, kept until
// the text, font, size, box width, alignment or line spacing change, and tinted by color
// when drawn, so color tweens cost nothing. Arabic is shaped right to left (HarfBuzz), with
// embedded Latin and digits kept left to right; a font without Arabic letters falls back to
// Font::Arabic() for them. Owned by its GameObject; shares its Font and owns its texture.
#include <memory>
#include <string>

#include "engine/render/Font.h"
#include "engine/ui/Graphic.h"

namespace engine {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

class Text : public Graphic {
 public:
  Text();
  ~Text() override;

  std::string text;
  std::shared_ptr<Font> font;  // null: Font::Default()
  int fontSize = 36;           // canvas units (about the em height)
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrapping = true;   // wrap to the box width; else one line per paragraph
  float lineSpacing = 1;  // multiplies the font's line height

  // The text's size in canvas units when laid out in the current box width.
  Vec2 PreferredSize();
  // The texture of the last render (null before the first draw or for empty text).
  const std::shared_ptr<Texture>& RenderedTexture() const { return texture_; }
  // How many times the texture has been made; tests and benchmarks watch it.
  int RenderCount() const { return renders_; }
  // Where the text block lands in the object's own space (after the last layout).
  Rect TextRect() const { return block_; }

  void DrawGraphic(const RenderContext& context, const Affine2D& localToScreen) override;

 private:
  struct Key {
    std::string text;
    std::shared_ptr<Font> font;
    int pixelSize = 0, wrapPx = 0;
    TextAnchor alignment{};
    bool wrapping = true;
    float lineSpacing = 1;
    const void* renderer = nullptr;
  };
  Key CurrentKey(float scale, bool withText) const;
  bool Stale(const Key& key) const;
  float Scale() const;
  void Refresh(const Key& key, float scale);

  Key key_;
  bool hasKey_ = false;
  std::shared_ptr<Texture> texture_;
  std::shared_ptr<Sprite> sprite_;
  Vec2 blockSize_{};  // canvas units
  Rect block_{};
  int renders_ = 0;
};

}  // namespace engine
