// Touch phases, the mouse and keys across frames, and the SDL event pump's translation.
#include "engine/input/Input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/EventPump.h"
#include "engine/core/Time.h"
#include "engine/input/InputScript.h"
#include "support/WorldFixture.h"

using engine::Input;
using engine::Touch;
using engine::TouchPhase;
using engine::Vec2;

namespace {

// Input is reached through static calls, so events queued by one test would still be there for the
// next. Resetting on both sides gives each test an empty start and leaves nothing behind. The
// tests feed events first, then call BeginFrame, and only then read the state.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { Input::Reset(); }
  void TearDown() override { Input::Reset(); }
  // The phases of this frame's touches, in order.
  static std::vector<TouchPhase> Phases() {
    std::vector<TouchPhase> out;
    for (const Touch& t : Input::Touches()) out.push_back(t.phase);
    return out;
  }
  // Kept in the order Touches() lists them and not sorted, so a comparison checks the order of the
  // fingers as well as which ones are there.
  static std::vector<int> Ids() {
    std::vector<int> out;
    for (const Touch& t : Input::Touches()) out.push_back(t.fingerId);
    return out;
  }
};

using P = std::vector<TouchPhase>;

// One finger from press to removal, with one BeginFrame per step. A new touch has no earlier
// position to measure from, so its delta is zero.
TEST_F(InputTest, TouchGoesThroughItsPhasesFrameByFrame) {
  Input::FingerDown(3, {10, 20});
  Input::BeginFrame();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{10, 20}));
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{0, 0}));

  // Nothing was fed for finger 3, yet it is still down: the touch stays listed as Stationary
  // instead of dropping out.
  Input::BeginFrame();
  EXPECT_EQ(Phases(), P{TouchPhase::Stationary});

  // Two moves in one frame give a single Moved. The delta runs from the last frame's {10, 20} to
  // the final {40, 30}, which is {30, 10}; measured from {15, 22} it would be {25, 8} and the
  // first move would be lost.
  Input::FingerMove(3, {15, 22});
  Input::FingerMove(3, {40, 30});
  Input::BeginFrame();
  EXPECT_EQ(Phases(), P{TouchPhase::Moved});
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{40, 30}));
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{30, 10}));  // both moves since the last frame

  // The delta has to fall back to zero in a quiet frame, or code that adds up deltas would apply
  // {30, 10} twice.
  Input::BeginFrame();
  EXPECT_EQ(Phases(), P{TouchPhase::Stationary});
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{0, 0}));

  // The release has a position of its own, so an Ended touch can still have moved: {41, 31} less
  // {40, 30} is {1, 1}.
  Input::FingerUp(3, {41, 31});
  Input::BeginFrame();
  EXPECT_EQ(Phases(), P{TouchPhase::Ended});
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{41, 31}));
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{1, 1}));

  // An ended touch is listed for one frame only, so whoever needs the release must look in that
  // frame.
  Input::BeginFrame();
  EXPECT_EQ(Input::TouchCount(), 0);
}

// A touch shows one phase per frame, so the release is held back until Began has been seen. The
// move is not held back: it changes the position of the Began frame to {6, 5} without turning the
// phase into Moved.
TEST_F(InputTest, QuickTapBetweenFramesStillShowsBeganThenEnded) {
  Input::FingerDown(0, {5, 5});
  Input::FingerMove(0, {6, 5});
  Input::FingerUp(0, {7, 5});
  Input::BeginFrame();
  EXPECT_EQ(Phases(), P{TouchPhase::Began});
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{6, 5}));
  Input::BeginFrame();
  EXPECT_EQ(Phases(), P{TouchPhase::Ended});
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{7, 5}));
  Input::BeginFrame();
  EXPECT_EQ(Input::TouchCount(), 0);
}

// The id is the same, but the new press must wait until the old touch has shown Ended. Merged into
// one touch, the two would look like a finger sliding from {0, 0} to {50, 50}.
TEST_F(InputTest, SameFingerLiftedAndPressedAgainIsTwoTouches) {
  Input::FingerDown(1, {0, 0});
  Input::BeginFrame();
  Input::FingerUp(1, {0, 0});
  Input::FingerDown(1, {50, 50});
  Input::BeginFrame();
  EXPECT_EQ(Phases(), P{TouchPhase::Ended});
  Input::BeginFrame();
  EXPECT_EQ(Phases(), P{TouchPhase::Began});
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{50, 50}));
}

