#include "scenes/common/SceneKit.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/EventSystem.h"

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

SpriteRenderer* AddSprite(const std::string& name, Transform* parent, std::shared_ptr<Sprite> sprite, Vec3 at,
                          int order, const std::string& layer) {
  GameObject* go = CreateGameObject(name, parent);
  go->GetTransform()->SetPosition(at);
  auto* sr = go->AddComponent<SpriteRenderer>();
  sr->sprite = std::move(sprite);
  sr->SetSortingOrder(order);
  sr->SetSortingLayerName(layer);
  return sr;
}

SpriteRenderer* AddCoverBackground(Transform* parent, const std::string& picture, Vec3 at, int order, float artHeight) {
  Rect view = Camera::Main() ? Camera::Main()->VisibleWorldRect() : Rect{0, 0, 2208, 1242};
  float cover = std::max({1.0f, view.width / 2208, view.height / artHeight});
  return AddSprite("Background", parent,
                   Picture(picture, static_cast<int>(2208 * cover), static_cast<int>(artHeight * cover)), at, order);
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

namespace {

// The drape is 2400 x 1400; its cloth (above the scalloped hem) spans the top 1318.
constexpr float kCurtainW = 2400, kCurtainH = 1400, kHemDrop = 1376 - 700;

// The screen's half view in world units ("expand": wider or taller screens see more).
void HalfView(int sw, int sh, float& halfW, float& halfH) {
  float ppu = std::min(sw / 2208.0f, sh / 1242.0f);
  halfW = ppu > 0 ? sw / ppu / 2 : 1104;
  halfH = ppu > 0 ? sh / ppu / 2 : 621;
}

// The open place for a view: taller views than the default one move it up with them, so the
// closed place y0 / -7 and the hem keep their proportions.
float OpenPlace(float y0, float halfH) { return halfH > 621 ? y0 * halfH / 621 : y0; }

// The drape is drawn from three bands of its picture, in picture rows from the top: the
// valance, one band of the folds (the same all the way down to the hem, so it is stretched
// over rows 254-1266, under the other two) and the hem.
struct CurtainBand {
  const char* name;
  float top, height;  // in the picture
  float shownTop, shownHeight;
  int order;
};
constexpr CurtainBand kCurtainBands[] = {{"curtain_top", 0, 264, 0, 264, 1000},
                                         {"curtain_body", 600, 8, 254, 1012, 999},
                                         {"curtain_hem", 1256, 144, 1256, 144, 1000}};

// Sizes the drape for a view, its open place at y0: closed (y0 / -7), the cloth's top reaches
// the view's top; open, the hem is above it. Both hold with some room to spare as long as y0
// leaves the hem above the view when open.
void FitCurtain(Transform* cloth, float y0, float halfW, float halfH) {
  float lift = -y0 / 7;
  float scaleY = std::max((halfH - lift) / (kCurtainH / 2), 1.0f) * 1.01f;
  scaleY = std::min(scaleY, std::max((y0 - halfH) / kHemDrop, 0.0f));
  float scaleX = std::max(scaleY, 2 * halfW / kCurtainW * 1.01f);
  cloth->SetLocalScale({scaleX / scaleY, 1, 1});
  const int w = static_cast<int>(kCurtainW * scaleY + 0.5f);
  for (size_t i = 0; i < cloth->ChildCount() && i < std::size(kCurtainBands); ++i) {
    Transform* part = cloth->GetChild(i);
    auto* band = part->GetGameObject()->GetComponent<SpriteRenderer>();
    if (!band) continue;
    const CurtainBand& b = kCurtainBands[i];
    const float shown = b.shownHeight * scaleY;
    part->SetLocalPosition({0, (kCurtainH / 2 - b.shownTop - b.shownHeight / 2) * scaleY, 0});
    part->SetLocalScale({1, b.shownHeight / b.height, 1});
    // Bigger than the screen and on it only between scenes: held only while it shows (a refit
    // lets go of the old size). A band keeps its aspect when rasterised, so it is asked a bit
    // taller than it is (its width decides) and scaled to its place by what it came out as.
    band->sprite.reset();
    const std::string name = std::string("ui/") + b.name;
    const int h = static_cast<int>(b.height * scaleY * 1.1f) + 4;
    band->LoadWhileOnScreen(
        [name, w, h, shown, part] {
          auto sprite = Picture(name, w, h);
          if (Vec2 size = sprite ? sprite->WorldSize() : Vec2{}; size.x > 0 && size.y > 0)
            part->SetLocalScale({w / size.x, shown / size.y, 1});
          return sprite;
        },
        {float(w), b.height * scaleY});
  }
}

// Refits the drape when the window changes shape, so a maximised or narrowed window is still
// covered edge to edge. The menus keep moving the curtain between the places they read at
// their start; the cloth below it follows the places that fit the view now.
class CurtainFit : public Behaviour {
 public:
  float baseY0 = 1550, placedY0 = 1550, fittedY0 = 1550;
  int width = 0, height = 0;
  Transform* cloth = nullptr;  // a child: destroyed with this object

  void LateUpdate() override {
    if (!cloth) return;
    int sw, sh;
    Camera::ScreenSize(sw, sh);
    if (sw != width || sh != height) {
      width = sw, height = sh;
      float halfW, halfH;
      HalfView(sw, sh, halfW, halfH);
      fittedY0 = OpenPlace(baseY0, halfH);
      FitCurtain(cloth, fittedY0, halfW, halfH);
    }
    float y = GetTransform()->Position().y, offset = 0;
    if (fittedY0 != placedY0) {
      float closed = -placedY0 / 7, t = (y - closed) / (placedY0 - closed);
      offset = -fittedY0 / 7 + t * (fittedY0 + fittedY0 / 7) - y;
    }
    if (cloth->LocalPosition().y != offset) cloth->SetLocalPosition({0, offset, 0});
  }
};

}  // namespace

Transform* BuildCurtain(float y0) {
  int sw = 0, sh = 0;
  Camera::ScreenSize(sw, sh);
  float halfW, halfH;
  HalfView(sw, sh, halfW, halfH);
  const float placed = OpenPlace(y0, halfH);
  GameObject* go = CreateGameObject("Courtain");
  go->GetTransform()->SetPosition({0, placed, 0});
  Transform* cloth = CreateGameObject("CourtainCloth", go->GetTransform())->GetTransform();
  for (const CurtainBand& b : kCurtainBands) {
    auto* band = CreateGameObject(b.name, cloth)->AddComponent<SpriteRenderer>();
    band->SetSortingLayerName("modal2");
    band->SetSortingOrder(b.order);
  }
  FitCurtain(cloth, placed, halfW, halfH);
  auto* fit = go->AddComponent<CurtainFit>();
  fit->baseY0 = y0, fit->placedY0 = fit->fittedY0 = placed;
  fit->width = sw, fit->height = sh;
  fit->cloth = cloth;
  return go->GetTransform();
}

}  // namespace scenes
