#pragma once
// A Canvas draws the UI Graphics under it, in hierarchy order (parents before children, a
// depth-first walk), skipping inactive objects, disabled graphics and subtrees of nested
// canvases that sort on their own. A root canvas's rect is the screen in canvas units; it
// places its Transform at the main camera (world units and canvas units line up) so UI world
// positions are world positions for both render modes. Owned by its GameObject; it points at
// the Graphics it draws only while drawing or hit-testing.
// CanvasScaler, on a root canvas's object, picks canvas units per screen pixel.
#include <utility>
#include <vector>

#include "engine/base/Math.h"
#include "engine/core/Component.h"
#include "engine/render/Render.h"

namespace engine {

class Graphic;
class RectTransform;

enum class RenderMode {
  ScreenSpaceOverlay,  // above everything, in its own sorting order among overlays
  ScreenSpaceCamera,   // at planeDistance in front of the camera, sorted among the sprites
};

class Canvas : public Renderable {
 public:
  Canvas();
  ~Canvas() override;

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  float planeDistance = 100;  // world z of a camera canvas, from the camera
  // A nested canvas with this set draws its subtree itself, by its own sorting layer and
  // order; without it, its graphics draw as part of the parent canvas.
  bool overrideSorting = false;

  // No Canvas above it in the hierarchy.
  bool IsRootCanvas() const;
  Canvas* RootCanvas();
  const Canvas* RootCanvas() const;
  // The canvas that draws this one's graphics: itself when root or overriding sorting.
  bool DrawsItself() const { return IsRootCanvas() || overrideSorting; }

  // Screen pixels per canvas unit (from the root's CanvasScaler, else 1).
  float ScaleFactor() const;
  // The root's rect size in canvas units: the screen divided by the scale factor.
  Vec2 CanvasSize() const;
  // World (the canvas tree's world space) to screen pixels, and back on the canvas plane.
  Affine2D WorldToScreenMatrix() const;
  Vec3 ScreenToWorld(Vec2 screenPx) const;

  // Sizes and places a root canvas for the current screen and lays its tree out when the
  // hierarchy changed since its last walk.
  void UpdateLayout();
  // Whole-tree walks of UpdateLayout so far, over all canvases: a still screen adds none.
  static uint64_t TreeLayouts();
  // UpdateLayout on every live root canvas.
  static void UpdateAll();

  // What this canvas draws, in drawing order (empty unless it DrawsItself).
  std::vector<Graphic*> DrawList() const;
  // Canvases that draw themselves, active and enabled, topmost first: overlays above camera
  // canvases, then by sorting layer, order and creation, as the Renderer stacks them.
  static std::vector<Canvas*> DrawingCanvasesTopFirst();
  static const std::vector<Canvas*>& All();

  void Draw(const RenderContext& context) override;
  bool IsScreenOverlay() const override;

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  void Collect(const GameObject* object, std::vector<Graphic*>& out) const;
  const std::vector<Graphic*>& CachedDrawList() const;

  bool laid_ = false;
  uint64_t laidVersion_ = 0;
  static inline uint64_t treeLayouts_ = 0;
  // The draw list as last collected, the hierarchy version then, and each nested canvas met
  // with its overrideSorting then (a plain field, so looked at on every use).
  mutable std::vector<Graphic*> drawList_;
  mutable std::vector<std::pair<const Canvas*, bool>> nestedSorting_;
  mutable uint64_t drawListVersion_ = 0;
  mutable bool drawListKnown_ = false;
};

enum class ScreenMatchMode {
  MatchWidthOrHeight,  // blend width and height matching by matchWidthOrHeight (0 width, 1 height)
  Expand,              // the whole reference fits: min of the two ratios
  Shrink,              // the reference fills the screen: max of the two ratios
};

enum class UiScaleMode { ConstantPixelSize, ScaleWithScreenSize };

class CanvasScaler : public Component {
 public:
  UiScaleMode uiScaleMode = UiScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{2208, 1242};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;
  float matchWidthOrHeight = 0;
  float scaleFactor = 1;               // ConstantPixelSize
  float referencePixelsPerUnit = 100;  // kept for scripts; sprites here carry their own

  // Screen pixels per canvas unit for a screen of this size.
  float ScaleFactorFor(int screenW, int screenH) const;
};

}  // namespace engine
