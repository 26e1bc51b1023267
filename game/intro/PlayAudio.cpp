/*
 * Keeps the object's audio source in audioData and plays it at start, or logs a warning without
 * one.
 */
#include "game/intro/PlayAudio.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"

using namespace engine;

void PlayAudio::Start() {
  audioData = GetComponent<AudioSource>();
  if (!audioData) {
    Log::Warning("PlayAudio on '" + GetGameObject()->Name() + "' has no audio source");
    return;
  }
  audioData->Play();
  Log::Debug("started");
}
