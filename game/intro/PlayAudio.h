#pragma once
// Starts the audio source on its own object when the object starts (a scene's ambience).
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"

class PlayAudio : public engine::Behaviour {
 public:
  engine::Ref<engine::AudioSource> audioData;

 protected:
  void Start() override;
};
