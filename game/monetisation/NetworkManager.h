#pragma once
// The connectivity probe: a plain GET of the "ProbeUrl" setting (a well-known public page by
// default). Status 200-298 with a body is online; anything else (a redirect, which is not
// followed, 404, 500, a time-out, no name) is offline. An address the network rule refuses is
// never asked: the probe is off and answers online. The probe runs off the main thread and
// the decisions use its last answer, so no frame ever waits for it. Static.
#include <functional>
#include <optional>
#include <string>
#include <vector>

class NetworkManager {
 public:
  // The last probe's answer (online while none has answered yet); starts a fresh probe.
  static bool IsInternetAvailable();
  // Probes off the main thread; done gets the answer on the main thread. Probes asked for
  // while one runs share its answer.
  static void CheckAsync(std::function<void(bool online)> done);
  // Blocking: 80 characters of the body of a 200-298 answer (padded with zero characters),
  // else "". Never throws.
  static std::string GetHtmlFromUri(const std::string& resource);
  static std::string ProbeUrl();
  static std::optional<bool> LastAnswer() { return last_; }
  static bool Probing() { return !waiting_.empty() || inFlight_; }
  static void Reset();  // tests

  static constexpr const char* DefaultProbeUrl = "https://www.example.com/";

 private:
  static inline std::optional<bool> last_;
  static inline std::string refusedUrl_;
  static inline bool inFlight_ = false;
  static inline std::vector<std::function<void(bool)>> waiting_;
};
