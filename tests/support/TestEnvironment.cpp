// Every test runs without a sound card or a display unless the caller chose otherwise, so a
// developer's desktop (or CTest's environment) cannot change what the tests see. Pictures
// cached on disk go to a folder of this run's own, never the user's cache. The tests share
// one run context, as the app has one; a test that needs a fresh run makes its own, which is
// the current one while it lives.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/run/RunContext.h"

namespace {
struct QuietDevices {
  QuietDevices() {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    cache = std::filesystem::temp_directory_path() / ("wimbly-test-cache-" + std::to_string(::getpid()));
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  }
  ~QuietDevices() {
    std::error_code ec;
    std::filesystem::remove_all(cache, ec);
  }
  std::filesystem::path cache;
} quietDevices;

class SharedRun : public ::testing::Environment {
 public:
  void SetUp() override { run.emplace(); }
  void TearDown() override { run.reset(); }

 private:
  std::optional<app::RunContext> run;
};
::testing::Environment* const sharedRun = ::testing::AddGlobalTestEnvironment(new SharedRun);
}  // namespace
