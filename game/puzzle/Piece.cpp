/*
 * Carries a piece from the tray to its silhouette. The per-frame reading and the pointer
 * notifications both lead to Pressed, MovePiece and Released, which share `offset` (the grip) and
 * `dragOwner_` (the pointer allowed to move the piece). A snap in MovePiece starts the placement
 * animation and raises the events the board reacts to; a piece let go before that glides to a spot
 * on screen clear of buttons.
 */
#include "game/puzzle/Piece.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/core/Ease.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameMaster.h"
#include "game/core/SoundManager.h"
#include "game/helpers/UIHelper.h"
#include "game/puzzle/GamePointer.h"
#include "game/puzzle/Puzzle.h"

using namespace engine;
using Assets::Helpers::UIHelper;

namespace {
Vec3 ScreenToWorld(Vec2 screen) {
  Camera* cam = Camera::Main();
  return cam ? cam->ScreenToWorld(screen) : Vec3{screen.x, screen.y, 0};
}
}  // namespace

// The grip is kept: taken at (4, 5) while standing at (10, 20), the piece has offset (6, 15), so a
// pointer at (50, 50) puts it at (56, 65). Its z comes from the offset alone.
void Piece::MovePiece(Vec2 touchedPos) {
  if (!IsDraggable || !offset) return;
  Transform* t = GetTransform();
  t->SetPosition({touchedPos.x + offset->x, touchedPos.y + offset->y, offset->z});
  GameObject* goal = target.Get();
  if (!goal) return;
  Vec3 to = goal->GetTransform()->Position(), at = t->Position();
  float dx = to.x - at.x, dy = to.y - at.y;
  if (std::sqrt(dx * dx + dy * dy) > SnapDistance) return;
  // These flags must change before the events go out: the board answers OnPiecePlaced by looking
  // for the first piece not yet placed, and would offer this one again.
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
  if (!IsVisible) return;
  std::optional<Touch> touch = GamePointer::First();
  if (!touch || UIHelper::IsPointerOverUIObject()) return;
  Vec3 p = ScreenToWorld(touch->position);
  switch (touch->phase) {
    case TouchPhase::Ended:
      Released(touch->fingerId);
      break;
    case TouchPhase::Moved:
      if (dragOwner_ == touch->fingerId) MovePiece(p.XY());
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
      Pressed(touch->fingerId, {p.x, p.y, 0});
      break;
    }
  }
}

void Piece::OnPointerDown(const PointerEventData& data) { Pressed(data.pointerId, ScreenToWorld(data.position)); }

void Piece::OnDrag(const PointerEventData& data) {
  if (dragOwner_ != data.pointerId) return;
  MovePiece(ScreenToWorld(data.position).XY());
}

void Piece::OnPointerUp(const PointerEventData& data) { Released(data.pointerId); }

// Finger 2 in frame 500 stores {2, 500} and gets false; a second report in that frame gets true.
// Presses and releases keep separate records, so a tap that begins and ends within one frame still
// counts as both.
bool Piece::SeenThisFrame(std::optional<Seen>& last, int pointer) {
  Seen now{pointer, Time::FrameCount()};
  if (last == now) return true;
  last = now;
  return false;
}

void Piece::Pressed(int pointer, Vec3 w) {
  if (SeenThisFrame(lastPress_, pointer)) return;
  if (IsPlaced) {
    if (AnimateOnTouch) StartCoroutine(AnimatePiece(false));
    return;
  }
  if (dragOwner_ && *dragOwner_ != pointer) return;  // held by another finger
  OnBeginDrag.Raise(this);
  Vec3 at = GetTransform()->Position();
  offset = Vec3{at.x - w.x, at.y - w.y, 0 - w.z};
  dragOwner_ = pointer;
  OnPickedUp();
}

void Piece::OnPickedUp() {
  BounceInTray = false;
  // A tween still running would go on moving or scaling the piece against the finger; the cleared
  // flag stops just the later hops.
  Tween::StopTarget(GetTransform());
  if (auto* sm = SoundManager::instance()) sm->PlayToca();
}

void Piece::Released(int pointer) {
  // A hand on the screen: another finger lifting must not drop the piece the child holds.
  if (dragOwner_ && *dragOwner_ != pointer) return;
  if (SeenThisFrame(lastRelease_, pointer)) return;
  OnEndDrag.Raise(this);
  Release(pointer);
}

// A snapped piece still has its offset until the finger lifts, hence the IsPlaced test: without it
// the piece could glide off its target.
void Piece::Release(int) {
  bool wasHeld = offset.has_value();
  offset.reset();
  dragOwner_.reset();
  if (wasHeld && !IsPlaced) GlideIntoReach();
}

