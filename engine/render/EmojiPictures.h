#pragma once
// Emoji glyphs drawn by the colour emoji font into pictures, for stickers and puzzle pieces.
// Drawing a colour emoji decodes its bitmap and scales it on every call, so each glyph is kept
// in the picture cache, made again when the font file changes. Main thread only (fonts are).
#include <memory>
#include <string>

namespace engine {

class Picture;

class EmojiPictures {
 public:
  // The glyph as the font draws it, at the font's one native size (straight alpha, the
  // font's own box). Null when the font is missing (logged once a run) or the glyph does not
  // draw (logged): callers leave that picture out. The platform back-end's
  // (engine/render/<platform>/): the desktop draws from the system's font, the browser reads
  // the same pictures drawn at build time.
  static std::shared_ptr<Picture> Glyph(const std::string& utf8);
  // The same from another emoji font file.
  static std::shared_ptr<Picture> Glyph(const std::string& utf8, const std::string& fontFile);

  // The colour emoji font is a bitmap font: it draws at this one size.
  static constexpr int kSize = 109;
};

}  // namespace engine
