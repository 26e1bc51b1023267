/*
 * Draws emoji pictures from the font file that Font::ColorEmojiFile names.
 */
#include "engine/render/EmojiPictures.h"
#include "engine/render/Font.h"

namespace engine {

std::shared_ptr<Picture> EmojiPictures::Glyph(const std::string& utf8) { return Glyph(utf8, Font::ColorEmojiFile()); }

}  // namespace engine
