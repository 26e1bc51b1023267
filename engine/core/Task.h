#pragma once
// Timed sequences as C++20 coroutines. A function returning Task may co_await Wait(s),
// WaitRealtime(s), NextFrame(), WaitEndOfFrame(), WaitUntil(pred), another Task (a child,
// owned by its parent) or a Tween. A Behaviour owns the tasks it started and the engine
// resumes them once a frame; a task handle moves but never copies.
//
// g++ 12: name a capturing lambda before co_await'ing on it (WaitUntil(lambda) with a
// temporary lambda is destroyed twice), and take coroutine parameters by value.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

enum class WaitKind : uint8_t { None, Scaled, Unscaled, NextFrame, EndOfFrame, Until, Child, Tween };

// What the engine's clock says when it polls the tasks.
struct TaskClock {
  double time = 0;          // scaled seconds since start
  double unscaledTime = 0;  // unscaled seconds since start
  uint64_t frame = 0;
  bool endOfFrame = false;  // the end-of-frame pass resumes only WaitEndOfFrame
};

class Task {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    WaitKind wait = WaitKind::None;
    double until = 0;
    uint64_t frameSet = 0;
    uint64_t tween = 0;
    std::function<bool()> predicate;
    Handle child;
    std::exception_ptr error;

    Task get_return_object() { return Task(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
    ~promise_type() {
      if (child) child.destroy();
    }
  };

  Task() = default;
  explicit Task(Handle h) : h_(h) {}
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { Reset(); }

  bool Valid() const { return static_cast<bool>(h_); }
  bool Done() const { return !h_ || h_.done(); }
  Handle GetHandle() const { return h_; }
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }

  // Runs the task until its first wait. True when it has already finished.
  static bool Begin(Handle h);
  // Resumes the task when what it waits for has come. True when it has finished.
  static bool Poll(Handle h, const TaskClock& clock);
  // The innermost wait of a task (through its children).
  static WaitKind InnermostWait(Handle h);

  // Awaiting a task runs it as a child: at once up to its first wait, then with its parent.
  bool await_ready() const noexcept { return !h_; }
  bool await_suspend(Handle parent);
  void await_resume() const noexcept {}

 private:
  Handle h_;
};

// Awaiters. They only work inside a Task.
struct WaitAwaiter {
  WaitKind kind;
  double seconds = 0;
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h);
  void await_resume() const noexcept {}
};

WaitAwaiter Wait(double seconds);          // scaled time
WaitAwaiter WaitRealtime(double seconds);  // unscaled time
WaitAwaiter NextFrame();
WaitAwaiter WaitEndOfFrame();
WaitAwaiter WaitUntil(std::function<bool()> predicate);  // checked once a frame from the next
inline Task Child(Task task) { return task; }

namespace detail {
// Installed by the tween layer: whether the tween with this serial is still running.
bool TweenRunning(uint64_t serial);
}  // namespace detail

}  // namespace engine
