#include "engine/audio/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/audio/AudioOutput.h"
#include "engine/base/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

struct Channel {
  ObjectId owner;                   // none: free
  std::shared_ptr<AudioClip> clip;  // keeps the chunk alive while it mixes
  bool oneShot = false;
  float scale = 1;
  double startedAt = 0;
  double endsAt = 0;  // one-shots only; the source keeps its own clip's time
  float volume = 0;   // last given to the mixer
  bool Busy() const { return static_cast<bool>(owner); }
};

struct MixerState {
  bool device = false;
  bool sdlAudio = false;
  bool mixInit = false;
  SDL_AudioDeviceID deviceId = 0;  // the mixer's output device, 0 if not found
  bool held = false;               // HoldDeviceClock
  bool quiet = false;              // paused: nothing audible for kQuietSeconds
  double audibleAt = 0;            // when a channel was last audible
  float master = 1;
  std::array<Channel, Audio::kChannels> channels;
};
// Never destroyed: sources and clips in other statics may still call in at exit.
MixerState& M() {
  static MixerState& m = *new MixerState;
  return m;
}

double Now() { return Time::UnscaledSinceStart(); }

// Clamps before the master volume applies, so a boosted sound still follows it: 0.8 scaled by 2 is
// cut to 1, and a master of 0.5 makes that 0.5.
float Effective(const AudioSource& s, float scale) {
  return s.mute ? 0.0f : std::clamp(s.Volume() * scale, 0.0f, 1.0f) * M().master;
}

void ApplyDevicePause() {
  if (M().device && M().deviceId) SDL_PauseAudioDevice(M().deviceId, M().held || M().quiet ? 1 : 0);
}

// Something will be heard: the output runs again before the mixer is given it.
void Wake() {
  M().audibleAt = Now();
  if (!M().quiet) return;
  M().quiet = false;
  ApplyDevicePause();
  AudioOutput::SetQuiet(false);
  Log::Debug("Audio: output resumed");
}

void SetMixVolume(int ch, float v) {
  if (v > 0) Wake();
  if (M().device) Mix_Volume(ch, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
}

void Release(int ch) {
  // Halts before the slot is cleared: clearing may drop the last reference to the clip, which
  // frees the chunk the mixer would still be reading.
  if (M().device) Mix_HaltChannel(ch);
  M().channels[ch] = Channel{};
}

// Null once the source is gone; the channel holds an id, so a destroyed source leaves no dangling
// pointer.
AudioSource* Owner(const Channel& c) { return dynamic_cast<AudioSource*>(Object::Lookup(c.owner)); }

bool Audible(const Channel& c, double now) {
  if (!c.Busy() || c.volume <= 0) return false;
  if (c.oneShot) return now < c.endsAt;
  const AudioSource* s = Owner(c);
  return s && s->IsPlaying();
}

}  // namespace

bool Audio::Init(bool wantDevice) {
  Shutdown();
  RegisterLoaders();
  auto silent = [](std::string why) {
    Log::Info("Audio: no device, running silent" + (why.empty() ? "" : " (" + why + ")"));
    return false;
  };
  if (!wantDevice) return silent("");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return silent(SDL_GetError());
  M().sdlAudio = true;
  M().mixInit = true;
  if (!(Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG))
    Log::Warning(std::string("Audio: no Ogg Vorbis decoder (") + Mix_GetError() + "); .ogg clips play silently");
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    std::string why = Mix_GetError();
    Shutdown();
    return silent(why);
  }
  M().device = true;
  // The mixer marks a paused channel with the tick count and reads 0 as "not paused", so a pause
  // made in SDL's first millisecond would not take. Let the clock leave 0 before anything plays.
  while (SDL_GetTicks64() == 0) SDL_Delay(1);
  // The mixer does not say which device it opened; it is the one it just started playing.
  M().deviceId = 0;
  for (SDL_AudioDeviceID id = 1; id <= 16 && !M().deviceId; ++id)
    if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) M().deviceId = id;
  SDL_ClearError();
  Mix_AllocateChannels(kChannels);
  Mix_Volume(-1, MIX_MAX_VOLUME);
  const char* driver = SDL_GetCurrentAudioDriver();
  Log::Info(std::string("Audio: mixer open (") + (driver ? driver : "?") + ", 44100 Hz stereo, " +
            std::to_string(kChannels) + " channels)");
  return true;
}

