/*
 * Each Update shifts the cloud, gets the limit from WrapDistance for the current view and sprite
 * width, and moves a cloud past the left limit to the right one.
 */
#include "game/intro/IntroCloudMovement.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;

float IntroCloudMovement::WrapDistance(float cloudWidth) {
  float halfView = 2208.0f / 2;
  if (Camera* cam = Camera::Main()) halfView = cam->VisibleWorldRect().width / 2;
  return halfView + cloudWidth;
}

void IntroCloudMovement::Update() {
  Transform* t = GetTransform();
  Vec3 p = t->Position();
  p.x += Speed;
  float width = 0;
  if (auto* sr = GetComponent<SpriteRenderer>()) width = sr->WorldBounds().width;
  const float limit = WrapDistance(width);
  // With a view 20 wide and a cloud 3 wide the limit is 10 + 3 = 13, so x = -13.5 becomes 13.
  if (p.x < -limit) p = {limit, p.y, 0};
  t->SetPosition(p);
}
