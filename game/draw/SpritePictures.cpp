/*
 * Makes sprites from pictures and keeps a table that leads from a sprite back to its picture. Load
 * and Emoji get a picture and hand it to Upload, which has the Renderer make a texture, wraps it
 * in a sprite and registers the pair; Of later finds the picture by the sprite's address.
 */
#include "game/draw/SpritePictures.h"

#include <unordered_map>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/render/EmojiPictures.h"
#include "engine/render/Renderer.h"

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
  // With no picture or no current Renderer the caller gets a null sprite and the table is left
  // untouched.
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
  // A new sprite may be given the address of a dead one, so the weak handle must also lead to this
  // very sprite before its picture is returned.
  if (it == Table().end() || it->second.sprite.lock() != sprite) return nullptr;
  return it->second.picture;
}

std::shared_ptr<Sprite> SpritePictures::Load(const std::string& path, int width, int height) {
  return Upload(Resources::LoadPicture(path, width, height));
}

std::shared_ptr<Sprite> SpritePictures::Emoji(const std::string& utf8) { return Upload(EmojiPictures::Glyph(utf8)); }

void SpritePictures::Clear() { Table().clear(); }

}  // namespace Assets::Scripts::Draw
