#pragma once
// One run's back-ends: the remote settings and the analytics wrappers that FirebaseManager and
// AnalyticsManager hand out. While it lives it is the current one (the one made before it
// comes back at its end); the game master installs the default remote back-end into it, and
// tests their fakes. It also keeps what the remote back-end learns in a run: the services' app
// handle once the client is ready, and the out-of-range values already reported.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class IFirebaseWrapper;
class IAnalyticsWrapper;
namespace services {
class App;
}

class BackEnds {
 public:
  BackEnds();
  ~BackEnds();
  BackEnds(const BackEnds&) = delete;
  BackEnds& operator=(const BackEnds&) = delete;
  static BackEnds* Current();

  std::unique_ptr<IFirebaseWrapper> remote;
  std::unique_ptr<IAnalyticsWrapper> analytics;
  std::atomic<services::App*> firebaseApp{nullptr};  // set on the services worker
  std::mutex warnedMutex;
  std::map<std::string, int64_t> warned;  // key -> the out-of-range value last reported

 private:
  BackEnds* previous_ = nullptr;
};
