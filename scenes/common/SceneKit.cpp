#include "scenes/common/SceneKit.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/EventSystem.h"
#include "engine/Renderer.h"
#include "engine/World.h"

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
  GameObject* go = CreateGameObject("Courtain");
  go->GetTransform()->SetPosition({0, y0, 0});
  auto* sr = go->AddComponent<SpriteRenderer>();
  // Tall enough to cover the screen when closed at y0 / -7 and to be out of sight when open.
  sr->sprite = Picture("ui/curtain", 2400, 1700);
  sr->SetSortingLayerName("modal2");
  sr->SetSortingOrder(1000);
  return go->GetTransform();
}

}  // namespace scenes
