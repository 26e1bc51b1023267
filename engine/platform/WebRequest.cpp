#include "engine/platform/WebRequest.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <limits>
#include <list>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/platform/Curl.h"

namespace engine {
namespace {

constexpr long kMaxRedirects = 3;

// URLs come from outside; keep them printable in the log and leave out query strings,
// which may carry tokens.
std::string ForLog(const std::string& url) {
  std::string out;
  for (char c : url.substr(0, url.find('?'))) {
    out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) ? '?' : c;
    if (out.size() >= 200) break;
  }
  return out;
}

long ToMilliseconds(double seconds, double fallback, const char* what) {
  // curl reads 0 as "no limit", which is never what a caller asking for a time-out meant.
  if (!std::isfinite(seconds) || seconds <= 0) {
    Log::Warning(std::string("Web request: invalid ") + what + ", using " + std::to_string(fallback) + " s");
    seconds = fallback;
  }
  return std::max(1L, std::lround(std::min(seconds, 3600.0) * 1000));
}

struct Transfer {
  std::string body;
  size_t maxBody = 0;
  bool tooLarge = false;
  // Set for async transfers: the transfer aborts once the generation moves on.
  const std::atomic<unsigned>* generation = nullptr;
  unsigned startedIn = 0;
  const std::atomic<bool>* abort = nullptr;
  std::vector<std::pair<std::string, std::string>> headers;
};

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string line(data, size * count);
  if (line.rfind("HTTP/", 0) == 0) t->headers.clear();  // a new response (after a redirect)
  size_t colon = line.find(':');
  if (colon != std::string::npos && t->headers.size() < 100) {
    std::string name = line.substr(0, colon), value = line.substr(colon + 1);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t b = value.find_first_not_of(" \t"), e = value.find_last_not_of(" \t\r\n");
    t->headers.emplace_back(name, b == std::string::npos ? "" : value.substr(b, e - b + 1));
  }
  return size * count;
}

size_t OnWrite(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  if (n > t->maxBody - t->body.size()) {
    t->tooLarge = true;
    return 0;  // makes curl stop with CURLE_WRITE_ERROR
  }
  t->body.append(data, n);
  return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->abort && t->abort->load()) return 1;
  return (t->generation && t->generation->load() != t->startedIn) ? 1 : 0;
}

std::mutex observerMutex;
std::function<void(const std::string&)> observer;

// One transfer, no redirect followed.
WebResponse PerformOne(const std::string& url, const WebRequestOptions& options,
                       const std::atomic<unsigned>* generation, unsigned startedIn) {
  {
    std::lock_guard lock(observerMutex);
    if (observer) observer(url);
  }
  WebResponse response;
  const Curl::Api* c = Curl::Get();
  if (!c) {
    response.error = "libcurl is not available";
    return response;
  }
  CURL* curl = c->easy_init();
  if (!curl) {
    response.error = "could not create a curl handle";
    Log::Error("Web request failed: " + response.error);
    return response;
  }
  Transfer t;
  t.maxBody = options.maxBody;
  t.generation = generation;
  t.startedIn = startedIn;
  t.abort = options.abort;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  c->easy_setopt(curl, CURLOPT_URL, url.c_str());
  c->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  c->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);  // by hand, in Perform
  curl_slist* headers = nullptr;
  for (const std::string& h : options.headers) headers = c->slist_append(headers, h.c_str());
  if (headers) c->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  if (options.method == "POST") {
    c->easy_setopt(curl, CURLOPT_POSTFIELDS, options.body.data());
    c->easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(options.body.size()));
  }
  c->easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  c->easy_setopt(curl, CURLOPT_HEADERDATA, &t);
  // Worker threads must not take signals (the resolver's alarm otherwise).
  c->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  c->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, ToMilliseconds(options.connectTimeout, 5, "connect time-out"));
  c->easy_setopt(curl, CURLOPT_TIMEOUT_MS, ToMilliseconds(options.totalTimeout, 10, "total time-out"));
  // Refuses early when the server announces a size; OnWrite catches the rest.
  constexpr auto kLargest = static_cast<size_t>(std::numeric_limits<curl_off_t>::max());
  c->easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(std::min(options.maxBody, kLargest)));
  c->easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnWrite);
  c->easy_setopt(curl, CURLOPT_WRITEDATA, &t);
  c->easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  c->easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
  c->easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  c->easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  c->easy_setopt(curl, CURLOPT_USERAGENT, "wimbly/0.1");

  CURLcode rc = c->easy_perform(curl);
  c->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
  long requestBytes = 0;
  c->easy_getinfo(curl, CURLINFO_REQUEST_SIZE, &requestBytes);
  response.requestSent = requestBytes > 0;
  c->easy_cleanup(curl);
  c->slist_free_all(headers);
  response.headers = std::move(t.headers);

  if (rc == CURLE_OK) {
    response.ok = true;
    response.body = std::move(t.body);
    return response;
  }
  if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
    response.error = "response body larger than " + std::to_string(options.maxBody) + " bytes";
  } else {
    response.error = c->easy_strerror(rc);
    if (errorBuffer[0]) response.error += std::string(": ") + errorBuffer;
  }
  if (rc != CURLE_ABORTED_BY_CALLBACK) Log::Warning("Web request failed: " + ForLog(url) + ": " + response.error);
  return response;
}

