#pragma once
// The connectivity probe: a plain GET of the "ProbeUrl" setting (a well-known public page by
// default). Status 200-298 with a body is online; anything else (a redirect, which is not
// followed, 404, 500, a time-out, no name) is offline. An address the network rule refuses is
// never asked: the probe is off and answers online. The probe runs off the main thread and
// the decisions use its last answer, so no frame ever waits for it. The last answer and the
// probe in flight are one run's (NetworkProbe); the static calls reach the current one.
#include <functional>
#include <memory>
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
  static std::optional<bool> LastAnswer();
  static bool Probing();

  static constexpr const char* DefaultProbeUrl = "https://www.example.com/";
};

// One run's probe. While it lives it is the current one (the one made before it comes back at
// its end); an answer that arrives after its end goes to nobody, and those waiting for it are
// let go unanswered.
class NetworkProbe {
 public:
  NetworkProbe();
  ~NetworkProbe();
  NetworkProbe(const NetworkProbe&) = delete;
  NetworkProbe& operator=(const NetworkProbe&) = delete;
  static NetworkProbe* Current();

 private:
  friend class NetworkManager;
  std::optional<bool> last;
  std::string refusedUrl;
  bool inFlight = false;
  std::vector<std::function<void(bool)>> waiting;
  std::shared_ptr<NetworkProbe*> self = std::make_shared<NetworkProbe*>(this);  // read by the answer
  NetworkProbe* previous = nullptr;
};
