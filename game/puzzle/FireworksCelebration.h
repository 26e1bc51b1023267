#pragma once
// Fireworks with a cheer: fires the cannon, cheers, plays the fireworks sound, and 5 s after
// Celebrate stops the cannon and raises OnCelebrationEnd. Any screen may place and start it.
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/render/ParticleSystem.h"

class FireworksCelebration : public engine::Behaviour {
 public:
  std::shared_ptr<engine::AudioClip> FireworksClip;
  engine::Ref<engine::ParticleSystem> FireworksCannon;
  engine::Event<FireworksCelebration> OnCelebrationEnd;

  void Celebrate() { StartCoroutine(Fireworks()); }

 private:
  engine::Task Fireworks();
};