bool IsRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// 127.x.y.z as four plain decimal numbers up to 255 (no leading zeros, which resolvers read
// as octal or send to the name service).
bool IsLoopbackV4(const std::string& host) {
  std::vector<std::string> parts{""};
  for (char c : host) {
    if (c == '.')
      parts.emplace_back();
    else if (std::isdigit(static_cast<unsigned char>(c)))
      parts.back() += c;
    else
      return false;
  }
  if (parts.size() != 4 || parts[0] != "127") return false;
  for (const std::string& p : parts)
    if (p.empty() || p.size() > 3 || (p.size() > 1 && p[0] == '0') || std::stoi(p) > 255) return false;
  return true;
}

// The request and the redirects it follows, each address held to the rule first.
WebResponse Perform(const std::string& url, const WebRequestOptions& options, const std::atomic<unsigned>* generation,
                    unsigned startedIn) {
  WebRequestOptions hop = options;
  std::string at = url;
  for (long redirects = 0;; ++redirects) {
    std::string why;
    if (!WebRequest::IsAllowedUrl(at, &why)) {
      WebResponse refused;
      refused.refused = ForLog(at) + ": " + why;
      refused.error = "refused " + refused.refused;
      return refused;
    }
    WebResponse response = PerformOne(at, hop, generation, startedIn);
    if (!options.followRedirects || !response.ok || !IsRedirect(response.status)) return response;
    std::string next = WebRequest::Resolve(at, response.Header("location"));
    if (next.empty()) return response;  // a 3xx without a usable Location is the answer
    if (redirects == kMaxRedirects) {
      WebResponse tooMany;
      tooMany.status = response.status;
      tooMany.refused = "too many redirects";
      tooMany.error = "refused after " + std::to_string(kMaxRedirects) + " redirects: " + ForLog(url);
      return tooMany;
    }
    if (response.status == 303) hop.method = "GET", hop.body.clear();
    at = next;
  }
}

// Async workers: one thread per request, joined when the next request starts or at Shutdown.
struct Workers {
  std::mutex mutex;
  std::list<std::thread> running;
  std::vector<std::thread::id> finished;
  std::atomic<unsigned> generation{0};

