/*
 * Runs the intro as one coroutine, Play, launched by Start: emblem bounce, jingle, then the next
 * scene. A pointer press after the bounce cuts the jingle short. Both ways out meet in OpenMenu.
 */
#include "game/intro/FernhookController.h"

#include "engine/base/Log.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "game/core/GameMaster.h"

using namespace engine;

void FernhookController::Start() { StartCoroutine(Play(this)); }

Task FernhookController::Play(Ref<FernhookController> self) {
  // A negative MusicDelay counts as 0. The bounce and the wait share this value, so landed_ turns
  // true when the bounce is due to end.
  const double delay = self->MusicDelay > 0 ? self->MusicDelay : 0;
  if (Transform* hook = self->Hook.Get()) Tween::Scale(hook, 1.0f, delay).SetEase(Ease::OutBounce);
  co_await Wait(delay);
  self->landed_ = true;

  double length = 0;
  if (!self->IntroMusic) {
    Log::Warning("Intro: no jingle; opening the menu at once");
  } else if (AudioSource* source = self->Source.Get()) {
    // The jingle is music: a parent who switched music off hears nothing.
    if (GameMaster* gm = GameMaster::instance()) source->SetVolume(gm->MusicVolume);
    source->loop = false;
    source->clip = self->IntroMusic;
    source->Play();
    length = self->IntroMusic->Length();
  } else {
    Log::Warning("Intro: no audio source for the jingle");
    length = self->IntroMusic->Length();
  }
  co_await Wait(length);
  self->OpenMenu();
}

void FernhookController::OnPointerDown(const PointerEventData&) {
  if (landed_) OpenMenu();
}

void FernhookController::OpenMenu() {
  // The coroutine and a tap can both get here; the first sets leaving_, so the scene loads once.
  if (leaving_) return;
  leaving_ = true;
  SceneManager::LoadScene(kNextScene);
}
