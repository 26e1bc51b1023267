#pragma once
// A component that plays its clip, and overlapping one-shots, on mixer channels. Playback is
// kept on the engine's unscaled clock, so it behaves the same with or without a device; the
// channel only carries the sound. Holds its clip; channels are borrowed from Audio.
#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Behaviour {
 public:
  ~AudioSource() override;

  std::shared_ptr<AudioClip> clip;
  float volume = 1;  // 0..1 (values outside count as the nearest end); followed while playing
  bool loop = false;
  bool playOnAwake = false;  // plays whenever the source becomes enabled
  bool mute = false;

  // From the start, also when already playing or paused. Nothing without a clip or when disabled.
  void Play();
  void Pause();
  void UnPause();
  void Resume() { UnPause(); }
  // Stops the clip and rewinds; one-shots carry on.
  void Stop();
  bool IsPlaying() const;  // false when paused, stopped or past the end of a non-looping clip
  bool IsPaused() const;
  double Time() const;  // position in the clip in seconds; 0 when stopped

  // Plays a clip on a free channel at volume * volumeScale, beside the source's own clip.
  void PlayOneShot(std::shared_ptr<AudioClip> shot, float volumeScale = 1);
  int PlayingOneShots() const;

  float Volume() const;  // clamped to 0..1
  void SetVolume(float v);

 protected:
  void OnEnable() override;
  void OnDisable() override;  // stops everything it plays
  // Frees finished channels and follows volume and loop changes; subclasses must call it.
  void LateUpdate() override;

 private:
  friend class Audio;
  enum class State { Stopped, Playing, Paused };
  double Position(double now) const;  // unwrapped seconds since the start
  bool Ended(double now) const;
  bool Holds() const;  // playing or paused its current clip

  State state_ = State::Stopped;
  std::shared_ptr<AudioClip> playing_;  // the clip Play started; another clip set means stopped
  double startedAt_ = 0;                // unscaled clock at position 0
  double pausedAt_ = 0;                 // position when paused
};

}  // namespace engine
