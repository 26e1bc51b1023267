#pragma once
// One run's back-ends: the remote settings and the analytics wrappers that FirebaseManager and
// AnalyticsManager hand out. While it lives it is the current one (the one made before it
// comes back at its end); the game master installs the default remote back-end into it, and
// tests their fakes.
#include <memory>

class IFirebaseWrapper;
class IAnalyticsWrapper;

class BackEnds {
 public:
  BackEnds();
  ~BackEnds();
  BackEnds(const BackEnds&) = delete;
  BackEnds& operator=(const BackEnds&) = delete;
  static BackEnds* Current();

  std::unique_ptr<IFirebaseWrapper> remote;
  std::unique_ptr<IAnalyticsWrapper> analytics;

 private:
  BackEnds* previous_ = nullptr;
};
