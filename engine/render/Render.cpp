/*
 * Turns the draw calls of renderables into work for the back-end, done at once or collected as
 * DrawItems for later. World-space sprites go through DrawSprite into DrawSpriteScreen, and each
 * primitive either fills an item for Record or calls the back-end with the clip. Textures take
 * version numbers from one shared counter, so a reader that remembers a version can ask which
 * texels changed since. Renderables join a shared list when built and leave it when destroyed;
 * nothing here locks the list or the counters.
 */
#include "engine/render/Render.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/RenderBackend.h"

namespace engine {

// ---- Sorting layers ----

namespace {
const std::array<std::string, 4> kLayerNames = {"Default", "Effects", "modal1", "modal2"};
}

int SortingLayers::IdOf(const std::string& name) {
  for (size_t i = 0; i < kLayerNames.size(); ++i)
    if (kLayerNames[i] == name) return int(i);
  return 0;
}

const std::string& SortingLayers::NameOf(int id) {
  if (id < 0 || id >= int(kLayerNames.size())) return kLayerNames[0];
  return kLayerNames[size_t(id)];
}

// ---- Texture ----

namespace {
// Raised before each use and shared by every texture, so versions start at 1 and no two textures
// get the same one.
uint64_t gTextureVersions = 0;
}  // namespace

Texture::Texture(int width, int height, std::unique_ptr<TextureImage> image, const RenderBackend* owner,
                 std::weak_ptr<const RenderBackend*> life)
    : image_(std::move(image)),
      owner_(owner),
      life_(std::move(life)),
      width_(width),
      height_(height),
      version_(++gTextureVersions),
      changeBase_(version_) {}

// An expired life_ means the back-end was destroyed first, so the image is told to let go before
// its own destructor runs.
Texture::~Texture() {
  if (image_ && life_.expired()) image_->Abandon();
}

SDL_Texture* Texture::Sdl() const { return Empty() ? nullptr : image_->Sdl(); }

void Texture::Update(const void* rgba, int pitch, const SDL_Rect* area) {
  if (!rgba) return;
  SDL_Rect all{0, 0, width_, height_}, part = all;
  if (area && !SDL_IntersectRect(area, &all, &part)) return;
  if (!Empty()) {
    // rgba starts at the requested corner; clipping may have moved it.
    int ox = area ? part.x - area->x : 0, oy = area ? part.y - area->y : 0;
    // An area at (-3, -2) is clipped to start at (0, 0), so the source skips 2 rows and 3 pixels
    // of 4 bytes: 2 * pitch + 12 bytes.
    image_->Update(static_cast<const uint8_t*>(rgba) + size_t(oy) * size_t(pitch) + size_t(ox) * 4, pitch, part);
  }
  MarkChanged(part);
}

void Texture::MarkChanged(const SDL_Rect& part) {
  if (changed_.w <= 0 || changed_.h <= 0)
    changed_ = part;
  else
    SDL_UnionRect(&changed_, &part, &changed_);
  version_ = ++gTextureVersions;
}

// Just two starting points can be answered: the current version, with an empty area, and
// changeBase_, with the union of the changes since. If the base is 5 and two updates made versions
// 6 and 7, asking with 7 or 5 succeeds, but 6 fails because changed_ does not keep the two updates
// apart.
bool Texture::ChangedSince(uint64_t seen, SDL_Rect& area) const {
  if (seen == version_) {
    area = {0, 0, 0, 0};
    return true;
  }
  if (seen != changeBase_) return false;
  area = changed_;
  return true;
}

void Texture::SettleChanges() {
  changeBase_ = version_;
  changed_ = {0, 0, 0, 0};
}

// ---- Sprite ----

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> texture, Vec2 pivot, float pixelsPerUnit) {
  auto sprite = std::make_shared<Sprite>();
  if (texture) sprite->rect = {0, 0, float(texture->Width()), float(texture->Height())};
  sprite->texture = std::move(texture);
  sprite->pivot = pivot;
  sprite->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 1;
  return sprite;
}

// ---- RenderContext ----

namespace {
// A width of 0 is still a real clip and is passed on; a negative one means no limit.
const SDL_Rect* ClipOrNull(const SDL_Rect& clip) { return clip.w >= 0 ? &clip : nullptr; }
}  // namespace

// Numbers items within an unbroken run of one drawer: drawers 7, 7, 9 get indexes 0, 1, 0. An item
// whose bounds come out empty is not stored, so it uses up no index.
void RenderContext::Record(DrawItem&& item) const {
  item.drawer = drawer;
  item.clip = clip;
  item.index = (!record->empty() && record->back().drawer == drawer) ? record->back().index + 1 : 0;
  if (item.texture) item.textureVersion = item.texture->Version();
  DrawList::Finish(item, screenWidth, screenHeight);
  if (item.bounds.w > 0 && item.bounds.h > 0) record->push_back(std::move(item));
}

