#pragma once
// Worker threads, started through one place so every back-end can name them (the system's
// thread list, a debugger) and so a back-end without threads is known before anyone asks.
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

namespace engine {

class Threads {
 public:
  // Runs body(args...) on a new thread that the system lists as name (cut to 15 bytes).
  // Throws std::system_error, as std::thread does, when no thread can be had.
  template <class F, class... Args>
  static std::thread Start(std::string name, F&& body, Args&&... args) {
    return std::thread([name = std::move(name), body = std::forward<F>(body),
                        args = std::make_tuple(std::forward<Args>(args)...)]() mutable {
      NameThisThread(name);
      std::apply(body, std::move(args));
    });
  }
  // Whether this build can start threads at all.
  static bool Available();
  // Processors this process may run on; at least 1.
  static unsigned Cores();
  // Names the calling thread for the system (cut to what it keeps).
  static void NameThisThread(const std::string& name);
};

}  // namespace engine
