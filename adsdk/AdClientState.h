#pragma once
// What one run of the ad client holds; only the client's own files see it.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "adsdk/Consent.h"
#include "adsdk/MobileAds.h"

namespace adsdk {

struct AdClient::State {
  struct Load {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };

  std::string serverUrl;
  std::string refusedUrl;  // said once per address
  bool onMain = true;
  bool started = false;
  RequestConfiguration configuration;
  MobileAds::ClickHandler click;
  std::string region;  // the consent's
  ConsentForm::Presenter presenter;

  std::mutex mutex;  // guards the two below
  std::vector<Load> loads;
  std::map<std::string, unsigned> rotation;  // per unit: the next ad of its list
  std::atomic<bool> abort{false};
};

// The current client's state; null with none, the call named once in the log.
AdClient::State* CurrentAdClient(const char* call);

}  // namespace adsdk
