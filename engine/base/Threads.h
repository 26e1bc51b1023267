#pragma once
// Worker threads, started through one place so every back-end can name them (the system's
// thread list, a debugger), so a back-end without threads is known before anyone asks, and so a
// build whose threads are few (the browser's workers, all made before main) never runs out of
// them: Start refuses past the limit instead of waiting for a thread that cannot come.
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

namespace engine {

class Threads {
 public:
  // Runs body(args...) on a new thread that the system lists as name (cut to 15 bytes).
  // Throws std::system_error, as std::thread does, when no thread can be had, and when this
  // build already runs Limit() threads of ours.
  template <class F, class... Args>
  static std::thread Start(std::string name, F&& body, Args&&... args) {
    Hold();
    try {
      return std::thread([name = std::move(name), body = std::forward<F>(body),
                          args = std::make_tuple(std::forward<Args>(args)...)]() mutable {
        Held held;
        NameThisThread(name);
        std::apply(body, std::move(args));
      });
    } catch (...) {
      Release();
      throw;
    }
  }

  // job(0) ... job(count - 1), each once, shared between the calling thread and up to
  // `helpers` threads started for it; returns when all are done. A helper that cannot be had
  // leaves its share to the caller, so this never waits on a thread that is not running.
  static void ForEach(const std::string& name, size_t count, unsigned helpers, const std::function<void(size_t)>& job);

  // The most threads of ours this build runs at once: the system's own limit, or a lower one
  // set by SetLimit. Where the system sets none, a number no program reaches.
  static unsigned Limit();
  // How many threads a user that starts one per job (a web request, an ad load) should keep at
  // once, queueing the rest: `few` where threads are few, else as many as it likes.
  static size_t AtOnce(size_t few);
  // Threads of ours running now (started, their body not yet returned).
  static unsigned Running();
  // Sets the limit (0 = the system's own) and returns the previous setting: a test plays a
  // small pool with it.
  static unsigned SetLimit(unsigned most);

  // Whether this build can start threads at all.
  static bool Available();
  // Processors this process may run on; at least 1.
  static unsigned Cores();
  // Names the calling thread for the system (cut to what it keeps).
  static void NameThisThread(const std::string& name);

 private:
  // What the system allows: the browser's pool, or no limit of its own.
  static unsigned SystemLimit();
  static void Hold();  // throws std::system_error at the limit
  static void Release();
  struct Held {
    ~Held() { Release(); }
  };
};

}  // namespace engine
