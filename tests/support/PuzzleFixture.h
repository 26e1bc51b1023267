#pragma once
// A world with a camera at the origin and no renderer (2208 x 1242 screen: world (x, y) is
// pixel (1104 + x, 621 - y)), an event system, and fingers or the mouse fed through Input.
#include <memory>
#include <ostream>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "game/core/SoundManager.h"
#include "game/puzzle/Piece.h"
#include "support/TempFiles.h"
#include "support/WorldFixture.h"

namespace testsupport {

// The two kinds of pointer a child may play with.
enum class Hand { Finger, Mouse };
inline const char* Name(Hand hand) { return hand == Hand::Finger ? "finger" : "mouse"; }
inline void PrintTo(Hand hand, std::ostream* os) { *os << Name(hand); }

class PuzzleWorld : public WorldTest {
 protected:
  PuzzleWorld() {
    engine::Input::Reset();
    world.AddHook(engine::FramePhase::Input, [] { engine::Input::BeginFrame(); });
    engine::CreateGameObject("Main Camera")->AddComponent<engine::Camera>();
    engine::CreateGameObject("EventSystem")->AddComponent<engine::EventSystem>();
  }
  ~PuzzleWorld() override { engine::Input::Reset(); }

  static engine::Vec2 Screen(engine::Vec2 world) { return {1104 + world.x, 621 - world.y}; }
  // One frame, after feeding an input event.
  void Step() { Frames(1, 1.0 / 60); }
  void Down(int finger, engine::Vec2 at) {
    engine::Input::FingerDown(finger, Screen(at));
    Step();
  }
  void Move(int finger, engine::Vec2 to) {
    engine::Input::FingerMove(finger, Screen(to));
    Step();
  }
  void Up(int finger, engine::Vec2 at) {
    engine::Input::FingerUp(finger, Screen(at));
    Step();
  }
  // Down at `from`, a few moves on the way, still down at `to`.
  void DragTo(int finger, engine::Vec2 from, engine::Vec2 to) {
    Down(finger, from);
    for (int i = 1; i <= 4; ++i) Move(finger, from + (to - from) * (i / 4.0f));
  }

  // A finger (id 0) or the mouse's button, pressed, moved and let go alike, a frame each.
  void Press(Hand hand, engine::Vec2 at) {
    hand == Hand::Finger ? Down(0, at) : Mouse([](engine::Vec2 p) { engine::Input::MouseDown(p); }, at);
  }
  void Slide(Hand hand, engine::Vec2 to) {
    hand == Hand::Finger ? Move(0, to) : Mouse([](engine::Vec2 p) { engine::Input::MouseMove(p); }, to);
  }
  void Lift(Hand hand, engine::Vec2 at) {
    hand == Hand::Finger ? Up(0, at) : Mouse([](engine::Vec2 p) { engine::Input::MouseUp(p); }, at);
  }
  void Mouse(void (*feed)(engine::Vec2 screen), engine::Vec2 at) {
    feed(Screen(at));
    Step();
  }
  void Tap(Hand hand, engine::Vec2 at) {
    Press(hand, at);
    Lift(hand, at);
  }
  // Pressed at `from`, a few moves on the way, still down at `to`.
  void Carry(Hand hand, engine::Vec2 from, engine::Vec2 to) {
    Press(hand, from);
    for (int i = 1; i <= 4; ++i) Slide(hand, from + (to - from) * (i / 4.0f));
  }

  // A silent sound of this length, to play and time.
  std::shared_ptr<engine::AudioClip> Clip(double seconds) {
    std::string file = clipDir_ / ("clip" + std::to_string(++clips_) + ".wav");
    WriteWav(file, seconds);
    return engine::AudioClip::LoadFile(file);
  }

  // The persistent sound manager with its three sources and no clips yet.
  static SoundManager* AddSoundManager() {
    engine::GameObject* so = engine::CreateGameObject("SoundManager");
    auto* sm = so->AddComponent<SoundManager>();
    sm->FXSource = engine::CreateGameObject("FX", so->GetTransform())->AddComponent<engine::AudioSource>();
    sm->MusicSource = engine::CreateGameObject("Music", so->GetTransform())->AddComponent<engine::AudioSource>();
    sm->MenuMusicSource =
        engine::CreateGameObject("MenuMusic", so->GetTransform())->AddComponent<engine::AudioSource>();
    return sm;
  }

  // A 200 x 200 piece at `at`, visible and draggable, with its silhouette at `goal`.
  Piece* MakePiece(const char* name, engine::Vec3 at, engine::Vec3 goal, float snap = 100) {
    engine::GameObject* target = engine::CreateGameObject(std::string(name) + "Silhouette");
    target->GetTransform()->SetPosition(goal);
    engine::GameObject* go = engine::CreateGameObject(std::string(name) + "Piece");
    go->GetTransform()->SetPosition(at);
    go->AddComponent<engine::BoxCollider2D>()->size = {200, 200};
    auto* piece = go->AddComponent<Piece>();
    piece->target = target;
    piece->SnapDistance = snap;
    piece->IsVisible = piece->IsDraggable = true;
    return piece;
  }

 private:
  TempDir clipDir_;
  int clips_ = 0;
};

}  // namespace testsupport
