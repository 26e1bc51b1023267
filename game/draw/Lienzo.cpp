#include "game/draw/Lienzo.h"

#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/World.h"

using namespace engine;
using namespace Assets::Scripts::Draw;

void Lienzo::Start() {
  rect = RectTransform::Of(GetGameObject());
  collider = GetComponent<BoxCollider2D>();
  if (!collider) collider = GetGameObject()->AddComponent<BoxCollider2D>();
  collider->size = rect->Size();
}

DrawingTool* Lienzo::ToolFor(const DrawingToolButton* button) const {
  for (size_t i = 0; i < ToolButtons.size() && i < Tools.size(); ++i)
    if (ToolButtons[i] == button) return Tools[i];
  return nullptr;
}

Vec3 Lienzo::WorldPoint(Vec2 screen) const {
  Camera* camera = Camera::Main();
  Vec3 p = camera ? camera->ScreenToWorld(screen) : Vec3{screen.x, screen.y, 0};
  p.z = 0;
  return p;
}

bool Lienzo::OnCanvas(Vec3 p) const { return collider && collider->OverlapPoint(p.XY()); }

void Lienzo::Begin(Vec3 p) {
  DrawingTool* tool = CurrentTool();
  if (!tool || !OnCanvas(p)) return;
  tool->SortingOrder = static_cast<int>(undoStack.size());
  tool->BeginTouch(p);
}

void Lienzo::End(Vec3 p) {
  DrawingTool* tool = CurrentTool();
  if (!tool) return;
  auto element = OnCanvas(p) ? tool->EndTouch(p) : tool->EndTouch(std::nullopt);
  if (element) undoStack.push_back(std::move(element));
}

void Lienzo::Update() {
  if (!CurrentTool() && ToolButtons.size() > 1) SelectDrawingTool(ToolButtons[1]);
  if (Input::TouchCount() == 0) return;
  Touch touch = Input::GetTouch(0);
  Vec3 p = WorldPoint(touch.position);
  switch (touch.phase) {
    case TouchPhase::Began:
      Log::Debug("TouchPhase.Began");
      Begin(p);
      break;
    case TouchPhase::Moved:
      Log::Debug("TouchPhase.Moved");
      if (CurrentTool() && OnCanvas(p)) CurrentTool()->Moved(p);
      break;
    case TouchPhase::Ended:
      Log::Debug("TouchPhase.Ended");
      End(p);
      break;
    default:
      break;
  }
}

// The mouse only while no finger is on the screen; a finger's own pointer events are left to
// the per-frame touch handling above.
void Lienzo::OnPointerDown(const PointerEventData& data) {
  if (data.pointerId != -1 || Input::TouchCount() > 0) return;
  Begin(WorldPoint(data.position));
}

void Lienzo::OnDrag(const PointerEventData& data) {
  if (data.pointerId != -1 || Input::TouchCount() > 0) return;
  Vec3 p = WorldPoint(data.position);
  if (CurrentTool() && OnCanvas(p)) CurrentTool()->Moved(p);
}

void Lienzo::OnPointerUp(const PointerEventData& data) {
  if (data.pointerId != -1 || Input::TouchCount() > 0) return;
  End(WorldPoint(data.position));
}

void Lienzo::SelectDrawingTool(DrawingToolButton* button) {
  if (DrawingTool* tool = ToolFor(button)) SetCurrentTool(tool);
  for (DrawingToolButton* b : ToolButtons)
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
    if (tool && !dynamic_cast<EraserTool*>(tool) && ColorPallete_) ColorPallete_->ScrollToColor(tool->GetColor());
  }
}

void Lienzo::ColorPicked(Color color) {
  DrawingTool* tool = CurrentTool();
  if (!tool || dynamic_cast<EraserTool*>(tool)) return;
  tool->SetColor(color);
  for (DrawingToolButton* b : ToolButtons)
    if (b && b->IsActive) {
      b->ChangeColor(color);
      break;
    }
}

void Lienzo::StickerPicked(std::shared_ptr<Sprite> sprite) {
  auto* tool = dynamic_cast<StickerTool*>(CurrentTool());
  if (!tool) return;
  tool->Sticker = sprite;
  for (DrawingToolButton* b : ToolButtons)
    if (b && b->IsActive) {
      if (b->ToolColorImage) b->ToolColorImage->sprite = sprite;
      break;
    }
}

void Lienzo::Undo() {
  Log::Debug("Undo clicked");
  if (undoStack.empty()) {
    Log::Debug("No elements to undo");
    return;
  }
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
