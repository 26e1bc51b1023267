#pragma once
// The engine's clock as the current frame sees it. Scaled time stops at time scale 0;
// unscaled time never does. Seconds everywhere.
#include <cstdint>

namespace engine {

class Time {
 public:
  static float DeltaTime();          // scaled frame time
  static float UnscaledDeltaTime();  // real frame time
  static float TimeScale();
  static void SetTimeScale(float scale);  // negative values count as 0
  static float FixedDeltaTime();          // the physics step
  static void SetFixedDeltaTime(float seconds);
  static double SinceStart();            // scaled seconds since start
  static double UnscaledSinceStart();    // unscaled seconds since start
  static double RealtimeSinceStartup();  // wall clock since the process started
  static uint64_t FrameCount();

  struct State {
    float deltaTime = 0, unscaledDeltaTime = 0, timeScale = 1, fixedDeltaTime = 0.02f;
    double time = 0, unscaledTime = 0;
    uint64_t frame = 0;
  };
  static State& Current();  // the running world's clock
};

}  // namespace engine
