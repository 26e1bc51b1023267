#include "game/colors/ColorsGameTarget.h"

#include "engine/GameObject.h"
#include "game/colors/ColorsPictures.h"
#include "game/core/SoundManager.h"

using namespace engine;

namespace {
void Show(SpriteRenderer* sr, const std::string& path) {
  if (sr) sr->sprite = ColorsPictures::Load(path, ColorsGameTarget::kWidth, ColorsGameTarget::kHeight);
}
}  // namespace

void ColorsGameTarget::ConfigureColor(const std::string& colorSuffix) {
  colorSuffix_ = colorSuffix;
  Show(Frente.Get(), "colorsGame/bolso/bolso_" + colorSuffix);
  Show(Fondo.Get(), "colorsGame/bolso/interior_" + colorSuffix);
  GetGameObject()->SetName("Bag_" + colorSuffix);
}

void ColorsGameTarget::AnimateEnd() {
  if (SoundManager* sm = SoundManager::instance()) {
    sm->PlayArrastra();
    sm->PlaySingle(plopClip);
  }
  if (ParticleSystem* confetti = ConfettiCannon.Get()) confetti->Play();
}