// The third argument turns the release into a cancel. It takes the place of Ended, and the touch
// is likewise gone one frame later.
TEST_F(InputTest, CanceledTouchReportsCanceled) {
  Input::FingerDown(2, {0, 0});
  Input::BeginFrame();
  Input::FingerUp(2, {1, 1}, true);
  Input::BeginFrame();
  EXPECT_EQ(Phases(), P{TouchPhase::Canceled});
  Input::BeginFrame();
  EXPECT_EQ(Input::TouchCount(), 0);
}

// Touches are ordered by when the finger went down, not by id: 7 stays ahead of 2, and the late
// finger 0 comes last.
TEST_F(InputTest, OldestFingerComesFirst) {
  Input::FingerDown(7, {1, 1});
  Input::FingerDown(2, {2, 2});
  Input::BeginFrame();
  EXPECT_EQ(Ids(), (std::vector<int>{7, 2}));
  Input::FingerDown(0, {3, 3});
  Input::BeginFrame();
  EXPECT_EQ(Ids(), (std::vector<int>{7, 2, 0}));
  EXPECT_EQ(Phases(), (P{TouchPhase::Stationary, TouchPhase::Stationary, TouchPhase::Began}));
  // It takes two frames to lose finger 7: the first still lists it as Ended, the second drops it.
  // Finger 2 is then the oldest, and the pointer moves over to it.
  Input::FingerUp(7, {1, 1});
  Input::BeginFrame();
  Input::BeginFrame();
  EXPECT_EQ(Ids(), (std::vector<int>{2, 0}));
  EXPECT_EQ(Input::MousePosition(), (Vec2{2, 2}));  // the pointer is the first finger
}

// A move or release for a finger that is not down must not create a touch. The second BeginFrame
// makes sure that nothing was merely put off.
TEST_F(InputTest, StrayFingerEventsAreIgnored) {
  Input::FingerMove(9, {1, 1});
  Input::FingerUp(9, {1, 1});
  Input::BeginFrame();
  EXPECT_EQ(Input::TouchCount(), 0);
  Input::BeginFrame();
  EXPECT_EQ(Input::TouchCount(), 0);
  // Watching starts here, so the one line counted below comes from GetTouch. The blank touch has
  // id 0, which is also a real finger's id, so callers must go by TouchCount and not by the id.
  testsupport::LogWatch log;
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);  // out of range: a blank touch and a warning
  EXPECT_EQ(log.lines.size(), 1u);
}

// Down and up are each true for a single frame. Held is true from the press frame on and already
// false in the release frame. Calls without a button number mean button 0, and button 1 stays
// untouched.
TEST_F(InputTest, MouseButtonsHeldDownAndUpPerFrame) {
  Input::MouseDown({100, 200});
  Input::BeginFrame();
  EXPECT_TRUE(Input::GetMouseButtonDown());
  EXPECT_TRUE(Input::GetMouseButton());
  EXPECT_FALSE(Input::GetMouseButtonUp());
  EXPECT_FALSE(Input::GetMouseButton(1));
  EXPECT_EQ(Input::MousePosition(), (Vec2{100, 200}));

  Input::MouseMove({120, 210});
  Input::BeginFrame();
  EXPECT_FALSE(Input::GetMouseButtonDown());
  EXPECT_TRUE(Input::GetMouseButton());
  EXPECT_EQ(Input::MousePosition(), (Vec2{120, 210}));

  Input::MouseUp({130, 215});
  Input::BeginFrame();
  EXPECT_TRUE(Input::GetMouseButtonUp());
  EXPECT_FALSE(Input::GetMouseButton());
  EXPECT_EQ(Input::MousePosition(), (Vec2{130, 215}));

  Input::BeginFrame();
  EXPECT_FALSE(Input::GetMouseButtonUp());
  EXPECT_EQ(Input::TouchCount(), 0);  // the mouse is never a touch
}

// A frame shows at most one change of a button, so two clicks fed at once are spread over four
// frames: down, up, down, up. The fifth frame shows that nothing is left in the queue.
TEST_F(InputTest, ClickBetweenFramesShowsDownThenUp) {
  Input::MouseDown({1, 1}, 1);
  Input::MouseUp({1, 1}, 1);
  Input::MouseDown({2, 2}, 1);
  Input::MouseUp({2, 2}, 1);
  struct Seen {
    // In a press frame down and held are both true; in a release frame only up is.
    bool down, held, up;
  };
  std::vector<Seen> frames;
  for (int i = 0; i < 5; ++i) {
    Input::BeginFrame();
    frames.push_back({Input::GetMouseButtonDown(1), Input::GetMouseButton(1), Input::GetMouseButtonUp(1)});
  }
  auto is = [](Seen s, bool d, bool h, bool u) { return s.down == d && s.held == h && s.up == u; };
  EXPECT_TRUE(is(frames[0], true, true, false));
  EXPECT_TRUE(is(frames[1], false, false, true));
  EXPECT_TRUE(is(frames[2], true, true, false));
  EXPECT_TRUE(is(frames[3], false, false, true));
  EXPECT_TRUE(is(frames[4], false, false, false));
  // A button number as far out as 99 is answered with false.
  EXPECT_FALSE(Input::GetMouseButtonDown(99));
}

