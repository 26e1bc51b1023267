/*
 * Fades an audio source over successive frames and pushes a 2D body away from a point. Each fade
 * is a coroutine that moves the volume by a share of the frame time and then yields until the next
 * frame; the source can vanish during that wait, so it is held in a Ref and tested again
 * afterwards.
 */
#include "game/helpers/Extensions.h"

#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

using namespace engine;

namespace Assets::Helpers {

Task Extensions::FadeOut(AudioSource* audioSource, float FadeTime) {
  Ref<AudioSource> source = audioSource;
  if (!source) co_return;
  const float startVolume = source->volume;
  while (source && source->volume > 0) {
    // The step is scaled by the starting volume, so any start takes the same time: from 0.5 with
    // FadeTime 2 and frames of 0.1 s, each step removes 0.025 and about 20 frames reach zero.
    source->volume -= startVolume * Time::DeltaTime() / FadeTime;
    co_await NextFrame();
  }
  if (!source) co_return;
  source->Stop();
  // Restored only after the stop, so the old loudness is not heard again.
  source->volume = startVolume;
}

Task Extensions::FadeIn(AudioSource* audioSource, float FadeTime) {
  Ref<AudioSource> source = audioSource;
  if (!source) co_return;
  const float step = 0.2f;
  source->volume = 0;
  source->Play();
  while (source && source->volume < 1) {
    source->volume += step * Time::DeltaTime() / FadeTime;
    co_await NextFrame();
  }
  if (source) source->volume = 1;
}

void Extensions::AddExplosionForce(Rigidbody2D* body, float explosionForce, Vec3 explosionPosition,
                                   float explosionRadius) {
  if (!body) return;
  Vec3 d = body->GetTransform()->Position() - explosionPosition;
  float distance = d.Length();
  float wearoff = 1 - distance / explosionRadius;
  Vec3 direction = distance > 0.00001f ? d / distance : Vec3{};
  float strength = wearoff > 0 ? explosionForce : 0;
  // With force 100, radius 4 and distance 1 the wear-off is 0.75 and the push 75. Past the radius
  // the wear-off is negative, and the zero strength keeps it from pulling the body inwards.
  body->AddForce(Vec2{direction.x, direction.y} * (strength * wearoff));
}

void Extensions::AddExplosionForce(Rigidbody2D* body, float explosionForce, Vec3 explosionPosition,
                                   float explosionRadius, float upliftModifier) {
  if (!body) return;
  AddExplosionForce(body, explosionForce, explosionPosition, explosionRadius);
  body->AddForce(Vec2{0, 1} * (explosionForce * (1 - upliftModifier / explosionRadius)));
}

}  // namespace Assets::Helpers
