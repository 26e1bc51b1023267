/*
 * Holds the replaceable factory that makes the default analytics back-end, and the bodies of the
 * AnalyticsWrapperIOS methods that write to the log.
 */
#include "game/core/AnalyticsManager.h"

#include "engine/base/Log.h"
#include "game/core/AnalyticsWrapperAndroid.h"

namespace {
// The static inside the function is built on the first call, so the factory also works when
// another file's static initialiser asks for it.
std::function<std::unique_ptr<IAnalyticsWrapper>()>& DefaultFactory() {
  static std::function<std::unique_ptr<IAnalyticsWrapper>()> factory = [] {
    return std::make_unique<AnalyticsWrapperAndroid>();
  };
  return factory;
}
}  // namespace

void AnalyticsWrapperIOS::LogNewColoringAppClicked() { engine::Log::Debug("LogEvent LogNewColoringAppClicked"); }
void AnalyticsWrapperIOS::LogNewColoringAppDownload() { engine::Log::Debug("LogEvent LogNewColoringAppDownload"); }
void AnalyticsWrapperIOS::LogEvent(const std::string& eventName) { engine::Log::Debug("LogEvent " + eventName); }

std::unique_ptr<IAnalyticsWrapper> AnalyticsManager::MakeDefault() { return DefaultFactory()(); }

void AnalyticsManager::SetDefaultFactory(std::function<std::unique_ptr<IAnalyticsWrapper>()> factory) {
  // Affects later MakeDefault calls only; a back-end already made stays in use.
  DefaultFactory() = std::move(factory);
}
