/*
 * Drives coroutine tasks: each co_await records in the promise what the task waits for, and Poll
 * compares that with the clock and resumes the task when it is due. A task awaiting another holds
 * the child's handle, so polling the outermost task reaches the innermost wait. Begin and Poll
 * return true once a task is over, but destroying an outermost task is left to its owner.
 */
#include "engine/core/Task.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace {

// Resumes h once; reports a failure and says whether the task is over.
bool ResumeOnce(Task::Handle h) {
  h.resume();
  auto& p = h.promise();
  if (p.error) {
    std::string what = "unknown error";
    try {
      std::rethrow_exception(p.error);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    // An exception ends only the task that threw it: a parent awaiting this one sees it as
    // finished and goes on.
    p.error = nullptr;
    Log::Error("Timed sequence stopped by an exception: " + what);
    return true;
  }
  return h.done();
}

bool Ready(Task::promise_type& p, const TaskClock& c) {
  if (c.endOfFrame) return p.wait == WaitKind::EndOfFrame;
  switch (p.wait) {
    case WaitKind::None:
      return true;
    case WaitKind::Scaled:
      // The frame test makes even Wait(0) last until a later frame: set in frame 10, it is due in
      // 11 at the earliest.
      return c.frame > p.frameSet && c.time >= p.until;
    case WaitKind::Unscaled:
      return c.frame > p.frameSet && c.unscaledTime >= p.until;
    case WaitKind::NextFrame:
      return c.frame > p.frameSet;
    case WaitKind::EndOfFrame:
      return false;
    case WaitKind::Until:
      return c.frame > p.frameSet && (!p.predicate || p.predicate());
    case WaitKind::Tween:
      return !detail::TweenRunning(p.tween);
    case WaitKind::Child:
      return false;
  }
  return true;
}

}  // namespace

bool Task::Begin(Handle h) { return !h || h.done() || ResumeOnce(h); }

bool Task::Poll(Handle h, const TaskClock& clock) {
  if (!h || h.done()) return true;
  auto& p = h.promise();
  if (p.wait == WaitKind::Child) {
    if (!Poll(p.child, clock)) return false;
    // The promise's destructor destroys any child it still holds, so the handle must be cleared
    // along with this.
    p.child.destroy();
    p.child = {};
  } else if (!Ready(p, clock)) {
    return false;
  }
  // Must come before the resume, during which the next co_await writes its own wait into the same
  // fields.
  p.wait = WaitKind::None;
  p.predicate = nullptr;
  return ResumeOnce(h);
}

WaitKind Task::InnermostWait(Handle h) {
  while (h && !h.done() && h.promise().wait == WaitKind::Child) h = h.promise().child;
  return h && !h.done() ? h.promise().wait : WaitKind::None;
}

bool Task::await_suspend(Handle parent) {
  // Takes the coroutine out of the awaited Task, whose destructor would otherwise destroy it while
  // the parent still waits.
  Handle child = std::exchange(h_, {});
  // A child that finishes at once lets the parent go on inline, without growing the stack.
  if (Begin(child)) {
    child.destroy();
    return false;
  }
  auto& p = parent.promise();
  p.child = child;
  p.wait = WaitKind::Child;
  return true;
}

void WaitAwaiter::await_suspend(Task::Handle h) {
  auto& p = h.promise();
  p.wait = kind;
  p.frameSet = Time::FrameCount();
  // At 12.0 seconds, Wait(0.5) is due from 12.5 on.
  if (kind == WaitKind::Scaled) p.until = Time::SinceStart() + seconds;
  if (kind == WaitKind::Unscaled) p.until = Time::UnscaledSinceStart() + seconds;
  if (kind == WaitKind::Until) p.predicate = std::move(predicate);
}

WaitAwaiter Wait(double seconds) { return {WaitKind::Scaled, seconds, {}}; }
WaitAwaiter WaitRealtime(double seconds) { return {WaitKind::Unscaled, seconds, {}}; }
WaitAwaiter NextFrame() { return {WaitKind::NextFrame, 0, {}}; }
WaitAwaiter WaitEndOfFrame() { return {WaitKind::EndOfFrame, 0, {}}; }
WaitAwaiter WaitUntil(std::function<bool()> predicate) { return {WaitKind::Until, 0, std::move(predicate)}; }

}  // namespace engine
