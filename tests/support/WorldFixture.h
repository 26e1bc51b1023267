#pragma once
// A fresh World per test, stepped with a fixed frame time, and a log watcher.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/World.h"

namespace testsupport {

class LogWatch {
 public:
  LogWatch() {
    engine::Log::SetHook([this](engine::LogLevel level, std::string_view line) {
      if (level >= engine::LogLevel::Warning) lines.emplace_back(line);
    });
  }
  ~LogWatch() { engine::Log::SetHook(nullptr); }
  int Count(std::string_view needle) const {
    int n = 0;
    for (auto& l : lines) n += l.find(needle) != std::string::npos;
    return n;
  }
  std::vector<std::string> lines;  // warnings and errors
};

class WorldTest : public ::testing::Test {
 protected:
  void Frames(int n, double dt = 0.1) {
    for (int i = 0; i < n; ++i) world.Step(dt);
  }
  engine::World world;
};

}  // namespace testsupport
