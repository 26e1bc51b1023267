#pragma once
// The balloon reward: releases `BaloonCount` balloons from its layout rectangle, one every
// 0.05 s at a random x along its width, templates in rotation, each a little smaller or
// larger. The caller awaits Celebrate() and so continues once the last balloon is out.
// Balloons are children of this object and go with it.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "engine/core/Template.h"

class BaloonCelebration : public engine::Behaviour {
 public:
  std::vector<engine::ObjectTemplate> BaloonTemplates;
  int64_t BaloonCount = 200;
  int baloonIndex = 0;

  engine::Task Celebrate();
  const engine::ObjectTemplate* GetNextBaloonTemplate();

  static constexpr double kReleaseSeconds = 0.05;
};
