/*
 * Plays the app's sounds through three sources: one for effects, one for game music and one for
 * menu music. Awake claims the single instance, and Start runs InitializeSounds, which takes the
 * volumes from GameMaster (full volume without one) and loads the two spoken rotations. Effects go
 * out as one-shots, while music is set as the source's clip and played. A missing source turns the
 * call into a no-op for that source.
 */
#include "game/core/SoundManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "game/core/GameMaster.h"

using namespace engine;

void SoundManager::Awake() {
  // A duplicate returns before it can replace the registered instance.
  if (instance_ && instance_.Get() != this) {
    Destroy(GetGameObject());
    return;
  }
  instance_ = this;
  DontDestroyOnLoad(GetGameObject());
}

void SoundManager::OnDestroy() {
  // A duplicate going away must not clear the reference to the instance that stays.
  if (instance_.Get() == this) instance_.Reset();
}

void SoundManager::Shot(const Clip& clip, float scale) {
  if (FXSource && clip) FXSource->PlayOneShot(clip, scale);
}

// Plays the clip at index and moves index on, wrapping at the end: three clips play as 0, 1, 2, 0.
// The caller's index is changed through the reference. It is brought into range first, since it is
// a public field and the list can be reloaded. A null clip or source plays nothing but still uses
// up its turn.
void SoundManager::PlayNext(AudioSource* source, const std::vector<Clip>& list, int& index) {
  if (list.empty()) return;
  if (index < 0 || index >= static_cast<int>(list.size())) index = 0;
  if (source && list[index]) source->PlayOneShot(list[index]);
  if (++index >= static_cast<int>(list.size())) index = 0;
}

void SoundManager::PlayMotivationalSound() { PlayNext(FXSource, MotivationalClips, motivationalSoundIndex); }
void SoundManager::PlayMissSound() { PlayNext(FXSource, MissClips, missSoundIndex); }

void SoundManager::PlayMenuMusic() {
  if (!MenuMusicSource || MenuMusicSource->IsPlaying()) return;
  // A pause keeps the place: the music goes on from there.
  if (MenuMusicSource->IsPaused())
    MenuMusicSource->UnPause();
  else
    MenuMusicSource->Play();
}

void SoundManager::PauseMenuMusic() {
  // The fade pauses the source at its end instead of stopping it, which is what lets PlayMenuMusic
  // resume from the same place.
  if (MenuMusicSource && MenuMusicSource->IsPlaying()) StartCoroutine(FadeOut(MenuMusicSource, 0.5f, true));
}

void SoundManager::PlayMusic(const Clip& clip, float volume) {
  if (!MusicSource) return;
  MusicSource->clip = clip;
  GameMaster* gm = GameMaster::instance();
  // The clip's own volume scales the player's setting: a setting of 0.8 and a clip volume of 0.5
  // play at 0.4.
  MusicSource->SetVolume((gm ? gm->MusicVolume : 1.0f) * volume);
  MusicSource->Play();
}

void SoundManager::StopMusic() {
  if (MusicSource) MusicSource->Stop();
}

void SoundManager::StopAll() {
  if (FXSource) FXSource->Stop();
  if (MusicSource) MusicSource->Stop();
}

void SoundManager::StopSoundEffects() {
  if (!FXSource) return;
  FXSource->Stop();
  FXSource->clip = nullptr;
}

void SoundManager::InitializeSounds() {
  GameMaster* gm = GameMaster::instance();
  float music = gm ? gm->MusicVolume : 1.0f;
  float fx = gm ? gm->FXVolume : 1.0f;
  if (MenuMusicSource) {
    MenuMusicSource->loop = true;
    MenuMusicSource->clip = MenuMusicClip;
    MenuMusicSource->SetVolume(music);
  }
  if (MusicSource) {
    MusicSource->loop = true;
    MusicSource->SetVolume(music);
  }
  if (FXSource) FXSource->SetVolume(fx);
  LoadMotivationalSounds();
  LoadMissSounds();
}

void SoundManager::LoadMotivationalSounds() {
  // Cleared first, so that a reload after a language change replaces the clips instead of adding
  // to them. The rotation index is left as it is.
  MotivationalClips.clear();
  GameMaster* gm = GameMaster::instance();
  for (const std::string& path : MotivationalClipPaths)
    MotivationalClips.push_back(gm ? gm->GetLocatedResource<AudioClip>(path) : Resources::Load<AudioClip>(path));
}

void SoundManager::LoadMissSounds() {
  MissClips.clear();
  for (const std::string& path : MissClipPaths) MissClips.push_back(Resources::Load<AudioClip>(path));
}

Task SoundManager::FadeOut(AudioSource* audioSource, float FadeTime, bool pause) {
  // The coroutine runs over many frames, so it holds a Ref and tests it after each wait; the raw
  // pointer could outlive its source.
  Ref<AudioSource> source = audioSource;
  if (!source) co_return;
  const float startVolume = source->volume;
  while (source && source->volume > 0) {
    // The step is a share of the starting volume, so the fade lasts about FadeTime from any level.
    // From 0.8 over 0.5 seconds, a frame of 0.1 seconds takes off 0.16, which makes about five
    // frames.
    source->volume -= startVolume * Time::DeltaTime() / FadeTime;
    co_await NextFrame();
  }
  if (!source) co_return;
  // The old volume is put back before the source is paused or stopped, otherwise its next playback
  // would be silent.
  source->volume = startVolume;
  if (pause)
    source->Pause();
  else
    source->Stop();
}

Task SoundManager::FadeIn(AudioSource* audioSource, float FadeTime) {
  Ref<AudioSource> source = audioSource;
  if (!source) co_return;
  source->Play();
  source->volume = 0;
  while (source && source->volume < 1) {
    source->volume += Time::DeltaTime() / FadeTime;
    co_await NextFrame();
  }
}
