#include "engine/platform/WebRequest.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/MainThread.h"
#include "engine/base/Threads.h"
#include "engine/platform/WebTransfer.h"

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

std::mutex observerMutex;
std::function<void(const std::string&)> observer;

// One transfer, no redirect followed.
WebResponse PerformOne(const std::string& url, const WebRequestOptions& options,
                       const std::atomic<unsigned>* generation, unsigned startedIn) {
  {
    std::lock_guard lock(observerMutex);
    if (observer) observer(url);
  }
  // Async transfers stop once the generation moves on (Shutdown).
  const std::atomic<bool>* abort = options.abort;
  return WebTransfer::Perform(url, options, [abort, generation, startedIn] {
    return (abort && abort->load()) || (generation && generation->load() != startedIn);
  });
}

bool IsRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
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

// Where threads are few (the browser's), requests beyond these wait for a worker.
constexpr size_t kWorkersAtOnce = 3;

// Async workers: one thread per request, joined when the next request starts or at Shutdown.
// Where threads are few, at most kWorkersAtOnce run and the rest wait their turn: a worker that
// finishes its request takes the next waiting one before it ends.
struct Workers {
  struct Request {
    std::string url;
    WebRequestOptions options;
    unsigned generation;
    // Shared so that `done` survives a thread that fails to start.
    std::shared_ptr<std::function<void(WebResponse)>> done;
  };
  std::mutex mutex;
  std::list<std::thread> running;
  std::vector<std::thread::id> finished;
  std::deque<Request> waiting;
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
    std::deque<Request> dropped;
    {
      std::lock_guard lock(mutex);
      joining.swap(running);
      finished.clear();
      dropped.swap(waiting);
    }
    for (auto& th : joining) th.join();
    for (auto& r : dropped) Deliver(r, {});
  }
  void Deliver(Request& r, WebResponse response) {
    std::function<void(WebResponse)>& done = *r.done;
    if (!done) return;
    if (generation.load() != r.generation) {
      // Dropped, but its captures (textures, scenes) are still released on the main thread.
      MainThread::Post([done = std::move(done)] {});
      return;
    }
    // Checked again on the main thread: Shutdown may come between Post and RunPending.
    MainThread::Post(
        [this, generation = r.generation, done = std::move(done), response = std::move(response)]() mutable {
          if (this->generation.load() == generation) done(std::move(response));
        });
  }
  // A worker's life: its request, then any that wait. Once done, the main thread joins it
  // soon, for a thread holds its place (a browser's worker) until it is joined.
  void Serve(Request r) {
    for (;;) {
      Deliver(r, Perform(r.url, r.options, &generation, r.generation));
      std::lock_guard lock(mutex);
      if (waiting.empty() || generation.load() != r.generation) {
        finished.push_back(std::this_thread::get_id());
        MainThread::Post([this] {
          std::lock_guard lock(mutex);
          ReapFinished();
        });
        return;
      }
      r = std::move(waiting.front());
      waiting.pop_front();
    }
  }
  // Starts a worker for the first waiting request; caller holds the mutex. False when no
  // thread can be had.
  bool StartFirstWaiting() {
    try {
      running.push_back(Threads::Start("web request", [this, r = waiting.front()]() mutable { Serve(std::move(r)); }));
    } catch (const std::system_error&) {
      return false;
    }
    waiting.pop_front();
    return true;
  }
  // Where no thread can be had and none of ours runs to take the waiting ones, the main thread
  // tries again next time it runs; caller holds the mutex.
  void StartWorker() {
    if (waiting.empty() || !running.empty() || StartFirstWaiting()) return;
    MainThread::Post([this, generation = generation.load()] {
      std::lock_guard lock(mutex);
      if (this->generation.load() == generation) StartWorker();
    });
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
  std::string s, h;
  if (!WebTransfer::Split(url, s, h)) return fail("not a valid address");
  if (s == "https") return true;
  if (s == "http" && (h == "localhost" || h == "[::1]" || IsLoopbackV4(h))) return true;
  return fail(s == "http" ? "plain http is only allowed to this machine" : "only https addresses are allowed");
}

std::string WebRequest::Resolve(const std::string& base, const std::string& location) {
  return WebTransfer::Resolve(base, location);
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
  WebTransfer::Prepare();  // before any worker, so threads never race on first use
  Workers& w = W();
  Workers::Request request{url, std::move(options), w.generation.load(),
                           std::make_shared<std::function<void(WebResponse)>>(std::move(done))};
  std::lock_guard lock(w.mutex);
  w.ReapFinished();
  w.waiting.push_back(std::move(request));
  // A running worker takes it next; a new one starts only below the few where threads are few.
  if (w.running.empty() || w.running.size() < Threads::AtOnce(kWorkersAtOnce)) {
    if (!w.StartFirstWaiting()) w.StartWorker();  // none to be had now: one later, should none of ours be running
  }
}

std::string WebRequest::ForLog(const std::string& url) { return engine::ForLog(url); }

void WebRequest::Shutdown() { W().JoinAll(); }

}  // namespace engine
