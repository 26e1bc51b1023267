#include "game/intro/TestSceneController.h"

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"

using namespace engine;

void TestSceneController::Update() {
  if (Input::TouchCount() != 1) return;
  Camera* cam = Camera::Main();
  if (!cam) return;
  // The game's physics is 2D, so the ray through the touch is the point under it.
  Vec3 world = cam->ScreenToWorld(Input::GetTouch(0).position);
  if (BoxCollider2D* hit = Physics2D::OverlapPoint(world.XY()))
    Log::Debug("User tapped on game object " + hit->GetGameObject()->Name());
}
