/*
 * Ignores the flag, so Audio can call it unconditionally.
 */
#include "engine/audio/AudioOutput.h"

namespace engine {

void AudioOutput::SetQuiet(bool) {}

}  // namespace engine
