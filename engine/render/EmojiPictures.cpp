#include "engine/render/EmojiPictures.h"

#include <SDL_ttf.h>

#include <filesystem>
#include <optional>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/core/Picture.h"
#include "engine/core/PictureCache.h"
#include "engine/render/Font.h"

namespace engine {
namespace {

struct EmojiFont {
  std::shared_ptr<Font> font;
  uint64_t source = 0;  // what the cache entries are made from
};

// Each font file is looked at once a run. The file stands for every emoji drawn from it: its
// path, size and change time key their cache entries.
const EmojiFont* Open(const std::string& file) {
  static std::unordered_map<std::string, std::optional<EmojiFont>> fonts;
  auto [it, fresh] = fonts.try_emplace(file);
  if (!fresh) return it->second ? &*it->second : nullptr;
  std::error_code ec;
  auto bytes = std::filesystem::file_size(file, ec);
  auto changed = ec ? std::filesystem::file_time_type{} : std::filesystem::last_write_time(file, ec);
  if (ec) {
    Log::Warning("No colour emoji font at " + file + " (install fonts-noto-color-emoji): emoji pictures are left out");
    return nullptr;
  }
  // A file that is no font says so itself.
  auto font = Font::FromFile(file);
  if (!font) return nullptr;
  uint64_t source = PictureCache::Hash(file + "\n" + std::to_string(bytes) + "\n" +
                                       std::to_string(static_cast<long long>(changed.time_since_epoch().count())));
  it->second = EmojiFont{std::move(font), source};
  return &*it->second;
}

std::shared_ptr<Picture> Draw(Font& font, const std::string& utf8) {
  TTF_Font* ttf = font.AtSize(EmojiPictures::kSize);
  if (!ttf) return nullptr;
  SDL_Surface* surface = TTF_RenderUTF8_Blended(ttf, utf8.c_str(), SDL_Color{255, 255, 255, 255});
  // Setting the size again empties the font's glyph cache: these big colour bitmaps are in
  // the pictures now, and the font lives for the whole run.
  TTF_SetFontSize(ttf, EmojiPictures::kSize);
  if (!surface) {
    Log::Warning("Emoji " + utf8 + " could not be drawn: " + TTF_GetError());
    return nullptr;
  }
  return Picture::Adopt(surface);
}

}  // namespace

std::shared_ptr<Picture> EmojiPictures::Glyph(const std::string& utf8) { return Glyph(utf8, Font::ColorEmojiFile()); }

std::shared_ptr<Picture> EmojiPictures::Glyph(const std::string& utf8, const std::string& fontFile) {
  const EmojiFont* font = Open(fontFile);
  if (!font) return nullptr;
  return PictureCache::Load("emoji:" + utf8, kSize, 0, font->source, [&] { return Draw(*font->font, utf8); });
}

}  // namespace engine
