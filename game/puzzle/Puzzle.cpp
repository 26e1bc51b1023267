/*
 * Prepares the pieces hidden and shuffled, then offers them in turn: SpawnPiece puts the first
 * unplaced one in the tray, and its OnPiecePlaced event leads back to SpawnPiece until none is
 * left and the manager is told. Meanwhile Update watches `ActivePiece` cross the tray's edge and
 * resizes it.
 */
#include "game/puzzle/Puzzle.h"

#include "engine/core/Ease.h"
#include "engine/core/Tween.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"
#include "game/core/AnalyticsManager.h"
#include "game/core/SoundManager.h"
#include "game/helpers/RandomHelper.h"
#include "game/helpers/RectTransformExtensions.h"
#include "game/puzzle/PuzzleGameManager.h"

using namespace engine;
using Assets::Helpers::AnchorPresets;
using Assets::Helpers::RandomHelper;
using Assets::Helpers::RectTransformExtensions;

void Puzzle::Start() {
  AnalyticsManager::LogLevelStart(LevelName());
  // Fill the spawn point's box when the board sits in a layout.
  if (auto* rt = GetComponent<RectTransform>();
      rt && GetTransform()->Parent() && GetTransform()->Parent()->GetComponent<RectTransform>()) {
    RectTransformExtensions::SetAnchor(rt, AnchorPresets::StretchAll, 0, 0);
    RectTransformExtensions::SetBottom(rt, 0);
    RectTransformExtensions::SetTop(rt, 0);
    RectTransformExtensions::SetLeft(rt, 0);
    RectTransformExtensions::SetRight(rt, 0);
  }
  if (BackgroundSound)
    if (auto* sm = SoundManager::instance()) sm->PlayMusic(BackgroundSound, 1);
  // Shuffling comes first because the order of `Pieces` decides both the sorting order set below
  // and the order in which SpawnPiece offers them.
  RandomHelper::Randomize(Pieces);
  for (size_t i = 0; i < Pieces.size(); ++i) {
    Piece* piece = Pieces[i].Get();
    if (!piece) continue;
    piece->Puzzle = this;
    piece->IsVisible = false;
    piece->SnapDistance = static_cast<float>(SnapDistance);
    Tween::Scale(piece->GetTransform(), 0.0f, 0);
    piece->GetTransform()->SetLocalScale(0.0f);
    if (auto* sr = piece->GetComponent<SpriteRenderer>()) sr->SetSortingOrder(static_cast<int>(i));
    // The handler holds a weak handle, so an event raised after the board is gone does nothing.
    Ref<Puzzle> self = this;
    piece->OnPiecePlaced.Subscribe(
        [self](Piece* sender, const EventArgs& e) {
          if (self) self->OnPiecePlaced(sender, e);
        },
        this);
  }
  // Has to follow the loop, which would otherwise hide and shrink the piece just offered.
  SpawnPiece();
}

void Puzzle::OnPiecePlaced(Piece*, const EventArgs&) { SpawnPiece(); }

// Handles to destroyed pieces are skipped like placed ones, so a board with no live piece left, or
// none to begin with, counts as completed.
void Puzzle::SpawnPiece() {
  Piece* next = nullptr;
  for (auto& ref : Pieces)
    if (Piece* p = ref.Get(); p && !p->IsPlaced) {
      next = p;
      break;
    }
  if (!next) {
    AnalyticsManager::LogLevelEnd(LevelName());
    if (PuzzleGameManager* manager = PuzzleGameManager::instance()) manager->PuzzleCompleted();
    return;
  }
  if (GameObject* tray = PiecesTray.Get()) next->GetTransform()->SetPosition(tray->GetTransform()->Position());
  ActivePiece = next;
  // BounceInTray must hold when the first hop's wait ends, or the hops never begin. IsInPiecesTray
  // starts true so that Update does not take the piece's arrival for a crossing and play its
  // sound.
  next->IsDraggable = next->BounceInTray = next->IsVisible = next->IsInPiecesTray = true;
  Tween::Scale(next->GetTransform(), next->PiecesTrayScale, 0.5).SetEase(Ease::InCubic);
  StartCoroutine(next->BouncePieceInTrayAnimation(kTrayHopSeconds));
}

// IsInPiecesTray remembers the last side seen, so sound and resize happen once per crossing and
// not every frame. With a PiecesTrayScale of 0.5, a piece dragged out grows to 1 and shrinks to
// 0.5 if brought back.
void Puzzle::Update() {
  Piece* piece = ActivePiece.Get();
  GameObject* tray = PiecesTray.Get();
  auto* box = tray ? tray->GetComponent<BoxCollider2D>() : nullptr;
  if (!piece || !box) return;
  bool inside = box->OverlapPoint(piece->GetTransform()->Position().XY());
  if (inside && !piece->IsInPiecesTray) {
    piece->IsInPiecesTray = true;
    if (auto* sm = SoundManager::instance()) sm->PlayArrastra();
    Tween::Scale(piece->GetTransform(), piece->PiecesTrayScale, 0.25).SetEase(Ease::InCubic);
  } else if (!inside && piece->IsInPiecesTray) {
    if (auto* sm = SoundManager::instance()) sm->PlayArrastra();
    Tween::Scale(piece->GetTransform(), 1.0f, 0.25).SetEase(Ease::InCubic);
    piece->IsInPiecesTray = false;
  }
}