// No key release is fed: the flag clears itself at the next BeginFrame.
TEST_F(InputTest, KeysAreDownForOneFrame) {
  Input::KeyDown(SDLK_ESCAPE);
  Input::BeginFrame();
  EXPECT_TRUE(Input::GetKeyDown(SDLK_ESCAPE));
  EXPECT_FALSE(Input::GetKeyDown(SDLK_a));
  Input::BeginFrame();
  EXPECT_FALSE(Input::GetKeyDown(SDLK_ESCAPE));
}

// Mouse and first finger share one pointer position, and whichever was fed last sets it.
TEST_F(InputTest, PointerFollowsMouseAndFirstFinger) {
  Input::MouseMove({10, 10});
  Input::BeginFrame();
  EXPECT_EQ(Input::MousePosition(), (Vec2{10, 10}));
  Input::FingerDown(0, {500, 400});
  Input::BeginFrame();
  EXPECT_EQ(Input::MousePosition(), (Vec2{500, 400}));
  Input::FingerUp(0, {510, 400});
  // The first frame shows the finger as Ended and the second drops it. The pointer must not jump
  // back to the mouse's old {10, 10} when that happens.
  Input::BeginFrame();
  Input::BeginFrame();
  EXPECT_EQ(Input::MousePosition(), (Vec2{510, 400}));  // stays where the finger left
  Input::MouseMove({20, 30});
  Input::BeginFrame();
  EXPECT_EQ(Input::MousePosition(), (Vec2{20, 30}));
}

// The finger and the mouse button have already reached the frame's state, while the key is still
// queued. Reset has to clear both places, or the next BeginFrame would bring the key back.
TEST_F(InputTest, ResetForgetsEverything) {
  Input::FingerDown(0, {1, 1});
  Input::MouseDown({1, 1});
  Input::BeginFrame();
  Input::KeyDown(SDLK_a);
  Input::Reset();
  Input::BeginFrame();
  EXPECT_EQ(Input::TouchCount(), 0);
  EXPECT_FALSE(Input::GetMouseButton());
  EXPECT_FALSE(Input::GetKeyDown(SDLK_a));
}

// ---- every sample between two frames -----------------------------------------------------

using engine::PointerSample;

// A sample as the tests spell it: phase, position, time (and the mouse button).
struct S {
  TouchPhase phase;
  Vec2 position;
  double time;
  int button = 0;
  // Compares the times exactly, so a stamp must match to the last bit. A test that cannot know the
  // stamp checks its range and sets it to 0 before comparing.
  bool operator==(const S&) const = default;
};

// Returns copies, so the result stays valid after a later BeginFrame has replaced the samples.
std::vector<S> Seen(const std::vector<PointerSample>& samples) {
  std::vector<S> out;
  for (const PointerSample& p : samples) out.push_back({p.phase, p.position, p.time, p.button});
  return out;
}

// GoogleTest finds this operator because it sits in the same namespace as S, and a failed
// comparison then prints readable samples instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const S& s) {
  return os << "{phase " << int(s.phase) << " at " << s.position.x << "," << s.position.y << " t " << s.time
            << " button " << s.button << "}";
}

// The per-frame view keeps only the last position, while TouchSamples keeps each event with the
// stamp it was fed with.
TEST_F(InputTest, EveryFingerPositionSinceTheLastFrameIsKeptInOrderWithItsTime) {
  Input::FingerDown(4, {10, 10}, 1.000);
  Input::FingerMove(4, {20, 12}, 1.002);
  Input::FingerMove(4, {30, 8}, 1.004);
  Input::BeginFrame();
  EXPECT_EQ(Seen(Input::TouchSamples(4)), (std::vector<S>{{TouchPhase::Began, {10, 10}, 1.000},
                                                          {TouchPhase::Moved, {20, 12}, 1.002},
                                                          {TouchPhase::Moved, {30, 8}, 1.004}}));
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{30, 8}));  // the per-frame view: the last one

  Input::BeginFrame();  // nothing new: standing still, no samples
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_TRUE(Input::TouchSamples(4).empty());

  // A move and a release may share a frame. Both are kept as samples, the release with its own
  // position and time and not merged into the move.
  Input::FingerMove(4, {40, 8}, 1.1);
  Input::FingerUp(4, {41, 9}, false, 1.2);
  Input::BeginFrame();
  EXPECT_EQ(Seen(Input::TouchSamples(4)),
            (std::vector<S>{{TouchPhase::Moved, {40, 8}, 1.1}, {TouchPhase::Ended, {41, 9}, 1.2}}));
  Input::BeginFrame();
  EXPECT_TRUE(Input::TouchSamples(4).empty());  // gone with its touch
  EXPECT_TRUE(Input::TouchSamples(99).empty());
}

