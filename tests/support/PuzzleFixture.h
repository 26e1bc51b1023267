#pragma once
// A world with a camera at the origin and no renderer (2208 x 1242 screen: world (x, y) is
// pixel (1104 + x, 621 - y)), an event system, and fingers fed through Input.
#include <memory>

#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/core/World.h"
#include "game/puzzle/Piece.h"
#include "support/WorldFixture.h"

namespace testsupport {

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
  void Down(int finger, engine::Vec2 at) {
    engine::Input::FingerDown(finger, Screen(at));
    Frames(1, 1.0 / 60);
  }
  void Move(int finger, engine::Vec2 to) {
    engine::Input::FingerMove(finger, Screen(to));
    Frames(1, 1.0 / 60);
  }
  void Up(int finger, engine::Vec2 at) {
    engine::Input::FingerUp(finger, Screen(at));
    Frames(1, 1.0 / 60);
  }
  // Down at `from`, a few moves on the way, still down at `to`.
  void DragTo(int finger, engine::Vec2 from, engine::Vec2 to) {
    Down(finger, from);
    for (int i = 1; i <= 4; ++i) Move(finger, from + (to - from) * (i / 4.0f));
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
};

}  // namespace testsupport
