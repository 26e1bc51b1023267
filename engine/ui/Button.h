#pragma once
// A pressable UI element. onClick fires once per press that began on the button and was
// released over it, while the button is interactable and active. Its target graphic (the
// Graphic on the same object unless set) shows pressed and disabled looks through the
// graphic's tint, leaving the graphic's own color alone; sprites drawn below it take the
// disabled look too. Drags that begin on it pass to a scroll view above it. Owned by its
// GameObject; holds a weak handle to the target graphic.
#include <functional>
#include <vector>

#include "engine/base/Math.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/input/Pointer.h"
#include "engine/ui/EventSystem.h"

namespace engine {

class Graphic;

// Listeners called in the order they were added; Invoke works on a copy, so a listener may
// add or remove listeners.
class ClickEvent {
 public:
  void AddListener(std::function<void()> listener);
  void RemoveAllListeners() { listeners_.clear(); }
  size_t ListenerCount() const { return listeners_.size(); }
  void Invoke();

 private:
  std::vector<std::function<void()>> listeners_;
};

class Button : public Behaviour, public PointerHandler, public DragPolicy {
 public:
  ClickEvent onClick;
  bool interactable = true;
  Ref<Graphic> targetGraphic;  // null: the Graphic on this object
  Color normalTint = Color::White();
  Color pressedTint{0.78f, 0.78f, 0.78f, 1};
  Color disabledTint{0.78f, 0.78f, 0.78f, 0.5f};

  void SetInteractable(bool value);
  bool IsPressed() const { return pressCount_ > 0; }
  Graphic* TargetGraphic() const;

  void OnPointerDown(const PointerEventData&) override;
  void OnPointerUp(const PointerEventData&) override;
  void OnPointerClick(const PointerEventData&) override;
  bool TakesDrags() const override { return false; }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override { ApplyTint(); }

 private:
  void ApplyTint();
  // The disabled look on the sprite renderers of this object and its children (a button
  // drawn with sprites has only a clear hit area as its graphic).
  void TintSprites(bool disabled);
  int pressCount_ = 0;  // pointers holding it down
  bool spritesDisabled_ = false;
};

}  // namespace engine