namespace {
// The hit areas of the buttons on screen, in world units (UI world positions are world positions).
std::vector<Rect> ButtonAreas() {
  std::vector<Rect> out;
  for (Canvas* canvas : Canvas::DrawingCanvasesTopFirst())
    for (Graphic* g : canvas->DrawList()) {
      if (!g->raycastTarget || !g->IsActiveAndEnabled()) continue;
      auto* button = g->GetComponent<Button>();
      if (button && button->IsActiveAndEnabled()) out.push_back(g->GetRectTransform()->WorldRect());
    }
  return out;
}

// Strict comparisons, so boxes that merely touch do not overlap. GlideIntoReach needs this, as its
// moves end right at the edge of the area kept free.
bool Overlaps(const Rect& a, const Rect& b) {
  return a.x < b.XMax() && b.x < a.XMax() && a.y < b.YMax() && b.y < a.YMax();
}
}  // namespace

void Piece::GlideIntoReach() {
  Camera* cam = Camera::Main();
  if (!cam) return;
  Rect view = cam->VisibleWorldRect();
  Transform* t = GetTransform();
  Vec3 at = t->Position();
  auto* box = GetComponent<BoxCollider2D>();
  Rect area = box ? box->Bounds() : Rect{at.x, at.y, 0, 0};
  // The whole piece on screen where it fits, at least a good grip of it, never more than half
  // the view.
  float marginX = std::min({std::max(120.0f, area.width / 2), view.width / 2, view.height / 2});
  float marginY = std::min({std::max(120.0f, area.height / 2), view.width / 2, view.height / 2});
  // The cap at half the view keeps each lower bound from passing its upper one, which std::clamp
  // requires. In a 1000 by 800 view a piece 100 wide gets a margin of 120, one 300 wide gets 150.
  auto inside = [&](Vec2 p) {
    return Vec2{std::clamp(p.x, view.x + marginX, view.XMax() - marginX),
                std::clamp(p.y, view.y + marginY, view.YMax() - marginY)};
  };
  Vec2 to = inside(at.XY());
  bool offScreen = to != at.XY(), underButton = false;
  // Clear of every button too, by the shortest way out that stays on screen, or a tap on the
  // piece there would press the button instead.
  Vec2 fromCentre = area.Center() - at.XY();
  const std::vector<Rect> buttons = ButtonAreas();
  // Leaving one button can put the piece on another, so the buttons are gone through again, up to
  // three times.
  for (int pass = 0; pass < 3; ++pass) {
    bool moved = false;
    for (const Rect& b : buttons) {
      Rect keep{b.x - kButtonGap, b.y - kButtonGap, b.width + 2 * kButtonGap, b.height + 2 * kButtonGap};
      Vec2 c = to + fromCentre;
      Rect now{c.x - area.width / 2, c.y - area.height / 2, area.width, area.height};
      if (!Overlaps(now, keep)) continue;
      // With the piece at x 100 to 200 and the kept area at 180 to 300, going left takes -20 and
      // going right 200: left wins, unless it breaks the screen margin.
      const Vec2 ways[] = {
          {keep.x - now.XMax(), 0}, {keep.XMax() - now.x, 0}, {0, keep.y - now.YMax()}, {0, keep.YMax() - now.y}};
      std::optional<Vec2> best;
      for (Vec2 w : ways)
        if (inside(to + w) == to + w && (!best || w.Length() < best->Length())) best = w;
      if (!best) continue;  // a button too large to leave: stay
      to += *best;
      moved = underButton = true;
    }
    if (!moved) break;
  }
  if (to == at.XY()) return;
  if (offScreen) Log::Info("Piece " + Name() + " let go off screen; back inside / pieza soltada fuera de la pantalla");
  if (underButton) Log::Info("Piece " + Name() + " let go under a button; glides clear / pieza soltada bajo un botón");
  Tween::Move(t, {to.x, to.y, at.z}, 0.3).SetEase(Ease::OutCubic);
}

// The flag stays set while the word plays, so taps in that time start nothing. Without a word
// there is no wait and it clears at once.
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
  // The piece is already lifted here, so without a target taking 100 off gives back its starting
  // place: y 50 went to 150 and falls to 50.
  Vec3 to = goal ? goal->GetTransform()->Position() : t->Position() - Vec3{0, 100, 0};
  Tween::Move(t, to, 1).SetEase(Ease::OutBounce);
}

// Each run waits, hops once and starts its successor. The flag is read after the wait, so a
// pick-up meanwhile ends the chain. `frequence` must exceed the hop's 1 second, or the next run
// takes a mid-air position for the resting place.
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

// `Puzzle` must be set before this runs, or the path lacks its folder: with the default
// SoundsPath, `dog` gives puzzle/[]/sounds/dog, without a board /dog.
void Piece::LoadPieceSound() {
  if (AudioFile.empty()) return;
  ::Puzzle* board = Puzzle.Get();
  std::string path = (board ? board->SoundsPath : std::string()) + "/" + AudioFile;
  GameMaster* gm = GameMaster::instance();
  PieceSound = gm ? gm->GetLocatedResource<AudioClip>(path) : Resources::Load<AudioClip>(path);
  if (!PieceSound) Log::Warning("Piece " + Name() + ": no word at " + path + " / sin palabra");
}
