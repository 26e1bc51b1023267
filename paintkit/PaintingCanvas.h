#pragma once
// The page on screen (on the object named "PaintingCanvas"): owns the page's PaintCanvas,
// shows paint and outline through two textures updated where they changed in the input's
// frame, takes strokes in world coordinates, undoes, clears and saves at frame end. Holds
// the page and textures by shared_ptr and points at no other object.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/base/Math.h"
#include "engine/render/Render.h"
#include "paintkit/PageConfiguration.h"
#include "paintkit/PaintCanvas.h"

namespace engine {
class World;
}

namespace paintkit {

class PaintingCanvas : public engine::Renderable {
 public:
  PaintingCanvas();
  ~PaintingCanvas() override;

  // Set before the component wakes (in the scene builder).
  int pixelWidth = 2048, pixelHeight = 1536;  // the paint layer's resolution
  engine::Vec2 worldSize{0, 0};               // size in the world; 0 = one unit per canvas pixel
  std::shared_ptr<PageConfiguration> page;    // null: the selected page

  // Called when a stroke ends, with its last input position in world coordinates: this
  // canvas's own callback, then the app-wide one the game installs.
  using StrokeEndedCallback = std::function<void(engine::Vec2 worldPosition)>;
  StrokeEndedCallback onStrokeEnded;
  static void SetStrokeEndedCallback(StrokeEndedCallback callback);

  // The live canvas created last, or null.
  static PaintingCanvas* Current();

  // Off: the page is always drawn as it is, never from its display-size layer (for tests
  // and benchmarks comparing the two).
  static inline bool displayLayers = true;

  // The page is being left (a curtain falls over it): strokes end and none begins, and when
  // the page is shown from its display-size layer, its page-sized texture goes at once instead
  // of with the scene, so it is not held beside the curtain.
  void LeavingPage();

  // Takes back the last stroke or clear; nothing when there is none. Saves at frame end.
  bool Undo();
  // Empties the page as one undoable step and saves; nothing when it already is empty.
  bool Clear();
  bool CanUndo() const { return canvas_ && canvas_->UndoSteps() > 0; }

  // Strokes in world coordinates, with the current LineConfiguration. 0 when refused.
  int BeginStroke(engine::Vec2 world);
  void MoveStroke(int stroke, engine::Vec2 world);
  void EndStroke(int stroke, engine::Vec2 world);
  void EndStroke(int stroke);  // at its last position
  void EndAllStrokes();
  int ActiveStrokeCount() const { return canvas_ ? canvas_->ActiveStrokeCount() : 0; }

  engine::Vec2 WorldToCanvas(engine::Vec2 world) const;
  engine::Vec2 CanvasToWorld(engine::Vec2 canvasPx) const;
  engine::Vec2 WorldSize() const;
  bool ContainsWorld(engine::Vec2 world) const;

  // Null before Awake.
  PaintCanvas* Canvas() { return canvas_.get(); }
  const std::shared_ptr<PageConfiguration>& Page() const { return page; }
  // True while a change is not yet handed to the saver.
  bool HasUnsavedChanges() const;
  // Hands the current page to the saver now (normally done at frame end).
  void SaveNow();
  // Uploads what changed to the paint texture (done in LateUpdate and before drawing).
  void UploadTexture();
  const std::shared_ptr<engine::Texture>& PaintTexture() const { return paintTexture_; }

  void Draw(const engine::RenderContext& context) override;

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void Open();
  void EndOfFrame();
  bool EnsureTextures();
  // Shown scaled on a CPU target, the page is drawn from a layer at display size (the paint
  // with the outline over it): a full redraw copies it instead of resampling both, and a
  // stroke redraws only its part of it. False: draw the page itself.
  bool DrawFromLayer(const engine::RenderContext& context, const engine::Affine2D& screen);
  void ShowLayer(const engine::RenderContext& context) const;  // where it was drawn for
  void DropLayer();

  std::unique_ptr<PaintCanvas> canvas_;
  std::shared_ptr<engine::Texture> paintTexture_, outlineTexture_;
  std::shared_ptr<engine::Sprite> paintSprite_, outlineSprite_;
  bool texturesTried_ = false;
  std::shared_ptr<engine::Texture> layerTexture_;
  std::shared_ptr<engine::Sprite> layerSprite_;
  SDL_Rect layerArea_{0, 0, 0, 0};  // the screen pixels the layer holds
  engine::Affine2D layerScreen_;    // the page's placement it was drawn for
  PixelRect layerDirty_;            // canvas pixels changed since it was drawn
  bool layerRefused_ = false;       // the page is not opaque: drawn as it is from then on
  bool leaving_ = false;            // LeavingPage was called
  engine::World* world_ = nullptr;
  int hook_ = 0;
  uint64_t savedRevision_ = 0;
  // Worked out once when the page opens: asking the file system on every save could stall
  // the frame right after the saver's flushes.
  std::string savePath_, iconPath_;
  std::map<int, engine::Vec2> lastWorld_;  // per live stroke
};

}  // namespace paintkit