void RenderContext::DrawSprite(const Sprite& sprite, const Affine2D& world, Color tint) const {
  DrawSpriteScreen(sprite, worldToScreen * world, tint);
}

// The sprite's local quad spans its world size around the pivot with y up, so a screen
// matrix coming from the world (or a canvas) carries the flip to y down.
void RenderContext::DrawSpriteScreen(const Sprite& sprite, const Affine2D& screen, Color tint) const {
  if (!backend || !sprite.texture || sprite.texture->Empty() || tint.a <= 0) return;
  if (sprite.texture->Width() <= 0 || sprite.texture->Height() <= 0) return;
  if (record) {
    DrawItem item;
    item.kind = DrawItem::Kind::Sprite;
    // The copied sprite shares ownership of its texture, which keeps the raw pointer below valid
    // until the item is drawn.
    item.sprite = sprite;
    item.texture = sprite.texture.get();
    item.screen = screen;
    item.color = tint;
    Record(std::move(item));
    return;
  }
  backend->DrawSprite(sprite, screen, tint, ClipOrNull(clip));
}

void RenderContext::FillQuadScreen(const Rect& local, const Affine2D& screen, Color color) const {
  if (!backend || color.a <= 0) return;
  if (record) {
    DrawItem item;
    item.kind = DrawItem::Kind::Quad;
    item.local = local;
    item.screen = screen;
    item.color = color;
    Record(std::move(item));
    return;
  }
  backend->FillQuad(local, screen, color, ClipOrNull(clip));
}

void RenderContext::DrawGeometry(const Texture* texture, const std::vector<SDL_Vertex>& vertices) const {
  if (!backend || vertices.size() < 3) return;
  if (record) {
    DrawItem item;
    item.kind = DrawItem::Kind::Geometry;
    // This keeps a raw pointer, so the caller's texture has to stay alive until the recorded item
    // has been drawn.
    item.texture = texture;
    item.vertices = vertices;
    Record(std::move(item));
    return;
  }
  backend->DrawGeometry(texture, vertices, ClipOrNull(clip));
}

bool RenderContext::DrawsOnCpu() const { return backend && backend->DrawsOnCpu(); }

namespace {
DrawItem SpriteItem(const RenderContext& context, const Sprite& sprite, const Affine2D& screen) {
  DrawItem item;
  item.kind = DrawItem::Kind::Sprite;
  item.sprite = sprite;
  item.texture = sprite.texture.get();
  item.screen = screen;
  item.clip = context.clip;
  DrawList::Finish(item, context.screenWidth, context.screenHeight);
  return item;
}
}  // namespace

SDL_Rect RenderContext::SpriteBounds(const Sprite& sprite, const Affine2D& screen) const {
  return SpriteItem(*this, sprite, screen).bounds;
}

SDL_Rect RenderContext::SpriteTexelsOnScreen(const Sprite& sprite, const Affine2D& screen,
                                             const SDL_Rect& texels) const {
  return DrawList::TexelsOnScreen(SpriteItem(*this, sprite, screen), texels);
}

bool RenderContext::DrawLayer(Texture& layer, const SDL_Rect& layerArea, const SDL_Rect& part,
                              const std::vector<LayerPart>& parts) const {
  return backend && backend->DrawLayer(layer, layerArea, part, parts, ClipOrNull(clip));
}

// ---- Renderable registry ----

namespace {
std::vector<Renderable*>& Registry() {
  static std::vector<Renderable*> all;
  return all;
}
uint64_t nextCreation = 0;
uint64_t removals = 0;
}  // namespace

namespace detail {
// Lets the Renderer notice renderables destroyed while it draws.
uint64_t RenderableRemovals() { return removals; }
}  // namespace detail

Renderable::Renderable() : creation_(nextCreation++) { Registry().push_back(this); }

Renderable::~Renderable() {
  ++removals;
  auto& all = Registry();
  // Usually the newest goes first (scene teardown), so search from the back.
  auto it = std::find(all.rbegin(), all.rend(), this);
  // A reverse iterator's base() lies one element further on, so it is advanced first: in {A, B, C}
  // a match on B has its base at C, and next(it).base() is B. Erasing keeps the rest in creation
  // order.
  if (it != all.rend()) all.erase(std::next(it).base());
}

const std::vector<Renderable*>& Renderable::All() { return Registry(); }

}  // namespace engine
