/*
 * Feeds finger and mouse positions to the current drawing tool and keeps the finished elements for
 * undo. Fingers are polled in Update; the mouse comes through the pointer callbacks, with Update
 * adding the moves of a held button. Both paths meet in Begin, Move and End, which convert nothing
 * themselves and expect world points. Choosing a button sets the tool and its palette, and palette
 * picks then change that tool.
 */
#include "game/draw/Lienzo.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"

using namespace engine;
using namespace Assets::Scripts::Draw;

void Lienzo::Start() {
  rect = RectTransform::Of(GetGameObject());
  collider = GetComponent<BoxCollider2D>();
  if (!collider) collider = GetGameObject()->AddComponent<BoxCollider2D>();
  // The size is taken once, here; OnCanvas tests against this collider, and without one no stroke
  // can begin.
  collider->size = rect->Size();
}

DrawingTool* Lienzo::ToolFor(const DrawingToolButton* button) const {
  // The two lists are matched by index, so they must be kept in the same order; a button beyond
  // the shorter list has no tool.
  for (size_t i = 0; i < ToolButtons.size() && i < Tools.size(); ++i)
    if (ToolButtons[i] == button) return Tools[i].Get();
  return nullptr;
}

DrawingToolButton* Lienzo::ActiveButton() const {
  for (const Ref<DrawingToolButton>& b : ToolButtons)
    if (b && b->IsActive) return b.Get();
  return nullptr;
}

Vec3 Lienzo::WorldPoint(Vec2 screen) const {
  Camera* camera = Camera::Main();
  Vec3 p = camera ? camera->ScreenToWorld(screen) : Vec3{screen.x, screen.y, 0};
  // Flattened to z 0, so that the pencil's spacing is measured in the canvas plane alone.
  p.z = 0;
  return p;
}

bool Lienzo::OnCanvas(Vec3 p) const { return collider && collider->OverlapPoint(p.XY()); }

void Lienzo::Begin(Vec3 p) {
  DrawingTool* tool = CurrentTool();
  if (!tool || !OnCanvas(p)) return;
  // Each new stroke sorts above the finished ones: with three on the stack, numbered 0 to 2, the
  // next gets 3. Undo frees the top number for reuse.
  tool->SortingOrder = static_cast<int>(undoStack.size());
  tool->BeginTouch(p);
}

void Lienzo::End(Vec3 p) {
  DrawingTool* tool = CurrentTool();
  if (!tool) return;
  // A release off the canvas must still reach the tool, or its stroke would stay open. The tool
  // returns null when no stroke had begun, and then no empty undo step is added.
  auto element = OnCanvas(p) ? tool->EndTouch(p) : tool->EndTouch(std::nullopt);
  if (element) undoStack.push_back(std::move(element));
}

void Lienzo::Move(Vec3 p) {
  // Points off the canvas are skipped. When the pointer comes back, the pencil joins the last
  // point inside to the new one with a straight row of marks.
  if (CurrentTool() && OnCanvas(p)) CurrentTool()->Moved(p);
}

// Every position the first finger went through since the last frame reaches the tool, in
// order: the stroke begins at the press, passes each move and ends at the release.
void Lienzo::Update() {
  // The second button is the default, tried again each frame while there is no current tool.
  if (!CurrentTool() && ToolButtons.size() > 1) SelectDrawingTool(ToolButtons[1].Get());
  // A drag is reported only when the pointer ends a frame somewhere new; a hand that went
  // out and came back within the frame still moved, so a held mouse is fed from here too.
  if (mousePressed_ && !Input::GetMouseButton(0)) mousePressed_ = false;
  // Without a release this frame, release equals the number of samples, so the moves are taken to
  // the end.
  if (mousePressed_ && Input::TouchCount() == 0) MouseMoves(0, ThisFramesMouse().release);
  if (Input::TouchCount() == 0) return;
  Touch touch = Input::GetTouch(0);
  switch (touch.phase) {
    case TouchPhase::Began:
      Log::Debug("TouchPhase.Began");
      break;
    case TouchPhase::Moved:
      Log::Debug("TouchPhase.Moved");
      break;
    case TouchPhase::Ended:
      Log::Debug("TouchPhase.Ended");
      break;
    default:
      return;
  }
  std::vector<PointerSample> samples = Input::TouchSamples(touch.fingerId);
  // With no samples recorded, the touch's own phase and position stand in as a single one.
  if (samples.empty()) samples.push_back({touch.phase, touch.position});
  for (const PointerSample& s : samples) {
    Vec3 p = WorldPoint(s.position);
    if (s.phase == TouchPhase::Began)
      Begin(p);
    else if (s.phase == TouchPhase::Moved)
      Move(p);
    else if (s.phase == TouchPhase::Ended)
      End(p);
  }
}

