#pragma once
// The services' road to the network: the web request with its one network rule (https only,
// plain http to loopback addresses, for tests on this machine; every redirect held to it and
// followed at most 3 times), every transfer bounded in time and size. Blocking; call it from
// the services worker.
#include <atomic>
#include <string>
#include <vector>

#include "engine/platform/WebRequest.h"

namespace services {

// The network rule (engine::WebRequest::IsAllowedUrl); why says what is wrong.
inline bool IsAllowedUrl(const std::string& url, std::string* why = nullptr) {
  return engine::WebRequest::IsAllowedUrl(url, why);
}
// The address without its query, printable, for log lines (queries may carry tokens).
std::string UrlForLog(const std::string& url);

struct HttpRequest {
  std::string url;
  std::string method = "GET";
  std::string body;
  std::vector<std::string> headers;
  double connectTimeout = 5, totalTimeout = 10;  // seconds, per hop
  size_t maxBody = 64 * 1024;
  const std::atomic<bool>* abort = nullptr;
};

struct HttpResult {
  engine::WebResponse response;  // of the last hop
  std::string refused;           // set when the rule refused an address (no request made to it)
  bool Ok2xx() const { return refused.empty() && response.ok && response.status >= 200 && response.status < 300; }
};

HttpResult HttpSend(const HttpRequest& request);

}  // namespace services
