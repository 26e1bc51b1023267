#pragma once
// The texture brush's patterns, drawn in code as seamless tiles: stripes, dots, checks,
// stars, waves, hearts, zigzags, bricks, confetti and a rainbow. Made once and shared.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Picture.h"

namespace Assets::Scripts::Draw {

struct Pattern {
  std::string name;
  std::shared_ptr<engine::Picture> tile;
};

class Patterns {
 public:
  static constexpr int kTile = 128;
  static const std::vector<Pattern>& All();
};

}  // namespace Assets::Scripts::Draw
