/*
 * Fades a shuffled list of pictures in and out on one renderer, in a coroutine without an end.
 * Start decides whether the cycle can run and whether the badge shows, by comparing the number of
 * pictures with the count kept in GameMaster. A click writes the present number back as that
 * count, so the badge returns on a later visit only if the list has grown past it.
 */
#include "game/menus/MoreGamesButtonController.h"

#include <span>

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/Tween.h"
#include "game/core/GameMaster.h"
#include "game/core/SoundManager.h"
#include "game/helpers/RandomHelper.h"
#include "game/menus/MoreGamesModal.h"

using namespace engine;
using Assets::Helpers::RandomHelper;

void MoreGamesButtonController::Start() {
  if (engine::Canvas* c = Canvas.Get()) {
    c->overrideSorting = true;
    c->SetSortingLayerName("Effects");
  }
  // The array form: the pictures come in a new order on every visit.
  RandomHelper::Randomize(std::span<std::shared_ptr<Sprite>>(ButtonImages));
  if (ButtonImages.empty()) {
    // Nothing to cycle through; an empty cycle would spin without ever waiting.
    Log::Warning("More-games button has no pictures");
    if (SpriteRenderer* sr = PictureRenderer.Get()) sr->sprite = nullptr;
  } else {
    StartCoroutine(PictureCycle(this));
  }
  GameMaster* gm = GameMaster::instance();
  // Without a GameMaster the count is 0, so the badge shows whenever there is a picture. With 3
  // seen and 4 pictures it is on; with 4 seen it is off.
  const int seen = gm ? gm->MoreGamesCount() : 0;
  if (SpriteRenderer* badge = Notification.Get()) badge->SetEnabled(seen < static_cast<int>(ButtonImages.size()));
}

Task MoreGamesButtonController::PictureCycle(Ref<MoreGamesButtonController> self) {
  size_t i = 0;
  // Begins transparent, so the first picture fades in like the later ones, which follow a
  // fade-out.
  if (SpriteRenderer* sr = self->PictureRenderer.Get()) sr->color.a = 0;
  for (;;) {
    // Wraps before indexing: with three pictures, i = 3 becomes 0. The list must not be empty
    // here, which Start checks.
    if (i >= self->ButtonImages.size()) i = 0;
    self->current_ = static_cast<int>(i);
    if (SpriteRenderer* sr = self->PictureRenderer.Get()) {
      sr->sprite = self->ButtonImages[i];
      Tween::Fade(sr, 1.0f, kFadeSeconds);
    }
    // The wait includes the 0.5 s fade-in, leaving 3 s at full strength. With the fade-out each
    // picture takes 4 s.
    co_await Wait(kHoldSeconds);
    if (SpriteRenderer* sr = self->PictureRenderer.Get()) Tween::Fade(sr, 0.0f, kFadeSeconds);
    co_await Wait(kFadeSeconds);
    ++i;
  }
}

void MoreGamesButtonController::Button_Clicked() {
  if (SoundManager* sm = SoundManager::instance()) sm->PlayTick();
  ObjectTemplate modal = MoreGamesModal::LoadComponent();
  if (modal) Instantiate(modal, Vec3{0, 0, 0}, 0, nullptr);
  if (GameMaster* gm = GameMaster::instance()) gm->SetMoreGamesCount(static_cast<int>(ButtonImages.size()));
  if (SpriteRenderer* badge = Notification.Get()) badge->SetEnabled(false);
}
