#include "scenes/common/SceneKit.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/render/Renderer.h"
#include "engine/core/World.h"

using namespace engine;

namespace scenes {

void BuildCameraAndEvents(Color background) {
  GameObject* cam = CreateGameObject("Main Camera");
  cam->AddComponent<Camera>()->backgroundColor = background;
  CreateGameObject("EventSystem")->AddComponent<EventSystem>();
}

Canvas* BuildCanvas(const std::string& name, const std::string& sortingLayer, int order) {
  GameObject* go = CreateGameObject(name);
  auto* canvas = go->AddComponent<Canvas>();
  canvas->renderMode = RenderMode::ScreenSpaceCamera;
  canvas->planeDistance = 100;
  canvas->SetSortingLayerName(sortingLayer);
  canvas->SetSortingOrder(order);
  auto* scaler = go->AddComponent<CanvasScaler>();
  scaler->uiScaleMode = UiScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {2208, 1242};
  scaler->screenMatchMode = ScreenMatchMode::Expand;
  return canvas;
}

std::shared_ptr<Sprite> Picture(const std::string& path, int w, int h) {
  Renderer* r = Renderer::Current();
  if (!r) return nullptr;
  // Rasterised at the size it takes on this screen (never above its reference size) and shown
  // at its world size through pixels per unit: a 1280 x 720 window makes a third of the pixels.
  float scale = std::min({1.0f, r->Width() / 2208.0f, r->Height() / 1242.0f});
  if (!(scale > 0) || scale >= 0.999f) return r->LoadSprite(path, w, h);
  int sw = std::max(1, static_cast<int>(w * scale + 0.5f)), sh = std::max(1, static_cast<int>(h * scale + 0.5f));
  auto loaded = r->LoadSprite(path, sw, sh);
  if (!loaded) return nullptr;
  auto sprite = std::make_shared<Sprite>(*loaded);
  sprite->pixelsPerUnit = loaded->pixelsPerUnit * sw / static_cast<float>(w);
  return sprite;
}

SpriteRenderer* AddSprite(const std::string& name, Transform* parent, std::shared_ptr<Sprite> sprite, Vec3 at, int order,
                          const std::string& layer) {
  GameObject* go = CreateGameObject(name, parent);
  go->GetTransform()->SetPosition(at);
  auto* sr = go->AddComponent<SpriteRenderer>();
  sr->sprite = std::move(sprite);
  sr->SetSortingOrder(order);
  sr->SetSortingLayerName(layer);
  return sr;
}

SpriteRenderer* AddCoverBackground(Transform* parent, const std::string& picture, Vec3 at, int order) {
  Rect view = Camera::Main() ? Camera::Main()->VisibleWorldRect() : Rect{0, 0, 2208, 1242};
  float cover = std::max({1.0f, view.width / 2208, view.height / 1242});
  return AddSprite("Background", parent, Picture(picture, static_cast<int>(2208 * cover), static_cast<int>(1242 * cover)),
                   at, order);
}

RectTransform* AddBox(const std::string& name, Transform* parent, Vec2 position, Vec2 size, Vec2 anchor) {
  RectTransform* rt = RectTransform::Of(CreateGameObject(name, parent));
  rt->SetAnchors(anchor, anchor);
  rt->SetSize(size);
  rt->SetAnchoredPosition(position);
  return rt;
}

Button* AddPictureButton(const std::string& name, Transform* parent, const std::string& picture, Vec2 position,
                         Vec2 size, std::function<void()> onClick, Vec2 anchor) {
  RectTransform* rt = AddBox(name, parent, position, size, anchor);
  auto* image = rt->GetGameObject()->AddComponent<Image>();
  image->sprite = Picture(picture, static_cast<int>(size.x), static_cast<int>(size.y));
  image->preserveAspect = true;
  auto* button = rt->GetGameObject()->AddComponent<Button>();
  if (onClick) button->onClick.AddListener(std::move(onClick));
  return button;
}

Transform* BuildCurtain(float y0) {
  // The drape is 2400 x 1400; its cloth (above the scalloped hem) spans the top 1318.
  constexpr float kW = 2400, kH = 1400, kHemDrop = 1376 - 700;
  // The screen's half view in world units ("expand": wider or taller screens see more).
  int sw = 0, sh = 0;
  Camera::ScreenSize(sw, sh);
  float ppu = std::min(sw / 2208.0f, sh / 1242.0f);
  float halfW = ppu > 0 ? sw / ppu / 2 : 1104, halfH = ppu > 0 ? sh / ppu / 2 : 621;
  // Taller views than the default one move the open place up with them, so the closed place
  // y0 / -7 and the hem keep their proportions.
  if (halfH > 621) y0 *= halfH / 621;
  // Closed, the cloth's top reaches the view's top; open, the hem is above it. Both hold
  // with some room to spare as long as y0 leaves the hem above the view when open.
  float lift = -y0 / 7;
  float scaleY = std::max((halfH - lift) / (kH / 2), 1.0f) * 1.01f;
  scaleY = std::min(scaleY, std::max((y0 - halfH) / kHemDrop, 0.0f));
  float scaleX = std::max(scaleY, 2 * halfW / kW * 1.01f);
  GameObject* go = CreateGameObject("Courtain");
  go->GetTransform()->SetPosition({0, y0, 0});
  go->GetTransform()->SetLocalScale({scaleX / scaleY, 1, 1});
  auto* sr = go->AddComponent<SpriteRenderer>();
  // Bigger than the screen and on it only between scenes: held only while it shows.
  const int w = static_cast<int>(kW * scaleY + 0.5f), h = static_cast<int>(kH * scaleY + 0.5f);
  sr->LoadWhileOnScreen([w, h] { return Picture("ui/curtain", w, h); }, {float(w), float(h)});
  sr->SetSortingLayerName("modal2");
  sr->SetSortingOrder(1000);
  return go->GetTransform();
}

}  // namespace scenes
