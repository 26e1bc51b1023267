#pragma once
// The mixer: opens the audio device (or runs silent without one), registers the AudioClip
// loader and hands out its 32 channels to AudioSources. Process-wide and main-thread only;
// a channel points to its source by id and holds the clip it plays. Once nothing audible has
// played for a while the output is paused (the system then mixes nothing) until a sound starts.
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"

namespace engine {

class Audio {
 public:
  static constexpr int kChannels = 32;

  // Opens the mixer (44100 Hz stereo). Without a device, or when not wanted, logs one line and
  // runs silent: sources keep their states and timings. True when a device is open.
  static bool Init(bool wantDevice = true);
  static void Shutdown();
  static bool HasDevice();
  // Stops (or lets go of) the device's own clock: while held, the mixer consumes nothing, so its
  // channel states change only through the engine's calls. Tests that read the mixer use it,
  // since the device plays in real time while test frames are simulated.
  static void HoldDeviceClock(bool hold);
  // Once a frame: pauses the output after kQuietSeconds in which no channel was audible (a
  // silent or paused clip is not). Any sound that starts, unpauses or gets louder than 0
  // resumes it before it reaches the mixer.
  static constexpr double kQuietSeconds = 2.0;
  static void Update();
  static bool OutputPaused();  // for the quiet spell (not HoldDeviceClock)
  // Lets Resources::Load<AudioClip> find ".ogg" and ".wav" files; Init does it too.
  static void RegisterLoaders();

  static void SetMasterVolume(float v);  // 0..1, applied at once
  static float MasterVolume();

  // The channels in use (bookkept the same way when silent).
  struct ChannelInfo {
    int channel = -1;
    ObjectId owner;
    bool oneShot = false;
    float volume = 0;  // what the mixer was given, master volume included
    std::string clip;
  };
  static std::vector<ChannelInfo> BusyChannels();

 private:
  friend class AudioSource;
  static int StartChannel(const AudioSource& owner, std::shared_ptr<AudioClip> clip, bool oneShot, float scale);
  static void ReleaseOwned(ObjectId owner, bool ownClip, bool oneShots);
  static void PauseOwn(ObjectId owner, bool pause);
  static void SyncOwner(const AudioSource& owner);
  static int OneShotsOf(ObjectId owner);
  static void Reclaim();
};

}  // namespace engine
