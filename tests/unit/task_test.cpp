/*
 * Follows timed sequences, coroutines owned by a component, through the frames of a test world.
 * Each sequence adds marks to its Host's trace and the Host adds an L in LateUpdate, so one string
 * shows both what ran and in which order within a frame. A frame lasts 0.1 s, and a sequence runs
 * up to its first wait as soon as it is started, before any frame.
 */
#include "engine/core/Task.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "support/WorldFixture.h"

using namespace engine;
using testsupport::LogWatch;
using testsupport::WorldTest;

namespace {

class Host : public Behaviour {
 public:
  std::string trace;
  int lateUpdates = 0;

 protected:
  void LateUpdate() override { trace += "L"; }
};

Task Waits(Host* h, double seconds, std::string mark) {
  h->trace += "[";
  co_await Wait(seconds);
  h->trace += mark;
}

Task Realtime(Host* h, double seconds) {
  co_await WaitRealtime(seconds);
  h->trace += "R";
}

Task TwoFrames(Host* h) {
  co_await NextFrame();
  h->trace += "1";
  co_await NextFrame();
  h->trace += "2";
}

Task EndOfFrame(Host* h) {
  co_await WaitEndOfFrame();
  h->trace += "E";
}

Task Inner(Host* h, int depth) {
  if (depth > 0) co_await Inner(h, depth - 1);  // finishes at once: resumed inline
  h->trace += "i";
}

Task Outer(Host* h) {
  co_await Inner(h, 3);
  h->trace += "|";
  co_await Child(Waits(h, 0.25, "c"));
  h->trace += "o";
}

Task Throws(Host* h) {
  co_await NextFrame();
  h->trace += "t";
  throw std::runtime_error("boom");
}

Task Forever(Host* h) {
  for (;;) {
    co_await NextFrame();
    h->trace += ".";
  }
}

Task StopsItself(Host* h) {
  co_await NextFrame();
  h->StopAllCoroutines();
  // StopAllCoroutines does not cut the running body short: s is still added, and the stop takes
  // hold at the next co_await.
  h->trace += "s";
  co_await NextFrame();
  h->trace += "never";
}

Task Until(Host* h, int* flag) {
  // Kept in a named local, so it lives in the coroutine's frame for as long as the wait needs it.
  auto ready = [flag] { return *flag != 0; };
  co_await WaitUntil(ready);
  h->trace += "U";
}

Task AwaitsTween(Host* h) {
  co_await Tween::Move(h->GetTransform(), {10, 0, 0}, 0.3).SetEase(Ease::Linear);
  h->trace += "T";
}

class TaskTest : public WorldTest {
 protected:
  Host* host = CreateGameObject("Host")->AddComponent<Host>();
};

}  // namespace

TEST_F(TaskTest, WaitsCountFromWhenTheyStart) {
  host->StartCoroutine(Waits(host, 0.25, "a"));
  EXPECT_EQ(host->trace, "[");  // ran at once up to its first wait
  Frames(2);                    // 0.2 s
  EXPECT_EQ(host->trace, "[LL");
  Frames(1);  // 0.3 s
  EXPECT_EQ(host->trace, "[LLaL");
  EXPECT_EQ(host->RunningCoroutines(), 0u);
}

TEST_F(TaskTest, FramesEndOfFrameAndConditions) {
  int flag = 0;
  host->StartCoroutine(TwoFrames(host));
  host->StartCoroutine(EndOfFrame(host));
  host->StartCoroutine(Until(host, &flag));
  Frames(1);
  // Sequences run after Update; the end-of-frame wait after LateUpdate.
  EXPECT_EQ(host->trace, "1LE");
  flag = 1;
  Frames(1);
  EXPECT_EQ(host->trace, "1LE2UL");
}

TEST_F(TaskTest, ChildrenRunInsideTheirParent) {
  host->StartCoroutine(Outer(host));
  EXPECT_EQ(host->trace, "iiii|[");
  Frames(3);
  // The child's 0.25 s are up in the third frame, and the parent goes on in that same frame: c and
  // o both come before its L.
  EXPECT_EQ(host->trace, "iiii|[LLcoL");
}

TEST_F(TaskTest, TimeScaleZeroFreezesScaledWaitsOnly) {
  Time::SetTimeScale(0);
  host->StartCoroutine(Waits(host, 0.15, "S"));
  host->StartCoroutine(Realtime(host, 0.15));
  Frames(3);
  // The real-time wait of 0.15 s ends in frame 2, while the scaled one stands still. That one then
  // needs two frames at scale 1, so S comes just before the last L below.
  EXPECT_EQ(host->trace, "[LRLL");
  EXPECT_FLOAT_EQ(Time::DeltaTime(), 0);
  EXPECT_FLOAT_EQ(Time::UnscaledDeltaTime(), 0.1f);
  Time::SetTimeScale(1);
  Frames(2);
  EXPECT_EQ(host->trace, "[LRLLLSL");
}

TEST_F(TaskTest, AnExceptionEndsOnlyThatSequence) {
  LogWatch log;
  host->StartCoroutine(Throws(host));
  host->StartCoroutine(Forever(host));
  Frames(2);
  EXPECT_EQ(host->trace, "t.L.L");
  EXPECT_EQ(log.Count("Timed sequence stopped by an exception: boom"), 1);
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(host->RunningCoroutines(), 1u);
}

TEST_F(TaskTest, SequencesStopWithTheirOwner) {
  host->StartCoroutine(Forever(host));
  Frames(1);
  host->GetGameObject()->SetActive(false);
  Frames(2);
  host->GetGameObject()->SetActive(true);
  Frames(1);
  EXPECT_EQ(host->trace, ".LL");  // stopped by the deactivation, not resumed by reactivation

  // Stopping everything from inside a sequence also stops the ones after it.
  host->StartCoroutine(StopsItself(host));
  host->StartCoroutine(Forever(host));
  Frames(2);
  EXPECT_EQ(host->trace, ".LLsLL");

  host->trace.clear();
  host->StartCoroutine(Forever(host));
  Ref<Host> ref = host;
  Destroy(host->GetGameObject());
  // The sequence holds a plain Host pointer, so it must not be resumed once the object is
  // destroyed.
  Frames(2);
  EXPECT_FALSE(ref);
}

TEST_F(TaskTest, StopOneSequenceById) {
  TaskId a = host->StartCoroutine(Forever(host));
  host->StartCoroutine(Waits(host, 0.1, "w"));
  host->StopCoroutine(a);
  Frames(1);
  // Stopped before its first frame, so the trace has no dot.
  EXPECT_EQ(host->trace, "[wL");
}

TEST_F(TaskTest, InactiveObjectsCannotStartSequences) {
  LogWatch log;
  host->GetGameObject()->SetActive(false);
  EXPECT_EQ(host->StartCoroutine(Forever(host)), 0u);
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(TaskTest, AwaitingATween) {
  host->StartCoroutine(AwaitsTween(host));
  Frames(3);
  // The tween's 0.3 s are up by the third frame, yet the awaiting sequence goes on only in the
  // fourth, before that frame's L.
  EXPECT_EQ(host->trace, "LLL");
  Frames(1);
  EXPECT_EQ(host->trace, "LLLTL");
  EXPECT_FLOAT_EQ(host->GetTransform()->Position().x, 10);
}