  void ReapFinished() {  // caller holds the mutex
    for (auto id : finished) {
      auto it = std::find_if(running.begin(), running.end(), [id](const std::thread& th) { return th.get_id() == id; });
      if (it != running.end()) {
        it->join();  // the thread is past its last use of this state
        running.erase(it);
      }
    }
    finished.clear();
  }
  void JoinAll() {
    generation.fetch_add(1);
    std::list<std::thread> joining;
    {
      std::lock_guard lock(mutex);
      joining.swap(running);
      finished.clear();
    }
    for (auto& th : joining) th.join();
  }
  // Touching the log first makes it outlive this state, so late workers may still log.
  Workers() { Log::Debug("Web request workers ready"); }
  // A program that forgets Shutdown must still not end with joinable threads.
  ~Workers() { JoinAll(); }
};

Workers& W() {
  static Workers workers;
  return workers;
}

}  // namespace

bool WebRequest::IsAllowedUrl(const std::string& url, std::string* why) {
  auto fail = [why](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  const Curl::Api* c = Curl::Get();
  CURLU* u = c ? c->url() : nullptr;
  if (!u) return fail("cannot parse the address");
  char *scheme = nullptr, *host = nullptr;
  bool parsed = c->url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
                c->url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
                c->url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK;
  std::string s = parsed ? Lower(scheme) : "", h = parsed ? Lower(host) : "";
  c->free(scheme);
  c->free(host);
  c->url_cleanup(u);
  if (!parsed) return fail("not a valid address");
  if (s == "https") return true;
  if (s == "http" && (h == "localhost" || h == "[::1]" || IsLoopbackV4(h))) return true;
  return fail(s == "http" ? "plain http is only allowed to this machine" : "only https addresses are allowed");
}

std::string WebRequest::Resolve(const std::string& base, const std::string& location) {
  const Curl::Api* c = Curl::Get();
  if (location.empty() || !c) return "";
  CURLU* u = c->url();
  std::string out;
  if (u && c->url_set(u, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
      c->url_set(u, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK) {
    char* full = nullptr;
    if (c->url_get(u, CURLUPART_URL, &full, 0) == CURLUE_OK) out = full;
    c->free(full);
  }
  c->url_cleanup(u);
  return out;
}

void WebRequest::SetTransferObserver(std::function<void(const std::string& url)> o) {
  std::lock_guard lock(observerMutex);
  observer = std::move(o);
}

WebResponse WebRequest::Get(const std::string& url, WebRequestOptions options) {
  return Perform(url, options, nullptr, 0);
}

WebResponse WebRequest::Send(const std::string& url, const WebRequestOptions& options) {
  return Perform(url, options, nullptr, 0);
}

void WebRequest::GetAsync(const std::string& url, std::function<void(WebResponse)> done, WebRequestOptions options) {
  Curl::Get();  // loaded before any worker, so threads never race on first use
  Workers& w = W();
  std::lock_guard lock(w.mutex);
  w.ReapFinished();
  unsigned generation = w.generation.load();
  auto deliver = [&w, generation](std::function<void(WebResponse)>& done, WebResponse response) {
    if (!done) return;
    if (w.generation.load() != generation) {
      // Dropped, but its captures (textures, scenes) are still released on the main thread.
      MainThread::Post([done = std::move(done)] {});
      return;
    }
    // Checked again on the main thread: Shutdown may come between Post and RunPending.
    MainThread::Post([&w, generation, done = std::move(done), response = std::move(response)]() mutable {
      if (w.generation.load() == generation) done(std::move(response));
    });
  };
  // Shared so that `done` survives a thread that fails to start.
  auto job = std::make_shared<std::function<void(WebResponse)>>(std::move(done));
  try {
    w.running.emplace_back([&w, job, url, options, generation, deliver] {
      deliver(*job, Perform(url, options, &w.generation, generation));
      std::lock_guard lock(w.mutex);
      w.finished.push_back(std::this_thread::get_id());
    });
  } catch (const std::system_error& e) {
    WebResponse failed;
    failed.error = std::string("could not start a worker thread: ") + e.what();
    Log::Error("Web request failed: " + failed.error);
    deliver(*job, std::move(failed));
  }
}

std::string WebRequest::ForLog(const std::string& url) { return engine::ForLog(url); }

void WebRequest::Shutdown() { W().JoinAll(); }

}  // namespace engine
