#pragma once
// HTTP(S) GET on libcurl: blocking on the caller, or on a worker thread with the result handed
// back through MainThread. Every request, and every redirect it follows, meets the app's one
// network rule (IsAllowedUrl) before anything is sent. Static; owns its worker threads, which
// Shutdown() joins.
#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct WebResponse {
  bool ok = false;           // the transfer completed, whatever the HTTP status
  long status = 0;           // HTTP status, 0 when none was received
  std::string body;          // empty unless ok
  std::string error;         // why it failed, empty when ok
  bool requestSent = false;  // some of the request went out: a failed one may still have arrived
  // Set when the network rule refused an address (nothing was sent to it), or a redirect
  // chain went on too long: the address and why. The caller logs it.
  std::string refused;
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
  // The first header of that (lower-case) name, "" when none.
  std::string Header(const std::string& name) const {
    for (auto& [k, v] : headers)
      if (k == name) return v;
    return "";
  }
};

struct WebRequestOptions {
  double connectTimeout = 5;         // seconds
  double totalTimeout = 10;          // seconds, the whole transfer
  size_t maxBody = 4 * 1024 * 1024;  // larger bodies fail the request
  std::string method = "GET";        // GET or POST
  std::string body;                  // sent with POST
  std::vector<std::string> headers;  // "Name: value" lines
  // Followed by hand, at most 3, each hop held to the network rule (a 303 turns into a GET).
  // false: a 3xx comes back as it is, Location in headers.
  bool followRedirects = true;
  const std::atomic<bool>* abort = nullptr;  // set from another thread to stop the transfer
};

class WebRequest {
 public:
  // The network rule: https anywhere; plain http only to this machine (127.0.0.0/8 written as
  // four decimal numbers, [::1], localhost). why says what is wrong.
  static bool IsAllowedUrl(const std::string& url, std::string* why = nullptr);
  // A relative Location resolved against the address it came from; "" when it cannot be.
  static std::string Resolve(const std::string& base, const std::string& location);
  // Tests: sees the address of every transfer just before it starts, on the thread that runs
  // it (a refused address never gets here). Null to stop.
  static void SetTransferObserver(std::function<void(const std::string& url)> observer);
  // Blocks the caller until the transfer ends or times out.
  static WebResponse Get(const std::string& url, WebRequestOptions options = {});
  // The same for any method of the options, blocking the caller.
  static WebResponse Send(const std::string& url, const WebRequestOptions& options);
  // Runs the transfer on a worker thread; `done` is called later on the thread that runs
  // MainThread::RunPending.
  static void GetAsync(const std::string& url, std::function<void(WebResponse)> done, WebRequestOptions options = {});
  // The address without its query (which may carry tokens), printable, for log lines.
  static std::string ForLog(const std::string& url);
  // Aborts running transfers and joins their threads. Callbacks of requests that had not been
  // delivered yet are never called. GetAsync works again afterwards.
  static void Shutdown();
};

}  // namespace engine
