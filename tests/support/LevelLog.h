#pragma once
// An analytics back-end that writes down the level starts and ends it is told of.
#include <string>
#include <vector>

#include "game/core/AnalyticsManager.h"

namespace testsupport {

class LevelLog : public AnalyticsWrapperIOS {
 public:
  explicit LevelLog(std::vector<std::string>* out) : out_(out) {}
  void LogLevelStart(const std::string& name) override { out_->push_back("start " + name); }
  void LogLevelEnd(const std::string& name) override { out_->push_back("end " + name); }

 private:
  std::vector<std::string>* out_;
};

}  // namespace testsupport
