// Edges of the frame that a change could break without any other test noticing: a tween whose
// target is being destroyed, a timed wait started inside a frame, and the catch-up cap of the
// fixed step after a long stall.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Task.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "support/WorldFixture.h"

using namespace engine;
using testsupport::WorldTest;

namespace {

class EngineEdges : public WorldTest {};

Task WaitThenMark(std::string* trace, double seconds) {
  *trace += "[";
  co_await Wait(seconds);
  *trace += "w";
}

// Starts its sequence from its first Update, in the middle of a frame.
class StartsInUpdate : public Behaviour {
 public:
  std::string trace;
  double seconds = 0;  // already over: only the frame rule keeps it waiting

 protected:
  void Update() override {
    if (!started_) StartCoroutine(WaitThenMark(&trace, seconds));
    started_ = true;
  }

 private:
  bool started_ = false;
};

}  // namespace

TEST_F(EngineEdges, ATweenOnATargetBeingDestroyedNeitherWritesNorCompletes) {
  Transform* t = CreateGameObject("Target")->GetTransform();
  int done = 0;
  Tween tw = Tween::Move(t, {100, 0, 0}, 0.5).SetEase(Ease::Linear).OnComplete([&] { ++done; });
  Frames(4);  // 0.3 s of the tween's 0.5 (its first frame only reads where it starts)
  Vec3 before = t->Position();
  Destroy(t->GetGameObject());  // removed at the end of the next frame; the tween would end in it
  float seen = -1;
  int hook = world.AddHook(FramePhase::EndOfFrame, [&] { seen = t->Position().x; });
  world.Step(0.3);
  world.RemoveHook(hook);
  EXPECT_FLOAT_EQ(seen, before.x) << "the tween moved a target being destroyed";
  EXPECT_EQ(done, 0) << "the tween completed on a target being destroyed";
  EXPECT_FALSE(tw.IsRunning());
}

TEST_F(EngineEdges, ATimedWaitNeverResumesInTheFrameItStarted) {
  auto* host = CreateGameObject("Host")->AddComponent<StartsInUpdate>();
  world.Step(0.5);  // its first Update starts the sequence
  EXPECT_EQ(host->trace, "[");
  world.Step(0.02);  // next frame: its wait, counted from the frame it started in, has passed
  EXPECT_EQ(host->trace, "[w");
}

TEST_F(EngineEdges, AStallCatchesUpAFewFixedStepsAndDropsTheRest) {
  Time::SetFixedDeltaTime(0.02f);
  int steps = 0;
  int hook = world.AddHook(FramePhase::FixedStep, [&] { ++steps; });
  world.Step(10.0);  // ten seconds behind: 500 steps owed
  EXPECT_EQ(steps, 8);
  steps = 0;
  world.Step(0.02);  // the rest was dropped, not owed
  EXPECT_EQ(steps, 1);
  world.RemoveHook(hook);
}
