#include "engine/base/MainThread.h"

#include <exception>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Log.h"

namespace engine {
namespace {
std::mutex queueMutex;
std::vector<std::function<void()>> queue;
}  // namespace

void MainThread::Post(std::function<void()> task) {
  if (!task) return;
  std::lock_guard lock(queueMutex);
  queue.push_back(std::move(task));
}

void MainThread::RunPending() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(queueMutex);
    batch.swap(queue);
  }
  // Run outside the lock so tasks may post again.
  for (auto& task : batch) {
    try {
      task();
    } catch (const std::exception& e) {
      // One faulty task must not take the rest of the frame's work with it.
      Log::Error(std::string("Main-thread task threw: ") + e.what());
    } catch (...) {
      Log::Error("Main-thread task threw an unknown exception");
    }
  }
}

void MainThread::Clear() {
  std::vector<std::function<void()>> dropped;
  {
    std::lock_guard lock(queueMutex);
    dropped.swap(queue);
  }
  // Destroyed outside the lock: a task's captures may post from their destructors.
}

}  // namespace engine