void Audio::Shutdown() {
  for (int ch = 0; ch < kChannels; ++ch)
    if (M().channels[ch].Busy()) Release(ch);
  if (M().device) {
    AudioClip::DropAllChunks();
    Mix_CloseAudio();
    M().device = false;
    M().deviceId = 0;
  }
  M().held = M().quiet = false;
  M().audibleAt = 0;
  if (M().mixInit) Mix_Quit();
  if (M().sdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  M().mixInit = M().sdlAudio = false;
}

bool Audio::HasDevice() { return M().device; }

void Audio::HoldDeviceClock(bool hold) {
  M().held = hold;
  ApplyDevicePause();
}

void Audio::Update() {
  if (!M().device) return;
  const double now = Now();
  for (const Channel& c : M().channels)
    if (Audible(c, now)) {
      Wake();
      return;
    }
  if (M().quiet || now - M().audibleAt < kQuietSeconds) return;
  M().quiet = true;
  ApplyDevicePause();
  AudioOutput::SetQuiet(true);
  Log::Debug("Audio: nothing audible; output paused");
}

bool Audio::OutputPaused() { return M().quiet; }

void Audio::RegisterLoaders() {
  Resources::RegisterLoader<AudioClip>({".ogg", ".wav"},
                                       [](const std::string& file) { return AudioClip::LoadFile(file); });
}

void Audio::SetMasterVolume(float v) {
  // std::clamp would let NaN through, and lround has no defined result for it.
  M().master = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
  for (int ch = 0; ch < kChannels; ++ch) {
    Channel& c = M().channels[ch];
    if (!c.Busy()) continue;
    if (AudioSource* s = Owner(c)) {
      c.volume = Effective(*s, c.scale);
      SetMixVolume(ch, c.volume);
    }
  }
}

float Audio::MasterVolume() { return M().master; }

std::vector<Audio::ChannelInfo> Audio::BusyChannels() {
  Reclaim();
  std::vector<ChannelInfo> out;
  for (int ch = 0; ch < kChannels; ++ch) {
    const Channel& c = M().channels[ch];
    if (c.Busy()) out.push_back({ch, c.owner, c.oneShot, c.volume, c.clip ? c.clip->Name() : ""});
  }
  return out;
}

// Frees what nobody plays any more: gone or switched-off sources, finished one-shots, and own
// clips their source no longer plays. The mixer's own idea of "finished" is not trusted.
void Audio::Reclaim() {
  const double now = Now();
  for (int ch = 0; ch < kChannels; ++ch) {
    Channel& c = M().channels[ch];
    if (!c.Busy()) continue;
    AudioSource* s = Owner(c);
    if (!s || !s->IsActiveAndEnabled() || (c.oneShot ? now >= c.endsAt : !s->Holds())) Release(ch);
  }
}

int Audio::StartChannel(const AudioSource& owner, std::shared_ptr<AudioClip> clip, bool oneShot, float scale) {
  Reclaim();
  auto& chs = M().channels;
  int ch = -1;
  for (int i = 0; i < kChannels && ch < 0; ++i)
    if (!chs[i].Busy()) ch = i;
  if (ch < 0) {
    // All busy: the newest sound wins over the oldest one-shot; looping clips are never cut.
    for (int i = 0; i < kChannels; ++i)
      if (chs[i].oneShot && (ch < 0 || chs[i].startedAt < chs[ch].startedAt)) ch = i;
    if (ch < 0) {
      Log::Debug("Audio: all channels busy; '" + clip->Name() + "' plays silently");
      return -1;
    }
    Release(ch);
  }
  const double now = Now();
  Channel& c = chs[ch];
  c.owner = owner.Id();
  c.clip = clip;
  c.oneShot = oneShot;
  c.scale = scale;
  c.startedAt = now;
  c.endsAt = now + clip->Length();
  c.volume = Effective(owner, scale);
  if (M().device) {
    if (Mix_Chunk* chunk = clip->Chunk()) {
      // Set before playing, or the first samples would sound at the volume the channel had before.
      SetMixVolume(ch, c.volume);
      // The mixer counts repeats: -1 loops without end, 0 plays once.
      if (Mix_PlayChannel(ch, chunk, !oneShot && owner.loop ? -1 : 0) < 0)
        Log::Debug("Audio: cannot play '" + clip->Name() + "': " + Mix_GetError());
    }
  }
  return ch;
}

void Audio::ReleaseOwned(ObjectId owner, bool ownClip, bool oneShots) {
  for (int ch = 0; ch < kChannels; ++ch) {
    const Channel& c = M().channels[ch];
    if (c.Busy() && c.owner == owner && (c.oneShot ? oneShots : ownClip)) Release(ch);
  }
}

void Audio::PauseOwn(ObjectId owner, bool pause) {
  if (!M().device) return;
  for (int ch = 0; ch < kChannels; ++ch) {
    const Channel& c = M().channels[ch];
    if (c.Busy() && c.owner == owner && !c.oneShot) {
      if (pause) {
        Mix_Pause(ch);
      } else {
        if (c.volume > 0) Wake();
        Mix_Resume(ch);
      }
    }
  }
}

void Audio::SyncOwner(const AudioSource& owner) {
  const double now = Now();
  for (int ch = 0; ch < kChannels; ++ch) {
    Channel& c = M().channels[ch];
    if (!c.Busy() || c.owner != owner.Id()) continue;
    if (c.oneShot && now >= c.endsAt) {
      Release(ch);
      continue;
    }
    float v = Effective(owner, c.scale);
    if (v != c.volume) {
      c.volume = v;
      SetMixVolume(ch, v);
    }
    // Looping switched on after a single play was started: keep the channel going.
    if (M().device && !c.oneShot && owner.loop && owner.IsPlaying() && !Mix_Playing(ch))
      if (Mix_Chunk* chunk = c.clip->Chunk()) {
        if (c.volume > 0) Wake();
        Mix_PlayChannel(ch, chunk, -1);
      }
  }
}

int Audio::OneShotsOf(ObjectId owner) {
  const double now = Now();
  int n = 0;
  // Checks the end time itself, since a finished one-shot stays in the table until something
  // reclaims it.
  for (const Channel& c : M().channels) n += c.Busy() && c.oneShot && c.owner == owner && now < c.endsAt;
  return n;
}

}  // namespace engine
