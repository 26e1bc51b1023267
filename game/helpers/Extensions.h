#pragma once
// Audio fades that run across frames, and an explosion-like push for a 2D body.
#include "engine/audio/AudioSource.h"
#include "engine/base/Math.h"
#include "engine/core/Task.h"
#include "engine/physics/Physics2D.h"

namespace Assets::Helpers {

class Extensions {
 public:
  // Lowers the volume to 0 over about FadeTime seconds, then stops the source and puts its
  // former volume back.
  static engine::Task FadeOut(engine::AudioSource* audioSource, float FadeTime);
  // Starts the source from silence and raises it to full volume in steps of 0.2 / FadeTime a
  // second, so it lasts about five times FadeTime.
  static engine::Task FadeIn(engine::AudioSource* audioSource, float FadeTime);

  static void AddExplosionForce(engine::Rigidbody2D* body, float explosionForce, engine::Vec3 explosionPosition,
                                float explosionRadius);
  // Adds a straight-up push that depends neither on the distance nor on the wear-off.
  static void AddExplosionForce(engine::Rigidbody2D* body, float explosionForce, engine::Vec3 explosionPosition,
                                float explosionRadius, float upliftModifier);
};

}  // namespace Assets::Helpers
