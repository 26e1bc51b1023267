#include "paintkit/SaveQueue.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Platform.h"
#include "engine/base/Threads.h"

namespace paintkit {
namespace {

using Clock = std::chrono::steady_clock;
using Request = std::shared_ptr<const SaveRequest>;

struct Job {
  std::string key;
  Request request;
  bool timed = false;  // a kept page's try that came due by itself
};

// A page whose last save failed: its newest drawing, kept until a save of it works.
struct Kept {
  Request request;
  std::string error;
  int tries = 0;           // failed saves of the page in a row
  int retries = 0;         // of them, timed tries of this same drawing: they space the next
  Clock::time_point next;  // when the worker tries again by itself
  bool queued = false;     // a try is waiting in the queue
};

// Waits between tries grow from a few seconds to a minute: a disk that stays full costs an
// encode a minute, one that got room back is noticed soon.
Clock::duration RetryDelay(int tries) { return std::chrono::seconds(std::min(60, 5 << std::min(tries - 1, 4))); }

std::string PageName(const SaveRequest& r) {
  if (!r.page.empty()) return r.page;
  size_t slash = r.drawingPath.rfind('/');
  return slash == std::string::npos ? r.drawingPath : r.drawingPath.substr(slash + 1);
}

struct Queue {
  int pid = engine::Platform::ProcessId();
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Job> waiting;
  std::string running;  // key of the job being written, "" when idle
  Request runningRequest;
  std::map<std::string, Kept> kept;
  bool busy = false;
  bool held = false;
  uint64_t finished = 0, superseded = 0, failures = 0;
  std::thread* worker = nullptr;

  bool IsWaiting(const std::string& key) const {
    return std::any_of(waiting.begin(), waiting.end(), [&](const Job& j) { return j.key == key; });
  }

  // Kept pages due now (or all, `everyone`) join the queue, unless a save of theirs is
  // already waiting or being written.
  void QueueKept(bool everyone) {
    const auto now = Clock::now();
    for (auto& [key, k] : kept) {
      if (k.queued || (!everyone && k.next > now) || running == key || IsWaiting(key)) continue;
      waiting.push_back({key, k.request, !everyone});
      k.queued = true;
    }
  }

