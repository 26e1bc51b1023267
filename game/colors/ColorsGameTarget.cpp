/*
 * Dresses a bag in the round's color and plays its part in the celebration. Both pictures go
 * through Show, which lines them up on one shared centre.
 */
#include "game/colors/ColorsGameTarget.h"

#include "engine/core/GameObject.h"
#include "game/colors/ColorsPictures.h"
#include "game/core/SoundManager.h"

using namespace engine;

namespace {
void Show(SpriteRenderer* sr, const std::string& path, int top, int height) {
  if (!sr) return;
  // Cleared first, so a failed load leaves no picture from the previous color.
  sr->sprite = nullptr;
  auto loaded = ColorsPictures::Load(path, ColorsGameTarget::kWidth, height);
  if (!loaded) return;
  // The pivot is set on a copy, leaving the loaded sprite as it was for other holders.
  auto sprite = std::make_shared<Sprite>(*loaded);
  // Pivots count from the bottom; the frame's centre lies 260 below its top.
  sprite->pivot = {0.5f, static_cast<float>(top + height - 260) / static_cast<float>(height)};
  sr->sprite = std::move(sprite);
}
}  // namespace

void ColorsGameTarget::ConfigureColor(const std::string& colorSuffix) {
  colorSuffix_ = colorSuffix;
  Show(Frente.Get(), "colorsGame/bolso/bolso_" + colorSuffix, kFrontTop, kFrontHeight);
  Show(Fondo.Get(), "colorsGame/bolso/interior_" + colorSuffix, kInteriorTop, kInteriorHeight);
  GetGameObject()->SetName("Bag_" + colorSuffix);
}

void ColorsGameTarget::AnimateEnd() {
  if (SoundManager* sm = SoundManager::instance()) {
    sm->PlayArrastra();
    sm->PlaySingle(plopClip);
  }
  if (ParticleSystem* confetti = ConfettiCannon.Get()) confetti->Play();
}
