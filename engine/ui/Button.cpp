/*
 * Turns pointer events into a count of presses, a tint and click callbacks. ApplyTint derives the
 * look from interactable and that count; it runs on state changes and again in LateUpdate, so a
 * direct write to interactable still shows.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Graphic.h"

namespace engine {

void ClickEvent::AddListener(std::function<void()> listener) {
  // Calling an empty std::function throws, so empty ones are dropped here.
  if (listener) listeners_.push_back(std::move(listener));
}

void ClickEvent::Invoke() {
  auto copy = listeners_;
  for (auto& listener : copy) listener();
}

Graphic* Button::TargetGraphic() const {
  if (Graphic* g = targetGraphic.Get(); g && !g->IsDestroying()) return g;
  return GetGameObject() ? GetComponent<Graphic>() : nullptr;
}

void Button::SetInteractable(bool value) {
  interactable = value;
  ApplyTint();
}

void Button::ApplyTint() {
  // Only on a change: walking the children every frame would cost every button.
  if (spritesDisabled_ != !interactable) TintSprites(!interactable);
  Graphic* g = TargetGraphic();
  if (!g) return;
  // Disabled wins over pressed: with one pointer down and interactable false, the graphic gets
  // disabledTint.
  g->SetTint(!interactable ? disabledTint : pressCount_ > 0 ? pressedTint : normalTint);
}

void Button::TintSprites(bool disabled) {
  spritesDisabled_ = disabled;
  if (!GetGameObject()) return;
  for (SpriteRenderer* sr : GetGameObject()->GetComponentsInChildren<SpriteRenderer>(true))
    sr->SetTint(disabled ? disabledTint : Color::White());
}

void Button::OnEnable() { ApplyTint(); }

void Button::OnDisable() {
  pressCount_ = 0;
  // No longer driving the look: leave the graphic as it is without us.
  if (Graphic* g = TargetGraphic()) g->SetTint(Color::White());
  if (spritesDisabled_) TintSprites(false);
}

void Button::OnPointerDown(const PointerEventData&) {
  if (!IsActiveAndEnabled()) return;
  // Counted even while not interactable, so the pressed look appears if the button becomes
  // interactable during the hold.
  ++pressCount_;
  ApplyTint();
}

void Button::OnPointerUp(const PointerEventData&) {
  // OnDisable zeroes the count, so a release arriving afterwards must not take it below zero.
  if (pressCount_ > 0) --pressCount_;
  if (IsActiveAndEnabled()) ApplyTint();
}

void Button::OnPointerClick(const PointerEventData&) {
  if (!interactable || !IsActiveAndEnabled()) return;
  onClick.Invoke();
}

}  // namespace engine