// Four events spread over three frames. Began and Moved go together, the release waits for the
// next frame, and the second press waits until that release has been shown. The held-back events
// keep the times they were fed with, 2.002 and 2.003, not those of the frames that show them.
TEST_F(InputTest, AFingerDownAndUpBetweenTwoFramesKeepsEverySampleAcrossBothFrames) {
  Input::FingerDown(0, {0, 0}, 2.0);
  Input::FingerMove(0, {5, 0}, 2.001);
  Input::FingerUp(0, {9, 0}, false, 2.002);
  Input::FingerDown(0, {100, 100}, 2.003);  // the same finger again: a new touch
  Input::BeginFrame();
  EXPECT_EQ(Seen(Input::TouchSamples(0)),
            (std::vector<S>{{TouchPhase::Began, {0, 0}, 2.0}, {TouchPhase::Moved, {5, 0}, 2.001}}));
  Input::BeginFrame();
  EXPECT_EQ(Seen(Input::TouchSamples(0)), (std::vector<S>{{TouchPhase::Ended, {9, 0}, 2.002}}));
  Input::BeginFrame();
  EXPECT_EQ(Seen(Input::TouchSamples(0)), (std::vector<S>{{TouchPhase::Began, {100, 100}, 2.003}}));
}

// The events of three sources are fed interleaved. Each source gets its own list in feeding order,
// so the gaps in its times, such as 0.1 to 0.13 for finger 1, are where the others came in.
TEST_F(InputTest, TheMouseAndTwoFingersKeepTheirOwnSamples) {
  Input::FingerDown(1, {1, 1}, 0.1);
  Input::MouseMove({50, 50}, 0.11);
  Input::FingerDown(2, {2, 2}, 0.12);
  Input::FingerMove(1, {3, 3}, 0.13);
  Input::MouseDown({51, 50}, 0, 0.14);
  Input::FingerMove(2, {4, 4}, 0.15);
  Input::MouseMove({52, 50}, 0.16);
  Input::BeginFrame();
  EXPECT_EQ(Seen(Input::TouchSamples(1)),
            (std::vector<S>{{TouchPhase::Began, {1, 1}, 0.1}, {TouchPhase::Moved, {3, 3}, 0.13}}));
  EXPECT_EQ(Seen(Input::TouchSamples(2)),
            (std::vector<S>{{TouchPhase::Began, {2, 2}, 0.12}, {TouchPhase::Moved, {4, 4}, 0.15}}));
  EXPECT_EQ(Seen(Input::MouseSamples()), (std::vector<S>{{TouchPhase::Moved, {50, 50}, 0.11},
                                                         {TouchPhase::Began, {51, 50}, 0.14},
                                                         {TouchPhase::Moved, {52, 50}, 0.16}}));
}

