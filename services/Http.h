#pragma once
// The services' one road to the network: https only (plain http to loopback addresses is
// allowed, for tests on this machine), redirects followed by hand so each hop meets the same
// rule, every transfer bounded in time and size. Blocking; call it from the services worker.
#include <atomic>
#include <string>
#include <vector>

#include "engine/platform/WebRequest.h"

namespace services {

// True for https://, and for http:// to 127.0.0.0/8, [::1] or localhost; why says what is wrong.
bool IsAllowedUrl(const std::string& url, std::string* why = nullptr);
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
  std::string refused;           // set when the policy refused an address (no request made)
  bool Ok2xx() const { return refused.empty() && response.ok && response.status >= 200 && response.status < 300; }
};

HttpResult HttpSend(const HttpRequest& request);

}  // namespace services
