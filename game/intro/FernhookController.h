#pragma once
// The maker-logo intro: the emblem bounces in, the jingle plays once, then the main menu
// opens; a tap once the emblem has landed opens the menu at once. A scene component, on the
// intro's full-screen tap area; Hook and Source are objects of its own scene (weak handles).
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/input/Pointer.h"

class FernhookController : public engine::Behaviour, public engine::PointerHandler {
 public:
  engine::Ref<engine::Transform> Hook;
  engine::Ref<engine::AudioSource> Source;
  std::shared_ptr<engine::AudioClip> IntroMusic;
  float MusicDelay = 1.2f;  // seconds the emblem takes to bounce in, and the pause before the jingle

  // The scene the intro opens when it ends.
  static constexpr const char* kNextScene = "TottleMainMenu";

  // A child who taps after the emblem landed is not kept waiting for the jingle's end.
  void OnPointerDown(const engine::PointerEventData&) override;

 protected:
  void Start() override;

 private:
  static engine::Task Play(engine::Ref<FernhookController> self);
  void OpenMenu();

  bool landed_ = false, leaving_ = false;
};
