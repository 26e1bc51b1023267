/*
 * Squashes the button's object on a press: Start sets the resting scale and hooks Pressed to the
 * click, and Pressed applies the small scale and starts Squash, which waits and restores `from`.
 */
#include "game/intro/ButtonClickEffect.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"

using namespace engine;

namespace Assets::Scripts::Effects {

void ButtonClickEffect::Start() {
  Button* button = GetComponent<Button>();
  if (!button) {
    Log::Warning("ButtonClickEffect on '" + GetGameObject()->Name() + "' has no button");
    return;
  }
  // The listener holds a handle and tests it, so a click after this component is gone does
  // nothing.
  Ref<ButtonClickEffect> self = this;
  button->onClick.AddListener([self] {
    if (self) self->Pressed();
  });
  GetTransform()->SetLocalScale(from);
}

void ButtonClickEffect::Pressed() {
  Button* button = GetComponent<Button>();
  if (!button || !button->IsActiveAndEnabled()) return;
  GetTransform()->SetLocalScale(to);
  StartCoroutine(Squash(this));
}

Task ButtonClickEffect::Squash(Ref<ButtonClickEffect> self) {
  co_await Wait(3.0 * Time::FixedDeltaTime());
  self->GetTransform()->SetLocalScale(self->from);
}

}  // namespace Assets::Scripts::Effects
