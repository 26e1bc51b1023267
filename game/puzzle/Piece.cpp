#include "game/puzzle/Piece.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/core/Ease.h"
#include "engine/base/Log.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/core/Tween.h"
#include "game/core/GameMaster.h"
#include "game/core/SoundManager.h"
#include "game/helpers/UIHelper.h"
#include "game/puzzle/Puzzle.h"

using namespace engine;
using Assets::Helpers::UIHelper;

namespace {
Vec3 ScreenToWorld(Vec2 screen) {
  Camera* cam = Camera::Main();
  return cam ? cam->ScreenToWorld(screen) : Vec3{screen.x, screen.y, 0};
}
}  // namespace

void Piece::MovePiece(Vec2 touchedPos) {
  if (!IsDraggable || !offset) return;
  Transform* t = GetTransform();
  t->SetPosition({touchedPos.x + offset->x, touchedPos.y + offset->y, offset->z});
  GameObject* goal = target.Get();
  if (!goal) return;
  Vec3 to = goal->GetTransform()->Position(), at = t->Position();
  float dx = to.x - at.x, dy = to.y - at.y;
  if (std::sqrt(dx * dx + dy * dy) > SnapDistance) return;
  IsPlaced = true;
  IsDraggable = false;
  BounceInTray = false;
  dragOwner_.reset();
  t->SetPosition(to);
  StartCoroutine(AnimatePiece(true));
  OnPiecePlaced.Raise(this);
  OnEndDrag.Raise(this);
  if (GameObject* g = target.Get()) g->SetActive(ShowTargetAfterPiecePlaced());
}

void Piece::HandleTouches() {
  if (!IsVisible || Input::TouchCount() == 0 || UIHelper::IsPointerOverUIObject()) return;
  Touch touch = Input::GetTouch(0);
  Vec3 p = ScreenToWorld(touch.position);
  switch (touch.phase) {
    case TouchPhase::Ended:
      OnEndDrag.Raise(this);
      // A hand on the screen: another finger lifting must not drop the piece the child holds.
      if (!dragOwner_ || *dragOwner_ == touch.fingerId) Release(touch.fingerId);
      break;
    case TouchPhase::Moved:
      if (dragOwner_ == touch.fingerId) MovePiece(p.XY());
      break;
    case TouchPhase::Stationary:
    case TouchPhase::Canceled:
      break;
    case TouchPhase::Began: {
      auto* box = GetComponent<BoxCollider2D>();
      if (!box || !box->OverlapPoint(p.XY())) {
        if (!dragOwner_) offset.reset();
        return;
      }
      if (IsPlaced) {
        if (AnimateOnTouch) StartCoroutine(AnimatePiece(false));
        return;
      }
      if (dragOwner_ && *dragOwner_ != touch.fingerId) return;  // held by another finger
      OnBeginDrag.Raise(this);
      BounceInTray = false;
      Vec3 at = GetTransform()->Position();
      Grab(touch.fingerId, {at.x - p.x, at.y - p.y, 0});
      Tween::StopTarget(GetTransform());
      if (auto* sm = SoundManager::instance()) sm->PlayToca();
      break;
    }
  }
}

void Piece::OnPointerDown(const PointerEventData& data) {
  if (dragOwner_ && *dragOwner_ != data.pointerId) return;
  OnBeginDrag.Raise(this);
  Vec3 w = ScreenToWorld(data.position);
  Vec3 at = GetTransform()->Position();
  Grab(data.pointerId, {at.x - w.x, at.y - w.y, 0 - w.z});
}

void Piece::OnDrag(const PointerEventData& data) {
  if (dragOwner_ != data.pointerId) return;
  MovePiece(ScreenToWorld(data.position).XY());
}

void Piece::OnPointerUp(const PointerEventData& data) {
  if (dragOwner_ && *dragOwner_ != data.pointerId) return;
  OnEndDrag.Raise(this);
  Release(data.pointerId);
}

void Piece::Grab(int owner, Vec3 newOffset) {
  offset = newOffset;
  dragOwner_ = owner;
}

void Piece::Release(int) {
  bool wasHeld = offset.has_value();
  offset.reset();
  dragOwner_.reset();
  if (wasHeld && !IsPlaced) BringInsideScreen();
}

void Piece::BringInsideScreen() {
  Camera* cam = Camera::Main();
  if (!cam) return;
  Rect view = cam->VisibleWorldRect();
  // Keep at least a good grip of the piece on screen, never more than half the view.
  float margin = std::min({120.0f, view.width / 2, view.height / 2});
  Transform* t = GetTransform();
  Vec3 at = t->Position();
  Vec3 in{std::clamp(at.x, view.x + margin, view.XMax() - margin), std::clamp(at.y, view.y + margin, view.YMax() - margin),
          at.z};
  if (in == at) return;
  Log::Info("Piece " + Name() + " let go off screen; back inside / pieza soltada fuera de la pantalla");
  Tween::Move(t, in, 0.3).SetEase(Ease::OutCubic);
}

Task Piece::AnimatePiece(bool playSparkle) {
  if (isAnimationRunning) co_return;
  isAnimationRunning = true;
  if (playSparkle) PlayParticle();
  PlayPieceAnimation();
  SoundManager* sm = SoundManager::instance();
  if (playSparkle && sm) sm->PlaySparkle();
  if (PieceSound) {
    if (sm && sm->FXSource) sm->FXSource->PlayOneShot(PieceSound);
    co_await Wait(PieceSound->Length());
  }
  isAnimationRunning = false;
}

void Piece::PlayParticle() {
  if (!sparkleInstance && sparkleTemplate) {
    GameObject* go = Instantiate(sparkleTemplate, GetTransform()->Position(), 0, GetTransform());
    sparkleInstance = go ? go->GetComponentInChildren<ParticleSystem>(true) : nullptr;
  }
  if (ParticleSystem* ps = sparkleInstance.Get()) ps->Play();
}

void Piece::PlayPieceAnimation() {
  Transform* t = GetTransform();
  t->SetPosition(t->Position() + Vec3{0, 100, 0});
  GameObject* goal = target.Get();
  Vec3 to = goal ? goal->GetTransform()->Position() : t->Position() - Vec3{0, 100, 0};
  Tween::Move(t, to, 1).SetEase(Ease::OutBounce);
}

Task Piece::BouncePieceInTrayAnimation(float frequence) {
  co_await Wait(frequence);
  if (!BounceInTray) co_return;
  if (auto* sm = SoundManager::instance()) sm->PlayCorkPop();
  Transform* t = GetTransform();
  Vec3 rest = t->Position();
  t->SetPosition(rest + Vec3{0, 40, 0});
  Tween::Move(t, rest, 1).SetEase(Ease::OutBounce);
  StartCoroutine(BouncePieceInTrayAnimation(frequence));
}

void Piece::LoadPieceSound() {
  if (AudioFile.empty()) return;
  ::Puzzle* board = Puzzle.Get();
  std::string path = (board ? board->SoundsPath : std::string()) + "/" + AudioFile;
  GameMaster* gm = GameMaster::instance();
  PieceSound = gm ? gm->GetLocatedResource<AudioClip>(path) : Resources::Load<AudioClip>(path);
  if (!PieceSound) Log::Warning("Piece " + Name() + ": no word at " + path + " / sin palabra");
}
