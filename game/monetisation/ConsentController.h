#pragma once
// Gathers the user's consent through the ad client's consent module: updates the consent
// information (under-age tag from the remote settings, the test devices), shows the form
// when the module says one is required, and calls back exactly once. Plain class, owned by
// the ad controller.
#include <functional>
#include <optional>
#include <string>
#include <vector>

class ConsentController {
 public:
  using Done = std::function<void(std::optional<std::string> error)>;
  // True when the consent status is obtained or not required.
  bool CanRequestAds() const;
  void GatherConsent(Done onComplete, const std::vector<std::string>& testDeviceIds);
};
