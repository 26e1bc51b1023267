#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

std::vector<Canvas*>& Registry() {
  static std::vector<Canvas*> all;
  return all;
}

float SafeScale(float s) { return std::isfinite(s) && s > 1e-6f ? s : 1.0f; }

// A disabled canvas hides everything under it, nested canvases included.
bool ShownByAncestors(const Canvas* canvas) {
  for (const Transform* t = canvas->GetTransform()->Parent(); t; t = t->Parent())
    if (auto* c = t->GetGameObject()->GetComponent<Canvas>(); c && !c->Enabled()) return false;
  return true;
}

}  // namespace

Canvas::Canvas() { Registry().push_back(this); }

Canvas::~Canvas() { std::erase(Registry(), this); }

const std::vector<Canvas*>& Canvas::All() { return Registry(); }

void Canvas::Awake() {
  RectTransform::Of(GetGameObject());
  UpdateLayout();
}

bool Canvas::IsRootCanvas() const {
  for (const Transform* t = GetTransform()->Parent(); t; t = t->Parent())
    if (t->GetGameObject()->GetComponent<Canvas>()) return false;
  return true;
}

const Canvas* Canvas::RootCanvas() const {
  const Canvas* root = this;
  for (const Transform* t = GetTransform()->Parent(); t; t = t->Parent())
    if (auto* c = t->GetGameObject()->GetComponent<Canvas>()) root = c;
  return root;
}

Canvas* Canvas::RootCanvas() { return const_cast<Canvas*>(static_cast<const Canvas*>(this)->RootCanvas()); }

bool Canvas::IsScreenOverlay() const { return RootCanvas()->renderMode == RenderMode::ScreenSpaceOverlay; }

float Canvas::ScaleFactor() const {
  const Canvas* root = RootCanvas();
  auto* scaler = root->GetComponent<CanvasScaler>();
  if (!scaler) return 1;
  int w, h;
  Camera::ScreenSize(w, h);
  return SafeScale(scaler->ScaleFactorFor(w, h));
}

Vec2 Canvas::CanvasSize() const {
  int w, h;
  Camera::ScreenSize(w, h);
  float s = ScaleFactor();
  return {w / s, h / s};
}

Affine2D Canvas::WorldToScreenMatrix() const {
  int w, h;
  Camera::ScreenSize(w, h);
  float s = ScaleFactor();
  // Canvas units about the root's centre, y up, to window pixels, y down.
  Affine2D canvasToScreen{s, 0, 0, -s, w * 0.5f, h * 0.5f, 0};
  return canvasToScreen * RootCanvas()->GetTransform()->WorldToLocal();
}

Vec3 Canvas::ScreenToWorld(Vec2 screenPx) const { return WorldToScreenMatrix().Inverse().Apply(Vec3(screenPx)); }

void Canvas::UpdateLayout() {
  if (!GetGameObject()) return;
  RectTransform* rt = RectTransform::Of(GetGameObject());
  if (IsRootCanvas()) {
    int w, h;
    Camera::ScreenSize(w, h);
    float s = ScaleFactor();
    Vec2 size{w / s, h / s};
    if (rt->Pivot() != Vec2{0.5f, 0.5f}) rt->SetPivot({0.5f, 0.5f});
    if (rt->SizeDelta() != size) rt->SetSizeDelta(size);
    // Sit on the camera so a canvas unit is a world unit at the reference resolution.
    Camera* cam = Camera::Main();
    Vec3 eye = cam ? cam->GetTransform()->Position() : Vec3{};
    float ppu = cam ? cam->PixelsPerUnit(w, h) : std::min(w / 2208.0f, h / 1242.0f);
    float z = eye.z + (renderMode == RenderMode::ScreenSpaceCamera ? planeDistance : 0.0f);
    Transform* t = GetTransform();
    float k = s / SafeScale(ppu);
    Vec3 parentScale = t->Parent() ? t->Parent()->LossyScale() : Vec3::One();
    auto div = [](float a, float b) { return std::fabs(b) > 1e-6f ? a / b : a; };
    t->SetRotation(0);
    t->SetLocalScale({div(k, parentScale.x), div(k, parentScale.y), div(1, parentScale.z)});
    t->SetPosition({eye.x, eye.y, z});
  }
  // Setters lay their own subtrees at once (the canvas size above included); the walk is
  // only needed after what they do not see: reparents, objects and components coming and
  // going, active flags.
  const uint64_t version = Transform::HierarchyVersion();
  if (laid_ && version == laidVersion_) return;
  laid_ = true;
  laidVersion_ = version;
  ++treeLayouts_;
  rt->LayoutSubtree();
}

