#include "game/draw/SpritePictures.h"

#include <SDL_ttf.h>

#include <filesystem>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/render/Font.h"
#include "engine/base/Log.h"
#include "engine/core/PictureCache.h"
#include "engine/render/Renderer.h"
#include "engine/core/Resources.h"

using namespace engine;

namespace Assets::Scripts::Draw {
namespace {
struct Entry {
  std::weak_ptr<Sprite> sprite;
  std::shared_ptr<Picture> picture;
};
std::unordered_map<const Sprite*, Entry>& Table() {
  static std::unordered_map<const Sprite*, Entry> table;
  return table;
}
std::shared_ptr<Sprite> Upload(std::shared_ptr<Picture> picture) {
  Renderer* r = Renderer::Current();
  if (!picture || !r) return nullptr;
  auto texture = r->CreateTexture(*picture);
  if (!texture) return nullptr;
  auto sprite = Sprite::FromTexture(texture);
  SpritePictures::Register(sprite, picture);
  return sprite;
}
}  // namespace

void SpritePictures::Register(const std::shared_ptr<Sprite>& sprite, std::shared_ptr<Picture> picture) {
  if (!sprite) return;
  auto& table = Table();
  // Drop entries whose sprite is gone, so the table stays as small as the live palettes.
  std::erase_if(table, [](auto& kv) { return kv.second.sprite.expired(); });
  table[sprite.get()] = {sprite, std::move(picture)};
}

std::shared_ptr<Picture> SpritePictures::Of(const std::shared_ptr<Sprite>& sprite) {
  if (!sprite) return nullptr;
  auto it = Table().find(sprite.get());
  if (it == Table().end() || it->second.sprite.lock() != sprite) return nullptr;
  return it->second.picture;
}

std::shared_ptr<Sprite> SpritePictures::Load(const std::string& path, int width, int height) {
  return Upload(Resources::LoadPicture(path, width, height));
}

namespace {
constexpr const char* kEmojiFont = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
// The color emoji font is a bitmap font: it renders at its one native size.
constexpr int kEmojiSize = 109;

std::shared_ptr<Picture> RenderEmoji(const std::string& utf8) {
  static std::shared_ptr<Font> font = Font::FromFile(kEmojiFont);
  TTF_Font* ttf = font ? font->AtSize(kEmojiSize) : nullptr;
  if (!ttf) {
    Log::Warning("Emoji font missing: sticker " + utf8 + " not made");
    return nullptr;
  }
  SDL_Surface* surface = TTF_RenderUTF8_Blended(ttf, utf8.c_str(), SDL_Color{255, 255, 255, 255});
  // Setting the size again empties the font's glyph cache: these big color bitmaps are in the
  // sticker pictures now, and the font lives for the whole run.
  TTF_SetFontSize(ttf, kEmojiSize);
  if (!surface) {
    Log::Warning("Emoji " + utf8 + " could not be rendered: " + TTF_GetError());
    return nullptr;
  }
  return Picture::Adopt(surface);
}
}  // namespace

// Drawing a color emoji decodes its bitmap and scales it on every call: each page would pay
// for the whole sticker palette again, so the pictures are kept in the picture cache, made
// again when the font file changes.
std::shared_ptr<Sprite> SpritePictures::Emoji(const std::string& utf8) {
  // The font file stands for every emoji drawn from it: its path, size and change time, looked
  // at once a run. Without it there is nothing to key them by (and drawing says why).
  static const std::optional<uint64_t> font = []() -> std::optional<uint64_t> {
    std::error_code ec;
    auto bytes = std::filesystem::file_size(kEmojiFont, ec);
    if (ec) return std::nullopt;
    auto changed = std::filesystem::last_write_time(kEmojiFont, ec);
    if (ec) return std::nullopt;
    return PictureCache::Hash(std::string(kEmojiFont) + "\n" + std::to_string(bytes) + "\n" +
                              std::to_string(changed.time_since_epoch().count()));
  }();
  if (!font) return Upload(RenderEmoji(utf8));
  return Upload(PictureCache::Load("emoji:" + utf8, kEmojiSize, 0, *font, [&] { return RenderEmoji(utf8); }));
}

void SpritePictures::Clear() { Table().clear(); }

}  // namespace Assets::Scripts::Draw
