#pragma once
// One color of a colors-game round: its suffix (as in the resource paths) and its name
// spoken in the current language. A plain value; the manager makes three per round.
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"

class RoundColor {
 public:
  std::string ColorName;
  std::shared_ptr<engine::AudioClip> Audio;
};