// The mouse only while no finger is on the screen; a finger's own pointer events are left to
// the per-frame touch handling above. The callbacks come once a frame, so each walks this
// frame's mouse samples: from the press, through the moves, to the release and no further.
Lienzo::MouseSpan Lienzo::ThisFramesMouse() const {
  const auto& samples = Input::MouseSamples();
  // The sample count means "none" for both fields. Press, move, move, release gives {0, 3}; the
  // same without the release gives {0, 3} too, where 3 is now the count.
  MouseSpan span{samples.size(), samples.size()};
  for (size_t i = 0; i < samples.size(); ++i) {
    if (samples[i].button != 0) continue;
    if (samples[i].phase == TouchPhase::Began && span.press == samples.size()) span.press = i;
    if (samples[i].phase == TouchPhase::Ended) {
      span.release = i;
      // A press after this release is not recorded, so OnPointerDown then falls back to the
      // event's position.
      break;
    }
  }
  return span;
}

void Lienzo::MouseMoves(size_t from, size_t to) {
  // Update, OnDrag and the press and release callbacks can all ask for the same frame's moves; the
  // first one feeds them and the others must not lay them twice.
  if (mouseMovedFrame_ == Time::FrameCount()) return;  // this frame's moves went in already
  mouseMovedFrame_ = Time::FrameCount();
  const auto& samples = Input::MouseSamples();
  for (size_t i = from; i < to && i < samples.size(); ++i)
    if (samples[i].phase == TouchPhase::Moved) Move(WorldPoint(samples[i].position));
}

void Lienzo::OnPointerDown(const PointerEventData& data) {
  if (data.pointerId != -1 || Input::TouchCount() > 0) return;
  mousePressed_ = true;
  MouseSpan span = ThisFramesMouse();
  if (span.press == Input::MouseSamples().size()) {
    Begin(WorldPoint(data.position));
    return;
  }
  Begin(WorldPoint(Input::MouseSamples()[span.press].position));
  // Moves before the press are no part of the stroke. This call also marks the frame, so an OnDrag
  // that follows cannot feed them from index 0.
  MouseMoves(span.press + 1, span.release);
}

void Lienzo::OnDrag(const PointerEventData& data) {
  if (data.pointerId != -1 || Input::TouchCount() > 0) return;
  if (Input::MouseSamples().empty()) {
    Move(WorldPoint(data.position));
    return;
  }
  MouseMoves(0, ThisFramesMouse().release);
}

void Lienzo::OnPointerUp(const PointerEventData& data) {
  if (data.pointerId != -1 || Input::TouchCount() > 0) return;
  mousePressed_ = false;
  MouseSpan span = ThisFramesMouse();
  if (span.release == Input::MouseSamples().size()) {
    End(WorldPoint(data.position));
    return;
  }
  // The remaining moves go in before End, since the tool ignores moves once its stroke is closed.
  MouseMoves(0, span.release);
  End(WorldPoint(Input::MouseSamples()[span.release].position));
}

void Lienzo::SelectDrawingTool(DrawingToolButton* button) {
  if (DrawingTool* tool = ToolFor(button)) SetCurrentTool(tool);
  // Clearing all the buttons first leaves at most one active, which ActiveButton relies on.
  for (const Ref<DrawingToolButton>& b : ToolButtons)
    if (b) b->UnselectTool();
  if (button) button->SelectTool();
  DrawingTool* tool = CurrentTool();
  if (auto* sticker = dynamic_cast<StickerTool*>(tool)) {
    if (ColorPallete_) ColorPallete_->GetGameObject()->SetActive(false);
    if (StickerPallete) {
      StickerPallete->GetGameObject()->SetActive(true);
      StickerPallete->ScrollToImage(sticker->Sticker);
    }
  } else {
    if (ColorPallete_) ColorPallete_->GetGameObject()->SetActive(true);
    if (StickerPallete) StickerPallete->GetGameObject()->SetActive(false);
    // The palette scrolls to the color the tool already has. The eraser is left out because its
    // color is fixed to white.
    if (tool && !dynamic_cast<EraserTool*>(tool) && ColorPallete_) ColorPallete_->ScrollToColor(tool->GetColor());
  }
}

void Lienzo::ColorPicked(Color color) {
  DrawingTool* tool = CurrentTool();
  if (!tool || dynamic_cast<EraserTool*>(tool)) return;
  tool->SetColor(color);
  if (DrawingToolButton* active = ActiveButton()) active->ChangeColor(color);
}

void Lienzo::StickerPicked(std::shared_ptr<Sprite> sprite) {
  auto* tool = dynamic_cast<StickerTool*>(CurrentTool());
  if (!tool) return;
  // Takes effect with the next sticker; those already placed keep the sprite they were given in
  // BeginTouch.
  tool->Sticker = sprite;
  DrawingToolButton* active = ActiveButton();
  if (active && active->ToolColorImage) active->ToolColorImage->sprite = sprite;
}

void Lienzo::Undo() {
  Log::Debug("Undo clicked");
  if (undoStack.empty()) {
    Log::Debug("No elements to undo");
    return;
  }
  // Objects that are already gone give null and are skipped.
  for (auto& ref : undoStack.back()->SceneObjects)
    if (GameObject* go = ref.Get()) Destroy(go);
  undoStack.pop_back();
  Log::Debug("element removed");
}

void Lienzo::Trash() {
  Log::Debug("Trash clicked");
  if (undoStack.empty()) {
    Log::Debug("No elements to undo");
    return;
  }
  for (auto& element : undoStack) {
    for (auto& ref : element->SceneObjects)
      if (GameObject* go = ref.Get()) Destroy(go);
    Log::Debug("element removed");
  }
  undoStack.clear();
}
