#pragma once
// A free drawing surface without the painting kit: the current tool lays sprite objects
// along the finger (or the mouse, while no finger is down), and each finished stroke or
// sticker is one undo step. Its tool row and palettes are wired to it by the scene.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/input/Pointer.h"
#include "engine/physics/Physics2D.h"
#include "engine/ui/RectTransform.h"
#include "game/draw/ColorPallete.h"
#include "game/draw/DrawingTool.h"
#include "game/draw/DrawingToolButton.h"

class Lienzo : public engine::Behaviour, public engine::PointerHandler, public IPalleteListener {
 public:
  std::vector<engine::Ref<Assets::Scripts::Draw::DrawingTool>> Tools;
  std::vector<engine::Ref<Assets::Scripts::Draw::DrawingToolButton>> ToolButtons;
  engine::Ref<engine::BoxCollider2D> collider;
  engine::Ref<ColorPallete> ColorPallete_;
  engine::Ref<SpritePallete> StickerPallete;
  engine::Ref<engine::RectTransform> rect;
  std::vector<std::unique_ptr<Assets::Scripts::Draw::DrawElement>> undoStack;

  Assets::Scripts::Draw::DrawingTool* CurrentTool() const { return currentTool_.Get(); }
  void SetCurrentTool(Assets::Scripts::Draw::DrawingTool* tool) { currentTool_ = tool; }
  // The tool that belongs to a button: the one at the button's index in Tools.
  Assets::Scripts::Draw::DrawingTool* ToolFor(const Assets::Scripts::Draw::DrawingToolButton* button) const;

  void SelectDrawingTool(Assets::Scripts::Draw::DrawingToolButton* button);
  void ColorPicked(engine::Color color) override;
  void StickerPicked(std::shared_ptr<engine::Sprite> sprite) override;
  void Undo();
  void Trash();

  void OnPointerDown(const engine::PointerEventData& data) override;
  void OnDrag(const engine::PointerEventData& data) override;
  void OnPointerUp(const engine::PointerEventData& data) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  Assets::Scripts::Draw::DrawingToolButton* ActiveButton() const;
  engine::Vec3 WorldPoint(engine::Vec2 screen) const;
  bool OnCanvas(engine::Vec3 p) const;
  void Begin(engine::Vec3 p);
  void Move(engine::Vec3 p);
  void End(engine::Vec3 p);
  // Indices into this frame's mouse samples: the main button's press and its release, or
  // the number of samples when there is none.
  struct MouseSpan {
    size_t press, release;
  };
  MouseSpan ThisFramesMouse() const;
  void MouseMoves(size_t from, size_t to);
  uint64_t mouseMovedFrame_ = UINT64_MAX;
  bool mousePressed_ = false;  // the mouse pressed on the canvas and not yet released
  engine::Ref<Assets::Scripts::Draw::DrawingTool> currentTool_;
};
