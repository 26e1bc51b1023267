// SDL's audio in the browser mixes on the page's main thread for every buffer the audio context
// asks for, silence included: a quiet mixer suspends the context. Anything else that resumes
// it meanwhile (the page's first touch unlocking sound, SDL's own unlock) finds it quiet and
// suspends it again, once it has run (so the browser counts the sound as allowed).
#include <emscripten.h>

#include "engine/audio/AudioOutput.h"

namespace engine {
namespace {

// clang-format off
EM_JS(void, wimbly_audio_quiet, (int quiet), {
  var sdl = Module['SDL2'];
  var context = sdl && sdl.audioContext;
  Module.wimblyAudioQuiet = !!quiet;
  if (!context) return;
  if (!context.wimblyWatched) {
    context.wimblyWatched = true;
    context.addEventListener('statechange', function() {
      if (context.state !== 'running') return;
      context.wimblyRan = true;
      if (Module.wimblyAudioQuiet) context.suspend();
    });
    if (context.state === 'running') context.wimblyRan = true;
  }
  // Either call may find the other still on its way: each is asked whatever the state says.
  if (context.state === 'closed') return;
  if (quiet) context.suspend();
  else if (context.wimblyRan) context.resume();  // before the first touch the page unlocks it
});
// clang-format on

}  // namespace

void AudioOutput::SetQuiet(bool quiet) { wimbly_audio_quiet(quiet ? 1 : 0); }

}  // namespace engine
