#pragma once
// The app's one persistent audio object: an effects source for overlapping one-shots, a game
// music source and a menu music source, the named effect clips, and two spoken rotations
// (motivational words per language, comic miss sounds). A duplicate destroys itself.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Task.h"

class SoundManager : public engine::Behaviour {
 public:
  using Clip = std::shared_ptr<engine::AudioClip>;

  // The live instance; null once it is destroyed.
  static SoundManager* instance() { return instance_.Get(); }

  engine::AudioSource* FXSource = nullptr;
  engine::AudioSource* MusicSource = nullptr;
  engine::AudioSource* MenuMusicSource = nullptr;
  Clip sparkleClip, PopSparkleClip, tickClip, yeahClip, tocaClip, popClip, corkPopClip, arrastraClip, MenuMusicClip,
      PlopClip;
  std::vector<Clip> MotivationalClips;
  std::array<std::string, 4> MotivationalClipPaths{"sounds/motivation/excellent", "sounds/motivation/goodjob",
                                                   "sounds/motivation/nice", "sounds/motivation/wow"};
  std::vector<Clip> MissClips;
  std::array<std::string, 3> MissClipPaths{"sounds/toing", "sounds/slip", "sounds/rubberduck"};
  int motivationalSoundIndex = 0;
  int missSoundIndex = 0;

  void PlayTick() { Shot(tickClip); }
  void PlaySparkle() { Shot(sparkleClip); }
  void PlayPopSparkle(float volume) { Shot(PopSparkleClip, volume); }
  void PlayYeah() { Shot(yeahClip); }
  void PlayToca() { Shot(tocaClip); }
  void PlayPop() { Shot(popClip); }
  void PlayCorkPop() { Shot(corkPopClip); }
  void PlayArrastra() { Shot(arrastraClip); }
  void PlayPlop() { Shot(PlopClip); }
  void PlaySingle(const Clip& clip) { Shot(clip); }
  void PlayMotivationalSound();
  void PlayMissSound();

  void PlayMenuMusic();
  void PauseMenuMusic();
  void PlayMusic(const Clip& clip, float volume);
  void StopMusic();
  void StopAll();
  void StopSoundEffects();

  void InitializeSounds();
  void LoadMotivationalSounds();
  void LoadMissSounds();
  void ReloadLocatedSounds() { LoadMotivationalSounds(); }

  // Timed sequences that change the volume once a frame; they end early if the source goes.
  static engine::Task FadeOut(engine::AudioSource* audioSource, float FadeTime, bool pause);
  static engine::Task FadeIn(engine::AudioSource* audioSource, float FadeTime);

 protected:
  void Awake() override;
  void Start() override { InitializeSounds(); }
  void OnDestroy() override;

 private:
  void Shot(const Clip& clip, float scale = 1);
  static void PlayNext(engine::AudioSource* source, const std::vector<Clip>& list, int& index);
  static inline engine::Ref<SoundManager> instance_;
};
