#pragma once
// How the next strokes look: brush, color, spacing, scale and, for the sticker and texture
// brushes, a picture. One current configuration is shared by the whole app; a stroke copies
// it when it begins, so changes apply to strokes begun afterwards. Holds the texture picture
// through shared_ptr and points at nothing else.
#include <memory>

#include "paintkit/KitColor.h"

namespace engine {
class Picture;
}

namespace paintkit {

enum class BrushKind {
  SoftCrayon,  // soft round falloff with a light paper grain
  HardMarker,  // hard round, anti-aliased edge
  Chalk,       // soft round through a strong grain: the paper shows through
  Sticker,     // stamps the line texture untinted along the stroke, spaced by its size
  Texture,     // paints the line texture, tiled in canvas space, through a round brush
};

struct Brush {
  BrushKind kind = BrushKind::SoftCrayon;
  float size = 64;  // diameter in canvas pixels (for stickers: the longer side)

  static Brush SoftCrayon(float size = 64) { return {BrushKind::SoftCrayon, size}; }
  static Brush HardMarker(float size = 48) { return {BrushKind::HardMarker, size}; }
  static Brush Chalk(float size = 72) { return {BrushKind::Chalk, size}; }
  static Brush Sticker(float size = 160) { return {BrushKind::Sticker, size}; }
  static Brush Texture(float size = 96) { return {BrushKind::Texture, size}; }
  bool operator==(const Brush&) const = default;
};

struct LineConfiguration {
  Brush brush;
  KitColor color = KitColor::NewBlack();  // unused by stickers and the texture brush (alpha still counts for texture)
  // Multiplies the brush's own distance between dabs. At 1 that is the step that makes a
  // smooth line: 1/16 of the diameter, at least 1 px, for the painting brushes (finer steps
  // look the same); the sticker's drawn size for stickers. 2 doubles the gap.
  float spacing = 1;
  float scale = 1;  // multiplies brush.size
  // Sticker picture, or texture brush pattern (RGBA; its alpha counts).
  std::shared_ptr<engine::Picture> texture;

  // brush.size * scale, clamped to 1..kMaxDiameter.
  float Diameter() const;
  static constexpr float kMaxDiameter = 1024;

  // The app-wide current line.
  static LineConfiguration& Current();
};

}  // namespace paintkit
