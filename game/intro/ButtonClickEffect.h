#pragma once
// A quick squash on every press of the button on the same object: the object's scale goes
// to `to` for three physics steps, then back to `from`. Points only at its own button.
#include "engine/base/Math.h"
#include "engine/core/Component.h"

namespace Assets::Scripts::Effects {

class ButtonClickEffect : public engine::Behaviour {
 public:
  engine::Vec3 from{1, 1, 1};
  engine::Vec3 to{0.95f, 0.95f, 0.95f};

 protected:
  void Start() override;

 private:
  void Pressed();
  static engine::Task Squash(engine::Ref<ButtonClickEffect> self);
};

}  // namespace Assets::Scripts::Effects
