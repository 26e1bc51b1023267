/*
 * Implements the balloon and fireworks rewards as coroutines, plus the single balloon. Celebrate
 * creates balloons from templates at a steady pace, and each one then lives by itself until a
 * press or its height ends it. Fireworks runs on a fixed timeline and raises its event near the
 * end.
 */
#include <cmath>
#include <optional>
#include <random>

#include "engine/core/World.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"
#include "game/core/SoundManager.h"
#include "game/helpers/RandomHelper.h"
#include "game/puzzle/Baloon.h"
#include "game/puzzle/BaloonCelebration.h"
#include "game/puzzle/FireworksCelebration.h"
#include "game/puzzle/GamePointer.h"

using namespace engine;
using Assets::Helpers::RandomHelper;

// ---- BaloonCelebration --------------------------------------------------------------------

const ObjectTemplate* BaloonCelebration::GetNextBaloonTemplate() {
  if (BaloonTemplates.empty()) return nullptr;
  // Steps before it reads, so with three templates and a starting index of 0 the order is 1, 2, 0,
  // 1. The result points into BaloonTemplates and holds only while that vector is unchanged.
  baloonIndex = baloonIndex < static_cast<int>(BaloonTemplates.size()) - 1 ? baloonIndex + 1 : 0;
  return &BaloonTemplates[baloonIndex];
}

Task BaloonCelebration::Celebrate() {
  auto* area = GetComponent<RectTransform>();
  Rect rect = area ? area->OwnRect() : Rect{};
  std::mt19937 rng(RandomHelper::NewSeed());
  // The upper bound is exclusive: range(70, 100) gives 70 to 99, hence scales from 0.70 to 0.99.
  auto range = [&rng](int min, int max) { return std::uniform_int_distribution<int>(min, max - 1)(rng); };
  for (int64_t i = 0; i < BaloonCount; ++i) {
    const ObjectTemplate* t = GetNextBaloonTemplate();
    if (t && *t) {
      GameObject* go = Instantiate(*t, GetTransform()->Position(), 0, GetTransform());
      if (go) {
        float s = range(70, 100) / 100.0f;
        go->GetTransform()->SetLocalScale(s);
        if (auto* sr = go->GetComponentInChildren<SpriteRenderer>(true)) sr->color = sr->color.WithAlpha(0.8f);
        int xMin = static_cast<int>(std::lround(rect.x)), xMax = static_cast<int>(std::lround(rect.x + rect.width));
        // An empty width must skip the draw: range(0, 0) would ask the distribution for 0 to -1,
        // which is undefined. Without a layout rectangle every x is therefore 0.
        int x = xMax > xMin ? range(xMin, xMax) : xMin;
        Vec3 p = go->GetTransform()->Position();
        go->GetTransform()->SetPosition({static_cast<float>(x), p.y, 0});
      }
    }
    // Waits even when no balloon could be made, so the length depends on the count alone: 200
    // turns take about 10 s.
    co_await Wait(kReleaseSeconds);
  }
  baloonIndex = 0;
}

// ---- Baloon -------------------------------------------------------------------------------

void Baloon::Start() {
  // Set once, as Update never moves the balloon; the physics body carries it up.
  if (auto* body = GetComponent<Rigidbody2D>()) body->velocity = {0, kRiseSpeed};
}

void Baloon::Update() {
  // A tap or a click: each balloon tests it by itself, so one on two balloons bursts both.
  if (std::optional<Touch> press = GamePointer::First(); press && press->phase == TouchPhase::Began) {
    Camera* cam = Camera::Main();
    auto* box = GetComponent<BoxCollider2D>();
    if (cam && box && box->OverlapPoint(cam->ScreenToWorld(press->position).XY())) {
      if (auto* sm = SoundManager::instance()) sm->PlayPop();
      Destroy(GetGameObject());
      // Leaves at once, so a burst balloon is not destroyed a second time by the height test.
      return;
    }
  }
  if (GetTransform()->Position().y > kGoneAboveY) Destroy(GetGameObject());
}

// ---- FireworksCelebration -----------------------------------------------------------------

Task FireworksCelebration::Fireworks() {
  ParticleSystem* cannon = FireworksCannon.Get();
  if (cannon) {
    cannon->Play();
    if (!cannon->IsPlaying()) cannon->Play();
  }
  SoundManager* sm = SoundManager::instance();
  if (sm) sm->PlayYeah();
  co_await Wait(0.5);
  // Looked up again because the manager may have gone during the wait, and the old pointer with
  // it. The cannon is fetched anew below for the same reason.
  if ((sm = SoundManager::instance())) sm->PlaySingle(FireworksClip);
  co_await Wait(4.5);
  if ((cannon = FireworksCannon.Get())) cannon->Stop();
  OnCelebrationEnd.Raise(this);
  co_await NextFrame();
}
