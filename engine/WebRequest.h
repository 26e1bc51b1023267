#pragma once
// HTTP(S) GET on libcurl: blocking on the caller, or on a worker thread with the result handed
// back through MainThread. Static; owns its worker threads, which Shutdown() joins.
#include <cstddef>
#include <functional>
#include <string>

namespace engine {

struct WebResponse {
  bool ok = false;    // the transfer completed, whatever the HTTP status
  long status = 0;    // HTTP status, 0 when none was received
  std::string body;   // empty unless ok
  std::string error;  // why it failed, empty when ok
};

struct WebRequestOptions {
  double connectTimeout = 5;  // seconds
  double totalTimeout = 10;   // seconds, the whole transfer
  size_t maxBody = 4 * 1024 * 1024;  // larger bodies fail the request
};

class WebRequest {
 public:
  // Blocks the caller until the transfer ends or times out.
  static WebResponse Get(const std::string& url, WebRequestOptions options = {});
  // Runs the transfer on a worker thread; `done` is called later on the thread that runs
  // MainThread::RunPending.
  static void GetAsync(const std::string& url, std::function<void(WebResponse)> done,
                       WebRequestOptions options = {});
  // Aborts running transfers and joins their threads. Callbacks of requests that had not been
  // delivered yet are never called. GetAsync works again afterwards.
  static void Shutdown();
};

}  // namespace engine
