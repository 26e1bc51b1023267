#pragma once
// What the system does beyond pausing SDL's device while the mixer is quiet. On Linux nothing:
// a paused device writes silence without mixing. In the browser the page's audio context is
// suspended too, so that neither the page's main thread nor the browser's audio threads run
// for silence. Called by Audio only, on the main thread.

namespace engine {

class AudioOutput {
 public:
  static void SetQuiet(bool quiet);
};

}  // namespace engine
