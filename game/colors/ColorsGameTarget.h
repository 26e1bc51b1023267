#pragma once
// A bag of the colors game: a front picture drawn over what lies in it and an interior drawn
// behind, both taking the round's color, and a confetti cannon fired at the end of a round.
// A scene component; its fields are objects of its own bag.
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"

class ColorsGameTarget : public engine::Behaviour {
 public:
  engine::Ref<engine::ParticleSystem> ConfettiCannon;
  std::shared_ptr<engine::AudioClip> plopClip;
  engine::Ref<engine::SpriteRenderer> Frente;
  engine::Ref<engine::SpriteRenderer> Fondo;

  // Shows the bag in a color; its object is renamed "Bag_" + the color so scripts find it.
  void ConfigureColor(const std::string& colorSuffix);
  // The drag swish and the plop together, and the confetti.
  void AnimateEnd();

  const std::string& ColorSuffix() const { return colorSuffix_; }

  // The pictures, in world units: each cut from a 480 x 520 frame centred on the bag, and
  // shown with the pivot that keeps that frame's centre at the bag's position.
  static constexpr int kWidth = 480;
  static constexpr int kFrontTop = 222, kFrontHeight = 280, kInteriorTop = 80, kInteriorHeight = 230;

 private:
  std::string colorSuffix_;
};
