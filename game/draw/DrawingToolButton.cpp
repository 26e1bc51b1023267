/*
 * Passes a click on a tool button to the game manager and switches the button's look when told to.
 */
#include "game/draw/DrawingToolButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Tween.h"
#include "engine/ui/Button.h"
#include "game/core/SoundManager.h"
#include "game/draw/DrawingGameManager.h"

using namespace engine;

namespace Assets::Scripts::Draw {

void DrawingToolButton::Start() {
  if (auto* button = GetComponent<Button>()) {
    Ref<DrawingToolButton> self = this;
    button->onClick.AddListener([self] {
      if (self) self->ToolClicked();
    });
  }
}

void DrawingToolButton::ToolClicked() {
  if (SoundManager* sm = SoundManager::instance()) sm->PlayTick();
  if (GameManager) GameManager->ToolPicked(this);
}

// IsActive changes together with the two images: Lienzo finds the active button by it, so the flag
// and the look must agree.
void DrawingToolButton::SelectTool() {
  if (UnselectedToolImage) UnselectedToolImage->SetEnabled(false);
  if (SelectedToolImage) SelectedToolImage->SetEnabled(true);
  IsActive = true;
}

void DrawingToolButton::UnselectTool() {
  if (UnselectedToolImage) UnselectedToolImage->SetEnabled(true);
  if (SelectedToolImage) SelectedToolImage->SetEnabled(false);
  IsActive = false;
}

// The button stores no color itself; without an image the call does nothing.
void DrawingToolButton::ChangeColor(Color color) {
  if (SpriteRenderer* image = ToolColorImage.Get()) Tween::Tint(image, color, 0.25);
}

}  // namespace Assets::Scripts::Draw