uint64_t Canvas::TreeLayouts() { return treeLayouts_; }

// Once a frame, so raw Transform reads are current after a resize or reparent.
void Canvas::LateUpdate() {
  if (IsRootCanvas()) UpdateLayout();
}

void Canvas::UpdateAll() {
  // A copy: laying out never adds canvases, but be safe against re-entry.
  std::vector<Canvas*> all = Registry();
  for (Canvas* c : all)
    if (c->GetGameObject() && !c->IsDestroying() && c->IsRootCanvas()) c->UpdateLayout();
}

void Canvas::Collect(const GameObject* object, std::vector<Graphic*>& out) const {
  if (!object->ActiveInHierarchy() || object->IsDestroying()) return;
  if (object != GetGameObject()) {
    if (auto* nested = object->GetComponent<Canvas>()) {
      nestedSorting_.emplace_back(nested, nested->overrideSorting);
      if (!nested->Enabled() || nested->overrideSorting) return;
    }
  }
  for (auto& c : object->Components())
    if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->IsActiveAndEnabled()) out.push_back(g);
  for (Transform* child : object->GetTransform()->Children()) Collect(child->GetGameObject(), out);
}

const std::vector<Graphic*>& Canvas::CachedDrawList() const {
  // Walked again only when the hierarchy or a nested canvas's own sorting changed.
  const uint64_t version = Transform::HierarchyVersion();
  bool fresh = drawListKnown_ && drawListVersion_ == version;
  for (size_t i = 0; fresh && i < nestedSorting_.size(); ++i)
    fresh = nestedSorting_[i].first->overrideSorting == nestedSorting_[i].second;
  if (fresh) return drawList_;
  drawList_.clear();
  nestedSorting_.clear();
  drawListVersion_ = version;
  drawListKnown_ = true;
  Collect(GetGameObject(), drawList_);
  return drawList_;
}

std::vector<Graphic*> Canvas::DrawList() const {
  if (!GetGameObject() || !DrawsItself()) return {};
  return CachedDrawList();
}

std::vector<Canvas*> Canvas::DrawingCanvasesTopFirst() {
  std::vector<Canvas*> list;
  for (Canvas* c : Registry())
    if (c->IsActiveAndEnabled() && c->DrawsItself() && ShownByAncestors(c)) list.push_back(c);
  auto key = [](const Canvas* c) {
    return std::make_tuple(c->IsScreenOverlay() ? 1 : 0, c->SortingLayerId(), c->SortingOrder(), c->CreationIndex());
  };
  std::sort(list.begin(), list.end(), [&](const Canvas* a, const Canvas* b) { return key(a) > key(b); });
  return list;
}

void Canvas::Draw(const RenderContext& context) {
  if (!GetGameObject() || !DrawsItself() || !ShownByAncestors(this)) return;
  if (IsRootCanvas()) UpdateLayout();
  Affine2D worldToScreen = WorldToScreenMatrix();
  RenderContext own = context;
  for (Graphic* g : DrawList()) {  // a copy: drawing may change the hierarchy
    // Each graphic is its own drawer, so one appearing leaves its neighbours' items matched.
    own.drawer = reinterpret_cast<uintptr_t>(g);
    own.clip = RectMask::ClipFor(*g->GetGameObject());
    if (context.clip.w >= 0 && own.clip.w >= 0 && !SDL_IntersectRect(&own.clip, &context.clip, &own.clip)) continue;
    if (own.clip.w < 0) own.clip = context.clip;
    g->DrawGraphic(own, worldToScreen * g->GetTransform()->LocalToWorld());
  }
}

float CanvasScaler::ScaleFactorFor(int screenW, int screenH) const {
  if (uiScaleMode == UiScaleMode::ConstantPixelSize) return SafeScale(scaleFactor);
  if (screenW <= 0 || screenH <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  float rw = screenW / referenceResolution.x, rh = screenH / referenceResolution.y;
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand:
      return std::min(rw, rh);
    case ScreenMatchMode::Shrink:
      return std::max(rw, rh);
    case ScreenMatchMode::MatchWidthOrHeight: {
      // Blend in log space so halfway between 2x and 0.5x is 1x.
      float m = Clamp01(matchWidthOrHeight);
      return std::pow(2.0f, Lerp(std::log2(rw), std::log2(rh), m));
    }
  }
  return 1;
}

}  // namespace engine