// After a release, plain moves may still join the frame, but a new press may not. What follows
// that press waits as well: if {96, 95} were let through early, it would arrive before the press
// it belongs to.
TEST_F(InputTest, MovesAfterAReleaseInTheSameFrameFollowTheReleaseAndANewPressWaits) {
  Input::MouseDown({10, 10}, 0, 0.0);
  Input::BeginFrame();
  Input::MouseMove({20, 10}, 0.01);
  Input::MouseUp({20, 10}, 0, 0.02);
  Input::MouseMove({90, 90}, 0.03);  // the hand goes on after letting go
  Input::MouseDown({95, 95}, 0, 0.04);
  Input::MouseMove({96, 95}, 0.05);
  Input::BeginFrame();
  EXPECT_EQ(Seen(Input::MouseSamples()), (std::vector<S>{{TouchPhase::Moved, {20, 10}, 0.01},
                                                         {TouchPhase::Ended, {20, 10}, 0.02},
                                                         {TouchPhase::Moved, {90, 90}, 0.03}}));
  EXPECT_TRUE(Input::GetMouseButtonUp());
  EXPECT_EQ(Input::MousePosition(), (Vec2{90, 90}));  // the per-frame view is unchanged
  Input::BeginFrame();
  // The held-back press opens the next frame's list, with its move behind it.
  EXPECT_EQ(Seen(Input::MouseSamples()),
            (std::vector<S>{{TouchPhase::Began, {95, 95}, 0.04}, {TouchPhase::Moved, {96, 95}, 0.05}}));
  EXPECT_TRUE(Input::GetMouseButtonDown());

  // A finger's moves after its release never show: it is gone by the next frame.
  Input::FingerDown(3, {0, 0}, 1.0);
  Input::BeginFrame();
  Input::FingerUp(3, {5, 5}, false, 1.1);
  Input::FingerMove(3, {80, 80}, 1.2);
  Input::BeginFrame();
  EXPECT_EQ(Seen(Input::TouchSamples(3)), (std::vector<S>{{TouchPhase::Ended, {5, 5}, 1.1}}));
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{5, 5}));
  Input::BeginFrame();
  EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, OtherMouseButtonsAreMarkedAndUnstampedEventsGetTheirFeedingTime) {
  double before = engine::Time::RealtimeSinceStartup();
  Input::MouseDown({1, 2}, 2);
  Input::MouseUp({3, 4}, 2);
  Input::MouseUp({5, 6}, 0);  // not held: only a move
  Input::BeginFrame();
  // Read before the second BeginFrame on purpose. The events held back until then would fail the
  // upper bound below if they were stamped on delivery and not on feeding.
  double after = engine::Time::RealtimeSinceStartup();
  // The release of button 2 waits for the next frame, and the mouse's later events with it.
  ASSERT_EQ(Input::MouseSamples().size(), 1u);
  std::vector<S> seen = Seen(Input::MouseSamples());
  Input::BeginFrame();
  for (S s : Seen(Input::MouseSamples())) seen.push_back(s);
  ASSERT_EQ(seen.size(), 3u);
  // By reference, because the stamp is set to 0 once its range is checked; the exact comparison
  // after the loop expects 0.
  for (S& s : seen) {
    EXPECT_GE(s.time, before);
    EXPECT_LE(s.time, after);
    s.time = 0;
  }
  EXPECT_EQ(seen,
            (std::vector<S>{
                {TouchPhase::Began, {1, 2}, 0, 2}, {TouchPhase::Ended, {3, 4}, 0, 2}, {TouchPhase::Moved, {5, 6}, 0}}));
}

// ---- the pump ---------------------------------------------------------------------------

class EventPumpTest : public InputTest {
 protected:
  // The flush drops events that SDL queued earlier, which the first Poll would otherwise feed to
  // Input. The size of 1000 by 500 is what finger positions are scaled with: 0.25, 0.5 becomes
  // 250, 250.
  void SetUp() override {
    InputTest::SetUp();
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    pump.SetFallbackSize(1000, 500);
  }
  // Undone in reverse order. The queue is flushed while the event subsystem is still up, and SDL
  // counts its starts, so this quit matches the one init in SetUp.
  void TearDown() override {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    InputTest::TearDown();
  }
  // Finger positions are fractions of the window, from 0 to 1. SDL_PushEvent answers 1 only when
  // the event was queued; 0 means that a filter dropped it. A failed ASSERT leaves just this
  // helper, but the test still counts as failed.
  static void PushFinger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  // Unlike finger positions, x and y are in pixels. `which` names the mouse: SDL_TOUCH_MOUSEID
  // marks events that SDL derives from a touch, and the tests use 0 for a real mouse.
  static void PushButton(Uint32 type, Uint32 which, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  static void PushMotion(Uint32 which, int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  // Poll has to come first: it hands SDL's queue to Input, and BeginFrame makes that the current
  // state. The other way round, events would show one frame late.
  void Frame() {
    pump.Poll();
    Input::BeginFrame();
  }
  // GoogleTest builds a new fixture for each test, so finger ids start from 0 again every time.
  engine::EventPump pump;
};

// The finger's SDL id does not fit in 32 bits, while Input sees it as 0. The same large id must
// lead to the same small one for the later motion and release.
TEST_F(EventPumpTest, TouchIsCountedOnceEvenWithSynthesisedMouseEvents) {
  // What SDL sends for one finger: the touch, and the same again as a made-up mouse.
  PushFinger(SDL_FINGERDOWN, 12345678901LL, 0.25f, 0.5f);
  PushMotion(SDL_TOUCH_MOUSEID, 250, 250);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 250, 250);
  Frame();
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{250, 250}));  // normalized times the size
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);                 // small ids for Input
  // If the made-up button press got through, one tap would count both as a touch and as a click.
  EXPECT_FALSE(Input::GetMouseButton());

  // Half of 1000 is 500, so the finger has moved 250 to the right. The made-up motion to the same
  // place must add nothing to that.
  PushFinger(SDL_FINGERMOTION, 12345678901LL, 0.5f, 0.5f);
  PushMotion(SDL_TOUCH_MOUSEID, 500, 250);
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vec2{250, 0}));

  PushFinger(SDL_FINGERUP, 12345678901LL, 0.5f, 0.5f);
  PushButton(SDL_MOUSEBUTTONUP, SDL_TOUCH_MOUSEID, 500, 250);
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_FALSE(Input::GetMouseButtonUp());
}

