/*
 * Runs numbered jobs on the calling thread and one long-lived helper. Run publishes the job under
 * the mutex and wakes the helper, then both threads take band numbers from a shared counter until
 * none are left. The helper holds a single job at a time, so calls to Run must not overlap or
 * nest. Without a helper the caller does the bands in order.
 */
#include "engine/render/FrameBands.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/base/Threads.h"

namespace engine::FrameBands {

namespace {

class Helper {
 public:
  Helper() : thread_(Threads::Start("frame band", [this] { Loop(); })) {}
  ~Helper() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }

  void Run(int count, const std::function<void(int)>& job) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // A pointer is enough: Run does not return until the helper has finished with the job.
      job_ = &job;
      count_ = count;
      next_.store(0, std::memory_order_relaxed);
      busy_ = true;
      // The helper compares this with the last number it saw, so a wake-up sent before it waits is
      // not lost.
      ++generation_;
    }
    wake_.notify_one();
    Work(job, count);
    std::unique_lock<std::mutex> lock(mutex_);
    // Needed even when this thread drew every band: the helper may still be waking up and about to
    // read the job.
    done_.wait(lock, [&] { return !busy_; });
    job_ = nullptr;
  }

 private:
  void Work(const std::function<void(int)>& job, int count) {
    // Each fetch_add hands out a different number. With count 3 the bands are 0, 1 and 2; both
    // threads then overshoot once, leaving the counter at 5.
    for (int band; (band = next_.fetch_add(1, std::memory_order_relaxed)) < count;) job(band);
  }

  void Loop() {
    uint64_t seen = 0;
    for (;;) {
      const std::function<void(int)>* job;
      int count;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
        if (quit_) return;
        seen = generation_;
        job = job_;
        count = count_;
      }
      Work(*job, count);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        busy_ = false;
      }
      done_.notify_one();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(int)>* job_ = nullptr;
  int count_ = 0;
  std::atomic<int> next_{0};
  uint64_t generation_ = 0;
  bool busy_ = false, quit_ = false;
  std::thread thread_;  // last: starts once the rest is set up
};

Helper* Shared() {
  static const bool twoCores = Threads::Cores() > 1;
  if (!twoCores) return nullptr;
  // Made once; where no thread can be had, the bands are drawn in turn.
  static const std::unique_ptr<Helper> helper = []() -> std::unique_ptr<Helper> {
    try {
      return std::make_unique<Helper>();
    } catch (const std::system_error&) {
      return nullptr;
    }
  }();
  return helper.get();
}

}  // namespace

void Run(int count, const std::function<void(int)>& job) {
  if (count <= 0) return;
  Helper* helper = count > 1 ? Shared() : nullptr;
  if (!helper) {
    for (int band = 0; band < count; ++band) job(band);
    return;
  }
  helper->Run(count, job);
}

}  // namespace engine::FrameBands
