/*
 * Keeps one current probe in a function-local static that the NetworkProbe constructor and
 * destructor swap, and lets the static NetworkManager calls work on it. IsInternetAvailable and
 * CheckAsync both end in one request path, whose handler stores the answer and then runs the
 * queued callbacks. GetHtmlFromUri touches none of that state and shares only the request options
 * and the Block test. Without a current probe the two checks answer true and send nothing.
 */
#include "game/monetisation/NetworkManager.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/platform/WebRequest.h"
#include "services/ConfigFile.h"

namespace {

// With redirects off, a network that sends each request to its own login page yields a 3xx status,
// which Block rejects, instead of that page's 200.
engine::WebRequestOptions ProbeOptions() {
  engine::WebRequestOptions options;
  options.connectTimeout = 3;
  options.totalTimeout = 5;
  options.followRedirects = false;
  options.maxBody = 256 * 1024;
  return options;
}

// What the probe keeps of an answer: one block of 80 characters, zero-padded.
std::string Block(const engine::WebResponse& r) {
  // An empty string is the one sign of failure, so an empty body must fail here too: padded, it
  // would look like a good answer. A body of 5 characters comes back as those 5 plus 75 zeros.
  if (!r.ok || r.status < 200 || r.status > 298 || r.body.empty()) return "";
  std::string text = r.body.substr(0, 80);
  text.resize(80, '\0');
  return text;
}

NetworkProbe*& CurrentProbe() {
  static NetworkProbe* current = nullptr;
  return current;
}

NetworkProbe* Probe(const char* call) {
  NetworkProbe* probe = CurrentProbe();
  // Shared by both callers, so a process without a probe logs this once and not at each check.
  static bool said = false;
  if (!probe && !said) {
    said = true;
    engine::Log::Warning(std::string("Connectivity probe: NetworkManager::") + call +
                         " with no probe (no run); it answers online");
  }
  return probe;
}

}  // namespace

NetworkProbe::NetworkProbe() : previous(std::exchange(CurrentProbe(), this)) {}

// The cell behind self is emptied first, so a late answer finds null there or an expired weak
// pointer. A probe that is no longer the current one leaves the current one in place.
NetworkProbe::~NetworkProbe() {
  *self = nullptr;
  if (CurrentProbe() == this) CurrentProbe() = previous;
}

NetworkProbe* NetworkProbe::Current() { return CurrentProbe(); }

std::optional<bool> NetworkManager::LastAnswer() {
  NetworkProbe* p = CurrentProbe();
  return p ? p->last : std::nullopt;
}

bool NetworkManager::Probing() {
  NetworkProbe* p = CurrentProbe();
  return p && (!p->waiting.empty() || p->inFlight);
}

std::string NetworkManager::ProbeUrl() {
  std::string url = services::ConfigFile::Get("ProbeUrl");
  return url.empty() ? DefaultProbeUrl : url;
}

std::string NetworkManager::GetHtmlFromUri(const std::string& resource) {
  return Block(engine::WebRequest::Get(resource, ProbeOptions()));
}

bool NetworkManager::IsInternetAvailable() {
  NetworkProbe* p = Probe("IsInternetAvailable");
  if (!p) return true;
  // Read before CheckAsync, which may overwrite it at once: with a stored false and a refused
  // address, this call still returns false and the next one returns true.
  const bool answer = p->last.value_or(true);
  CheckAsync(nullptr);
  return answer;
}

void NetworkManager::CheckAsync(std::function<void(bool)> done) {
  NetworkProbe* p = Probe("CheckAsync");
  if (!p) {
    if (done) done(true);
    return;
  }
  // Queued before the inFlight test, so a caller that comes during a request is served by that
  // request's answer.
  if (done) p->waiting.push_back(std::move(done));
  if (p->inFlight) return;
  const std::string url = ProbeUrl();
  std::string why;
  if (!engine::WebRequest::IsAllowedUrl(url, &why)) {
    // Nothing is sent there, and without a probe nobody is told they are offline.
    if (url != p->refusedUrl)
      engine::Log::Warning("Ads: ProbeUrl " + engine::WebRequest::ForLog(url) + " is refused (" + why +
                           "); the connectivity probe is off");
    // Remembered so the warning is logged again only when the setting changes to a different
    // refused address.
    p->refusedUrl = url;
    p->last = true;
    auto callbacks = std::exchange(p->waiting, {});
    for (auto& callback : callbacks) callback(true);
    return;
  }
  p->inFlight = true;
  engine::WebRequest::GetAsync(
      url,
      [url, weak = std::weak_ptr<NetworkProbe*>(p->self)](engine::WebResponse response) {
        auto alive = weak.lock();
        NetworkProbe* probe = alive ? *alive : nullptr;
        if (!probe) return;  // its run is over
        const bool online = !Block(response).empty();
        if (!online)
          engine::Log::Info("Connectivity probe: offline (" + engine::WebRequest::ForLog(url) + ": " +
                            (response.ok ? "status " + std::to_string(response.status) : response.error) + ")");
        probe->last = online;
        probe->inFlight = false;
        // The list is moved out and inFlight cleared before any callback runs, so a callback may
        // call CheckAsync again: it starts a new request and joins a fresh list, not the one being
        // walked.
        auto callbacks = std::move(probe->waiting);
        probe->waiting.clear();
        for (auto& callback : callbacks) callback(online);
      },
      ProbeOptions());
}