TEST_F(EventPumpTest, RealMouseAndKeysGetThrough) {
  double before = engine::Time::RealtimeSinceStartup();
  PushMotion(0, 30, 40);
  PushButton(SDL_MOUSEBUTTONDOWN, 0, 31, 41);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_ESCAPE;
  ASSERT_EQ(SDL_PushEvent(&key), 1);
  // The repeat uses another key on purpose: ESCAPE is already down in this frame, so a repeat of
  // it that got through would go unnoticed.
  key.key.repeat = 1;  // auto-repeat is not a new press
  key.key.keysym.sym = SDLK_SPACE;
  ASSERT_EQ(SDL_PushEvent(&key), 1);
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown());
  EXPECT_EQ(Input::MousePosition(), (Vec2{31, 41}));
  EXPECT_TRUE(Input::GetKeyDown(SDLK_ESCAPE));
  EXPECT_FALSE(Input::GetKeyDown(SDLK_SPACE));
  EXPECT_EQ(Input::TouchCount(), 0);
  // Each event keeps SDL's stamp, on the engine's clock (SDL counts whole milliseconds).
  const auto& samples = Input::MouseSamples();
  // The motion and the button press are two samples, in the order they were pushed. Key events
  // leave none.
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_EQ(samples[0].position, (Vec2{30, 40}));
  EXPECT_EQ(samples[1].phase, TouchPhase::Began);
  for (const auto& p : samples) {
    // A stamp cut to whole milliseconds can lie slightly before `before`, hence the slack of 2 ms.
    // Cutting never makes it later, so the upper bound needs none.
    EXPECT_GE(p.time, before - 0.002);
    EXPECT_LE(p.time, engine::Time::RealtimeSinceStartup());
  }
}

// Fingers 900 and 700 become 0 and 1. Lifting 900 frees id 0, and 800 gets it next. The order
// still goes by age, so the list reads {1, 0} and the new finger is at index 1, at 0.3 of 1000 by
// 500.
TEST_F(EventPumpTest, TwoFingersGetDistinctIdsReusedWhenLifted) {
  PushFinger(SDL_FINGERDOWN, 900, 0.1f, 0.1f);
  PushFinger(SDL_FINGERDOWN, 700, 0.2f, 0.2f);
  Frame();
  EXPECT_EQ(Ids(), (std::vector<int>{0, 1}));
  PushFinger(SDL_FINGERUP, 900, 0.1f, 0.1f);
  Frame();
  PushFinger(SDL_FINGERDOWN, 800, 0.3f, 0.3f);
  Frame();
  EXPECT_EQ(Ids(), (std::vector<int>{1, 0}));
  EXPECT_EQ(Input::GetTouch(1).position, (Vec2{300, 150}));
}

TEST_F(EventPumpTest, QuitGoesToTheHandler) {
  int quits = 0;
  // The handler refers to a local that is gone by TearDown. That is fine because TearDown flushes
  // the queue without polling it.
  pump.SetQuitHandler([&] { ++quits; });
  SDL_Event e{};
  e.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&e), 1);
  Frame();
  EXPECT_EQ(quits, 1);
}

// Frame() is not called here: once attached, the pump is driven by World::Step, which must both
// poll and begin the input frame.
TEST_F(EventPumpTest, AttachedPumpFeedsTheWorldsFrames) {
  engine::World world;
  pump.Attach(world);
  PushButton(SDL_MOUSEBUTTONDOWN, 0, 5, 6);
  bool seenInUpdate = false;
  // The button is read from inside the step, at its EndOfFrame phase, so the press has to arrive
  // within the same step that polls it.
  world.AddHook(engine::FramePhase::EndOfFrame, [&] { seenInUpdate = Input::GetMouseButtonDown(); });
  world.Step(0.016);
  EXPECT_TRUE(seenInUpdate);
  // The world is a local and the pump a fixture member that outlives it, so the tie must be cut
  // before the world goes.
  pump.Detach();
}

}  // namespace

