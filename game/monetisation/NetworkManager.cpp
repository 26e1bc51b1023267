#include "game/monetisation/NetworkManager.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/platform/WebRequest.h"
#include "services/ConfigFile.h"

namespace {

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
  if (!r.ok || r.status < 200 || r.status > 298 || r.body.empty()) return "";
  std::string text = r.body.substr(0, 80);
  text.resize(80, '\0');
  return text;
}

}  // namespace

std::string NetworkManager::ProbeUrl() {
  std::string url = services::ConfigFile::Get("ProbeUrl");
  return url.empty() ? DefaultProbeUrl : url;
}

std::string NetworkManager::GetHtmlFromUri(const std::string& resource) {
  return Block(engine::WebRequest::Get(resource, ProbeOptions()));
}

bool NetworkManager::IsInternetAvailable() {
  const bool answer = last_.value_or(true);
  CheckAsync(nullptr);
  return answer;
}

void NetworkManager::CheckAsync(std::function<void(bool)> done) {
  if (done) waiting_.push_back(std::move(done));
  if (inFlight_) return;
  const std::string url = ProbeUrl();
  std::string why;
  if (!engine::WebRequest::IsAllowedUrl(url, &why)) {
    // Nothing is sent there, and without a probe nobody is told they are offline.
    if (url != refusedUrl_)
      engine::Log::Warning("Ads: ProbeUrl " + engine::WebRequest::ForLog(url) + " is refused (" + why +
                           "); the connectivity probe is off");
    refusedUrl_ = url;
    last_ = true;
    auto callbacks = std::exchange(waiting_, {});
    for (auto& callback : callbacks) callback(true);
    return;
  }
  inFlight_ = true;
  engine::WebRequest::GetAsync(
      url,
      [url](engine::WebResponse response) {
        const bool online = !Block(response).empty();
        if (!online)
          engine::Log::Info("Connectivity probe: offline (" + engine::WebRequest::ForLog(url) + ": " +
                            (response.ok ? "status " + std::to_string(response.status) : response.error) + ")");
        last_ = online;
        inFlight_ = false;
        auto callbacks = std::move(waiting_);
        waiting_.clear();
        for (auto& callback : callbacks) callback(online);
      },
      ProbeOptions());
}

void NetworkManager::Reset() {
  last_.reset();
  refusedUrl_.clear();
  inFlight_ = false;
  waiting_.clear();
}