  void Run() {
    std::unique_lock lock(mutex);
    for (;;) {
      for (;;) {
        QueueKept(false);
        if (!held && !waiting.empty()) break;
        auto next = Clock::time_point::max();
        for (auto& [key, k] : kept)
          if (!k.queued) next = std::min(next, k.next);
        if (next == Clock::time_point::max())
          changed.wait(lock);
        else
          changed.wait_until(lock, next);
      }
      Job job = std::move(waiting.front());
      waiting.pop_front();
      running = job.key;
      runningRequest = job.request;
      busy = true;
      lock.unlock();
      std::string error;
      bool drawingSaved = false;
      bool ok = PageFiles::Save(*job.request, &error, &drawingSaved);
      lock.lock();
      std::string line;
      bool lineIsError = false;
      auto it = kept.find(job.key);
      if (ok) {
        if (it != kept.end()) {
          line = "Page '" + PageName(*job.request) + "' is saved now, after " + std::to_string(it->second.tries) +
                 " failed tr" + (it->second.tries == 1 ? "y" : "ies");
          kept.erase(it);
        }
        // The disk takes files again: the other kept pages try at once.
        for (auto& [key, k] : kept) k.next = Clock::now();
      } else {
        if (it == kept.end()) it = kept.emplace(job.key, Kept{}).first;
        Kept& k = it->second;
        const bool news = k.tries == 0 || k.error != error;
        // A new stroke that failed starts the waits afresh (the disk may soon have room);
        // only tries that came due by themselves make the next wait longer.
        k.retries = k.request != job.request ? 1 : k.retries + (job.timed ? 1 : 0);
        k.request = job.request;
        k.error = error;
        k.queued = false;
        ++k.tries;
        k.next = Clock::now() + RetryDelay(k.retries);
        const std::string name = PageName(*job.request);
        if (!news) {
          line = "Page '" + name + "' is still not saved (" + error + "), try " + std::to_string(k.tries);
        } else if (drawingSaved) {
          line = "Page '" + name + "': its drawing is saved but not its thumbnail (" + error +
                 "); the gallery shows it from memory and the thumbnail is written at the next chance";
          lineIsError = true;
        } else {
          line = "Page '" + name + "' is not saved yet (" + error +
                 "); its drawing is kept in memory and saved at the next chance";
          lineIsError = true;
        }
        ++failures;
      }
      job = {};  // lets go of the snapshot's tiles before anyone is told
      if (!line.empty()) {
        // Still busy: whoever waits for this page reads the log with the line in it.
        lock.unlock();
        if (lineIsError)
          engine::Log::Error(line);
        else if (ok)
          engine::Log::Info(line);
        else
          engine::Log::Debug(line);
        lock.lock();
      }
      busy = false;
      running.clear();
      runningRequest.reset();
      ++finished;
      changed.notify_all();
    }
  }
};

// Never destroyed: the worker sleeps until the process ends (the app closes it first). A
// forked child gets a queue of its own, since the parent's worker does not exist there.
Queue& Q() {
  static Queue* queue = nullptr;
  static std::mutex guard;
  std::lock_guard lock(guard);
  if (!queue || queue->pid != engine::Platform::ProcessId()) {
    queue = new Queue;
    queue->worker = new std::thread(engine::Threads::Start("save queue", [q = queue] { q->Run(); }));
    queue->worker->detach();
  }
  return *queue;
}

// Runs f on the queue under its lock.
template <class F>
auto Locked(F f) {
  Queue& q = Q();
  std::lock_guard lock(q.mutex);
  return f(q);
}

}  // namespace

void SaveQueue::Enqueue(const std::string& key, SaveRequest request) {
  Queue& q = Q();
  auto shared = std::make_shared<const SaveRequest>(std::move(request));
  std::lock_guard lock(q.mutex);
  for (Job& job : q.waiting)
    if (job.key == key) {
      job.request = std::move(shared);
      ++q.superseded;
      return;
    }
  q.waiting.push_back({key, std::move(shared)});
  q.changed.notify_all();
}

void SaveQueue::Flush() {
  Queue& q = Q();
  std::unique_lock lock(q.mutex);
  q.held = false;
  q.changed.notify_all();
  q.changed.wait(lock, [&] { return q.waiting.empty() && !q.busy; });
}

void SaveQueue::Wait(const std::string& key) {
  Queue& q = Q();
  std::unique_lock lock(q.mutex);
  auto pending = [&] { return (q.busy && q.running == key) || q.IsWaiting(key); };
  if (pending()) {
    q.held = false;
    q.changed.notify_all();
  }
  q.changed.wait(lock, [&] { return !pending(); });
}

std::optional<CanvasSnapshot> SaveQueue::Unsaved(const std::string& key) {
  Queue& q = Q();
  std::lock_guard lock(q.mutex);
  for (auto it = q.waiting.rbegin(); it != q.waiting.rend(); ++it)
    if (it->key == key) return it->request->snapshot;
  if (q.busy && q.running == key) return q.runningRequest->snapshot;
  if (auto it = q.kept.find(key); it != q.kept.end()) return it->second.request->snapshot;
  return std::nullopt;
}

bool SaveQueue::Failed(const std::string& key, std::string* why) {
  return Locked([&](Queue& q) {
    auto it = q.kept.find(key);
    if (it == q.kept.end()) return false;
    if (why) *why = it->second.error;
    return true;
  });
}

size_t SaveQueue::FailedPages() {
  return Locked([](Queue& q) { return q.kept.size(); });
}

void SaveQueue::RetryNow() {
  Locked([](Queue& q) {
    q.QueueKept(true);
    q.changed.notify_all();
  });
}

void SaveQueue::Close() {
  Queue& q = Q();
  std::map<std::string, Kept> last;
  {
    std::unique_lock lock(q.mutex);
    q.held = false;
    q.changed.notify_all();
    q.changed.wait(lock, [&] { return q.waiting.empty() && !q.busy; });
    q.held = true;  // the worker starts nothing while the last tries run here
    last.swap(q.kept);
  }
  for (auto& [key, k] : last) {
    std::string error;
    bool drawingSaved = false;
    const std::string name = PageName(*k.request);
    if (PageFiles::Save(*k.request, &error, &drawingSaved)) {
      engine::Log::Info("Page '" + name + "' is saved now, at closing");
    } else if (drawingSaved) {
      engine::Log::Error("Page '" + name + "': its drawing is saved but not its thumbnail (" + error +
                         "); the gallery shows an older preview");
    } else {
      engine::Log::Error("Page '" + name + "' could not be saved before closing (" + error +
                         "); what was drawn on it since its last save is lost");
    }
  }
  std::lock_guard lock(q.mutex);
  q.held = false;
  q.changed.notify_all();
}

size_t SaveQueue::Waiting() {
  return Locked([](Queue& q) { return q.waiting.size(); });
}

uint64_t SaveQueue::Finished() {
  return Locked([](Queue& q) { return q.finished; });
}

uint64_t SaveQueue::Superseded() {
  return Locked([](Queue& q) { return q.superseded; });
}

uint64_t SaveQueue::Failures() {
  return Locked([](Queue& q) { return q.failures; });
}

void SaveQueue::SetHeld(bool held) {
  Locked([held](Queue& q) {
    q.held = held;
    q.changed.notify_all();
  });
}

}  // namespace paintkit