// ---- scripts feeding Input --------------------------------------------------------------

namespace {

class InputScriptTest : public InputTest {
 protected:
  // One frame at `now`: the script feeds, Input turns it into the frame's state.
  void At(double now) {
    // Fed before BeginFrame, so that whatever is due at `now` shows in this very frame. Time is
    // just the number passed in; no test has to wait.
    script.Update(now);
    Input::BeginFrame();
  }
  engine::InputScript script;
};

TEST_F(InputScriptTest, DragWalksItsLineFrameByFrameAsATouch) {
  script.LoadText("1.0 drag 0 0 100 50 1.0 2\n");
  At(0.5);
  EXPECT_EQ(Input::TouchCount(), 0);
  At(1.0);
  ASSERT_EQ(Input::TouchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  At(1.5);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{50, 25}));
  At(1.75);
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{75, 37.5f}));
  EXPECT_FALSE(script.Finished());
  // At the end time the release is fed at once, and the script counts as finished as soon as its
  // last event is out.
  At(2.0);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{100, 50}));
  EXPECT_TRUE(script.Finished());
  EXPECT_FALSE(Input::GetMouseButton());  // a touch makes no mouse events
}

TEST_F(InputScriptTest, ADragAtARateDeliversSeveralStampedMovesAFrame) {
  script.LoadText(
      "1.0 drag 0 0 100 0 0.1 at 100\n"  // the mouse, a move every 10 ms
      "2.0 drag 0 0 10 10 0.1 3 at 20\n");
  // 100 moves a second for 0.1 seconds make ten moves of 10 pixels. With no finger id the drag
  // belongs to the mouse.
  At(1.0);
  ASSERT_EQ(Input::MouseSamples().size(), 2u);  // the pointer comes, then the press
  EXPECT_EQ(Input::MouseSamples()[1].phase, TouchPhase::Began);
  // Five moves have fallen due since the press, at 1.01 to 1.05, and all of them arrive in this
  // one frame.
  At(1.05);
  std::vector<long> xs;
  std::vector<double> times;
  for (const PointerSample& p : Input::MouseSamples()) xs.push_back(std::lround(p.position.x)), times.push_back(p.time);
  EXPECT_EQ(xs, (std::vector<long>{10, 20, 30, 40, 50}));
  // Each move is stamped with the time it was due, not with the frame's 1.05. These times are
  // computed, so they are compared with a tolerance.
  for (size_t k = 0; k < times.size(); ++k) EXPECT_NEAR(times[k], 1.01 + 0.01 * k, 1e-9);
  At(1.2);  // past the end: the rest of the way, the end point, then the release
  xs.clear();
  for (const PointerSample& p : Input::MouseSamples()) xs.push_back(std::lround(p.position.x));
  EXPECT_EQ(xs, (std::vector<long>{60, 70, 80, 90, 100, 100}));
  EXPECT_EQ(Input::MouseSamples().back().phase, TouchPhase::Ended);
  // The drag ended at 1.1 although the frame ran at 1.2, and the release has the earlier time.
  EXPECT_NEAR(Input::MouseSamples().back().time, 1.1, 1e-9);

  // A rate slower than the frames moves on only when a move is due.
  At(2.0);
  // At 20 moves a second one is due every 50 ms, so 2.02 is too early and 2.05 brings the halfway
  // point {5, 5}.
  At(2.02);
  EXPECT_TRUE(Input::TouchSamples(3).empty());
  At(2.05);
  EXPECT_EQ(Seen(Input::TouchSamples(3)), (std::vector<S>{{TouchPhase::Moved, {5, 5}, 2.05}}));
  At(2.2);
  EXPECT_EQ(Seen(Input::TouchSamples(3)),
            (std::vector<S>{{TouchPhase::Moved, {10, 10}, 2.1}, {TouchPhase::Ended, {10, 10}, 2.1}}));
}

