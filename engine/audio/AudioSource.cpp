/*
 * Keeps playback as a state plus a start time on the unscaled clock, and works out position and
 * end from those without asking the mixer. Play, Pause, UnPause and Stop change that state and
 * have Audio start, hold or release the channel held under this Id. LateUpdate turns a clip that
 * ended or was swapped into a real Stop, then lets Audio sync the channels.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

// Clock steps add up in binary fractions: 5 x 0.1 s must reach the end of a 0.5 s clip.
constexpr double kEndSlack = 1e-6;

double Now() { return engine::Time::UnscaledSinceStart(); }

}  // namespace

AudioSource::~AudioSource() { Audio::ReleaseOwned(Id(), true, true); }

double AudioSource::Position(double now) const {
  return state_ == State::Paused ? pausedAt_ : std::max(0.0, now - startedAt_);
}

// A paused clip never ends. A zero-length clip ends even when looping, which keeps zero out of the
// fmod calls in Time and Pause.
bool AudioSource::Ended(double now) const {
  if (state_ != State::Playing || !playing_) return false;
  double length = playing_->Length();
  if (length <= 0) return true;
  return !loop && Position(now) >= length - kEndSlack;
}

// Comparing clip with playing_ makes a swapped clip read as stopped at once, before LateUpdate
// gets to it.
bool AudioSource::Holds() const { return state_ != State::Stopped && playing_ && clip == playing_ && !Ended(Now()); }

bool AudioSource::IsPlaying() const { return state_ == State::Playing && Holds() && IsActiveAndEnabled(); }

bool AudioSource::IsPaused() const { return state_ == State::Paused && Holds() && IsActiveAndEnabled(); }

double AudioSource::Time() const {
  if (!IsPlaying() && !IsPaused()) return 0;
  double pos = Position(Now());
  double length = playing_->Length();
  return loop ? std::fmod(pos, length) : std::min(pos, length);
}

// NaN is tested first because std::clamp would pass it through.
float AudioSource::Volume() const { return std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f); }

void AudioSource::SetVolume(float v) {
  volume = v;
  volume = Volume();
  Audio::SyncOwner(*this);
}

void AudioSource::Play() {
  if (!clip) {
    Log::Debug("AudioSource on '" + Name() + "': no clip to play");
    return;
  }
  if (!IsActiveAndEnabled()) {
    Log::Debug("AudioSource on '" + Name() + "' is disabled or inactive; not playing");
    return;
  }
  Audio::ReleaseOwned(Id(), true, false);
  state_ = State::Playing;
  playing_ = clip;
  startedAt_ = Now();
  pausedAt_ = 0;
  Audio::StartChannel(*this, clip, false, 1);
}

void AudioSource::Pause() {
  if (!IsPlaying()) return;
  double pos = Position(Now());
  // A looping position is stored within one round: a 3 s clip paused at 7 s keeps 1.
  pausedAt_ = loop ? std::fmod(pos, playing_->Length()) : pos;
  state_ = State::Paused;
  Audio::PauseOwn(Id(), true);
}

void AudioSource::UnPause() {
  if (!IsPaused()) return;
  state_ = State::Playing;
  // Moves the start so that Position carries on: paused at 2 and resumed at clock 10, it becomes
  // 8.
  startedAt_ = Now() - pausedAt_;
  Audio::PauseOwn(Id(), false);
}

void AudioSource::Stop() {
  state_ = State::Stopped;
  playing_.reset();
  startedAt_ = pausedAt_ = 0;
  Audio::ReleaseOwned(Id(), true, false);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> shot, float volumeScale) {
  if (!shot) {
    Log::Debug("AudioSource on '" + Name() + "': no clip for the one-shot");
    return;
  }
  if (!IsActiveAndEnabled()) {
    Log::Debug("AudioSource on '" + Name() + "' is disabled or inactive; one-shot not played");
    return;
  }
  if (shot->Length() <= 0) return;
  // The scale has no upper limit here; negative or NaN becomes silence.
  Audio::StartChannel(*this, std::move(shot), true, std::isnan(volumeScale) ? 0.0f : std::max(volumeScale, 0.0f));
}

int AudioSource::PlayingOneShots() const { return IsActiveAndEnabled() ? Audio::OneShotsOf(Id()) : 0; }

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
  Stop();
  // Stop released only the clip's own channel; this ends the one-shots.
  Audio::ReleaseOwned(Id(), false, true);
}

void AudioSource::LateUpdate() {
  const double now = Now();
  if (state_ == State::Playing) {
    if (clip != playing_ || Ended(now)) {
      Stop();
    } else if (loop) {
      // Keep whole loops off the clock, so switching looping off ends this round, not at once.
      double length = playing_->Length();
      double pos = Position(now);
      // A 2 s clip at position 5 moves its start by 4 and stands at 1.
      if (pos >= length) startedAt_ += std::floor(pos / length) * length;
    }
  } else if (state_ == State::Paused && clip != playing_) {
    Stop();
  }
  Audio::SyncOwner(*this);
}

}  // namespace engine
