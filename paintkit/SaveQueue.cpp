/*
 * Passes page saves from callers to one detached worker thread through a deque guarded by a mutex.
 * Enqueue adds or replaces a job; the worker takes the oldest, writes it with the mutex released,
 * then counts the result. Flush and Wait sleep on the same condition variable as the worker, so
 * changes wake all sleepers and each rechecks its own condition. The first call of any method
 * starts the worker.
 */
#include "paintkit/SaveQueue.h"

#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace paintkit {
namespace {

struct Job {
  std::string key;
  SaveRequest request;
};

struct Queue {
  pid_t pid = ::getpid();
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Job> waiting;
  std::string running;  // key of the job being written, "" when idle
  bool busy = false;
  bool held = false;
  uint64_t finished = 0, superseded = 0, failures = 0;
  std::thread* worker = nullptr;

  void Run() {
    std::unique_lock lock(mutex);
    for (;;) {
      // Sleeping here releases the mutex, so callers can still enqueue; a hold keeps the worker
      // asleep even with jobs queued.
      changed.wait(lock, [&] { return !held && !waiting.empty(); });
      Job job = std::move(waiting.front());
      waiting.pop_front();
      // Marked under the same lock as the pop, so a job is always seen as either waiting or
      // running; with a gap between the two, Wait or Flush could return before the page is
      // written.
      running = job.key;
      busy = true;
      lock.unlock();
      bool ok = PageFiles::Save(job.request);
      job = {};  // lets go of the snapshot's tiles before anyone is told
      lock.lock();
      busy = false;
      running.clear();
      ++finished;
      if (!ok) ++failures;
      changed.notify_all();
    }
  }
};

// Never destroyed: the worker sleeps until the process ends (the app flushes first). A
// forked child gets a queue of its own, since the parent's worker does not exist there.
Queue& Q() {
  static Queue* queue = nullptr;
  static std::mutex guard;
  std::lock_guard lock(guard);
  if (!queue || queue->pid != ::getpid()) {
    queue = new Queue;
    queue->worker = new std::thread([q = queue] { q->Run(); });
    queue->worker->detach();
  }
  return *queue;
}

}  // namespace

void SaveQueue::Enqueue(const std::string& key, SaveRequest request) {
  Queue& q = Q();
  std::lock_guard lock(q.mutex);
  for (Job& job : q.waiting)
    if (job.key == key) {
      // The newer request keeps the old one's place in line, so a key is in waiting at most once:
      // enqueuing A, B, A before the worker starts leaves A (newest), B and adds 1 to superseded.
      job.request = std::move(request);
      ++q.superseded;
      return;
    }
  q.waiting.push_back({key, std::move(request)});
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
  auto pending = [&] {
    if (q.busy && q.running == key) return true;
    for (const Job& job : q.waiting)
      if (job.key == key) return true;
    return false;
  };
  if (pending()) {
    // A held worker would never reach this key, so the hold is lifted for the whole queue and
    // stays off afterwards; with nothing pending it is left as it was.
    q.held = false;
    q.changed.notify_all();
  }
  q.changed.wait(lock, [&] { return !pending(); });
}

size_t SaveQueue::Waiting() {
  Queue& q = Q();
  std::lock_guard lock(q.mutex);
  return q.waiting.size();
}

uint64_t SaveQueue::Finished() {
  Queue& q = Q();
  std::lock_guard lock(q.mutex);
  return q.finished;
}

uint64_t SaveQueue::Superseded() {
  Queue& q = Q();
  std::lock_guard lock(q.mutex);
  return q.superseded;
}

uint64_t SaveQueue::Failures() {
  Queue& q = Q();
  std::lock_guard lock(q.mutex);
  return q.failures;
}

void SaveQueue::SetHeld(bool held) {
  Queue& q = Q();
  std::lock_guard lock(q.mutex);
  q.held = held;
  q.changed.notify_all();
}

}  // namespace paintkit
