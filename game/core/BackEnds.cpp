/*
 * Keeps the pointer to the current BackEnds and implements on top of it the accessors of
 * FirebaseManager and AnalyticsManager. Constructing a BackEnds makes it current, and destroying
 * it brings back the one before. With no run, the setters discard what they are given, the remote
 * settings are null and analytics calls go to a back-end that sends nothing.
 */
#include "game/core/BackEnds.h"

#include <utility>

#include "engine/base/Log.h"
#include "game/core/AnalyticsManager.h"
#include "game/core/FirebaseManager.h"

namespace {

// Read by the services' workers too.
std::atomic<BackEnds*>& CurrentBackEnds() {
  static std::atomic<BackEnds*> current{nullptr};
  return current;
}

BackEnds* Run(const char* call) {
  BackEnds* run = CurrentBackEnds();
  // One flag serves all callers and is not reset, so only the first such call in the process
  // warns.
  static bool said = false;
  if (!run && !said) {
    said = true;
    engine::Log::Warning(std::string(call) + " with no back-ends (no run): no remote settings, no analytics");
  }
  return run;
}

}  // namespace

BackEnds::BackEnds() : previous_(CurrentBackEnds().exchange(this)) {}

BackEnds::~BackEnds() {
  BackEnds* self = this;
  // Restores the previous run only if this object is still the current one; if another has taken
  // over since, the comparison fails and that one stays.
  CurrentBackEnds().compare_exchange_strong(self, previous_);
}

BackEnds* BackEnds::Current() { return CurrentBackEnds(); }

IFirebaseWrapper* FirebaseManager::Instance() {
  // Skips Run() because asking without a run is allowed here and quietly gives null.
  BackEnds* run = CurrentBackEnds();
  return run ? run->remote.get() : nullptr;
}

void FirebaseManager::SetInstance(std::unique_ptr<IFirebaseWrapper> wrapper) {
  if (BackEnds* run = Run("FirebaseManager::SetInstance")) run->remote = std::move(wrapper);
}

IAnalyticsWrapper& AnalyticsManager::Wrapper() {
  BackEnds* run = Run("AnalyticsManager");
  if (!run) {
    static AnalyticsWrapperIOS nowhere;  // records nothing
    return nowhere;
  }
  // The returned reference lasts only until SetInstance replaces the back-end or the run ends, so
  // callers should not keep it.
  if (!run->analytics) run->analytics = MakeDefault();
  return *run->analytics;
}

void AnalyticsManager::SetInstance(std::unique_ptr<IAnalyticsWrapper> wrapper) {
  if (BackEnds* run = Run("AnalyticsManager::SetInstance")) run->analytics = std::move(wrapper);
}

bool AnalyticsManager::HasInstance() {
  BackEnds* run = CurrentBackEnds();
  return run && run->analytics;
}