TEST_F(InputScriptTest, MouseTapHoldsBrieflyThenReleases) {
  // Blank lines and lines with only a comment do not count as commands, and a comment after a
  // command is cut off.
  script.LoadText("0.5 tap 30 40   # a comment\n\n   # only a comment\n");
  EXPECT_EQ(script.CommandCount(), 1u);
  At(0.5);
  EXPECT_TRUE(Input::GetMouseButtonDown());
  EXPECT_EQ(Input::MousePosition(), (Vec2{30, 40}));
  // The button is still held after 20 ms and released by 50 ms, so a tap spans several short
  // frames.
  At(0.52);
  EXPECT_TRUE(Input::GetMouseButton());
  At(0.55);
  EXPECT_TRUE(Input::GetMouseButtonUp());
  EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputScriptTest, LongFramesStillShowPressThenRelease) {
  // The first tap is finger 4 and the second the mouse. Both presses and releases are due long
  // before the first frame at 1.0, yet each kind of input must show the press there and the
  // release one frame later.
  script.LoadText("0.1 tap 1 1 4\n0.1 tap 9 9\n");
  At(1.0);  // one frame covers press and release time
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(Input::GetMouseButtonDown());
  At(2.0);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(Input::GetMouseButtonUp());
}

TEST_F(InputScriptTest, LinesRunInTimeOrderAndNamesAskTheLocator) {
  std::vector<std::string> asked, shots;
  engine::InputScript::Callbacks cb;
  cb.locate = [&](const std::string& name) -> std::optional<Vec2> {
    asked.push_back(name);
    return name == "Here" ? std::optional<Vec2>(Vec2{7, 8}) : std::nullopt;
  };
  cb.screenshot = [&](const std::string& path) { shots.push_back(path); };
  script.SetCallbacks(cb);
  // The lines are deliberately out of order: the second one runs first. A screenshot takes the
  // rest of its line as the name, so "second shot.png" keeps its space.
  script.LoadText("2 screenshot second shot.png\n1 screenshot first.png\n1.5 down @Here 0\n1.6 up @There 0\n");
  At(1.0);
  EXPECT_EQ(shots, (std::vector<std::string>{"first.png"}));
  At(1.5);
  EXPECT_EQ(Input::GetTouch(0).position, (Vec2{7, 8}));
  At(1.6);
  EXPECT_EQ(asked, (std::vector<std::string>{"Here", "There"}));
  ASSERT_EQ(script.ErrorCount(), 1);
  EXPECT_EQ(script.Errors()[0].rfind("script line 4: ", 0), 0u);
  // The failed lookup does not stop the script; the later screenshot is still taken.
  At(2.0);
  EXPECT_EQ(shots, (std::vector<std::string>{"first.png", "second shot.png"}));
}

TEST_F(InputScriptTest, ParseErrorsNameTheirLine) {
  struct Case {
    const char* line;
    const char* says;
  };
  // Some limits are easy to miss: a time may not be negative, "nan" is not a coordinate, and the
  // rate must be above 0 and below 99999. A finger id goes before "at", so a number after the rate
  // is unexpected. The @A and @B line fails on its duration, without any locator being set.
  const Case cases[] = {
      {"1 jump", "unknown command 'jump'"},
      {"soon tap 1 1", "not a time"},
      {"-1 tap 1 1", "not a time"},
      {"1", "command is missing"},
      {"1 tap 5", "needs a point"},
      {"1 tap 5 5 -2", "not a finger id"},
      {"1 tap 5 5 1 2", "unexpected '2'"},
      {"1 drag 1 1 2 2", "needs a duration"},
      {"1 drag @A @B -1", "needs a duration"},
      {"1 key", "needs a key name"},
      {"1 key Hyper Space", "unknown key name 'Hyper Space'"},
      {"1 screenshot", "needs a file name"},
      {"1 quit now", "unexpected 'now'"},
      {"1 tap nan 3", "needs a point"},
      {"1 drag 1 1 2 2 0.5 at", "needs moves a second"},
      {"1 drag 1 1 2 2 0.5 1 at 0", "needs moves a second"},
      {"1 drag 1 1 2 2 0.5 at 99999", "needs moves a second"},
      {"1 drag 1 1 2 2 0.5 at 60 2", "unexpected '2'"},
  };
  for (const Case& c : cases) {
    engine::InputScript s;
    s.LoadText(std::string("\n\n") + c.line + "\n");
    ASSERT_EQ(s.ErrorCount(), 1) << c.line;
    EXPECT_EQ(s.Errors()[0].rfind("script line 3: ", 0), 0u) << s.Errors()[0];
    EXPECT_NE(s.Errors()[0].find(c.says), std::string::npos) << s.Errors()[0];
    EXPECT_EQ(s.CommandCount(), 0u) << c.line;
  }
}

// A file that cannot be opened is reported twice over: by the false result and by an entry in the
// error list.
TEST_F(InputScriptTest, MissingFileIsAnError) {
  EXPECT_FALSE(script.LoadFile("/nonexistent/dir/script.txt"));
  EXPECT_EQ(script.ErrorCount(), 1);
}

}  // namespace
