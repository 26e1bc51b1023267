#pragma once
// Hands work to the main thread: any thread posts a task, the frame loop runs what is waiting
// once a frame. Static; the queue owns the posted tasks until they run or are cleared.
#include <functional>

namespace engine {

class MainThread {
 public:
  // Safe from any thread. Empty tasks are ignored.
  static void Post(std::function<void()> task);
  // Runs every task posted before this call, in posting order, on the calling thread.
  // Tasks posted while these run wait for the next call.
  static void RunPending();
  // Drops everything waiting (tests).
  static void Clear();
};

}  // namespace engine
