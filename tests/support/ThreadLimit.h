#pragma once
// Plays a browser's small pool of threads in a test: threads of ours that hold their places
// until let go, and a limit that leaves only `free` places beside those already running.
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/base/Threads.h"

namespace testsupport {

class ThreadHolders {
 public:
  void Add() {
    threads_.push_back(engine::Threads::Start("holder", [this] {
      std::unique_lock lock(mutex_);
      go_.wait(lock, [this] { return released_; });
    }));
  }
  void ReleaseAll() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    go_.notify_all();
    for (auto& t : threads_) t.join();
    threads_.clear();
  }
  ~ThreadHolders() { ReleaseAll(); }

 private:
  std::mutex mutex_;
  std::condition_variable go_;
  bool released_ = false;
  std::vector<std::thread> threads_;
};

class ThreadLimit {
 public:
  // One holder first, so the limit is never 0 (which means the system's own).
  explicit ThreadLimit(unsigned free)
      : previous_((holder_.Add(), engine::Threads::SetLimit(engine::Threads::Running() + free))) {}
  ~ThreadLimit() { engine::Threads::SetLimit(previous_); }

 private:
  ThreadHolders holder_;
  unsigned previous_;
};

}  // namespace testsupport
