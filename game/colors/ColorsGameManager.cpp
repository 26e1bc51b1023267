/*
 * Runs the rounds: InitializeGame picks three colors and a run of templates, and SpawnPieces turns
 * them into objects three at a time. Pieces report pick-up, drop and placement to handlers
 * subscribed as they are spawned, and the last placement of a trio starts either the next trio or
 * Celebrate. Next removes the objects and sets up another round, with colorIndex,
 * pieceTemplateIndex and roundIndex carrying over. Sounds must be loaded before a round is set up,
 * because each round color copies its clip.
 */
#include "game/colors/ColorsGameManager.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/Ease.h"
#include "engine/core/Resources.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/AnalyticsManager.h"
#include "game/core/FirebaseManager.h"
#include "game/core/GameMaster.h"
#include "game/core/MainMenuHandOver.h"
#include "game/core/SoundManager.h"
#include "game/helpers/RandomHelper.h"
#include "game/helpers/UIHelper.h"
#include "game/monetisation/AdsManager.h"
#include "game/monetisation/ScreensManager.h"

using namespace engine;
using Assets::Helpers::RandomHelper;
using Assets::Helpers::UIHelper;

namespace {
SoundManager* Sounds() { return SoundManager::instance(); }
}  // namespace

void ColorsGameManager::Start() {
  // Shuffled once per scene start; later rounds walk on through this same order.
  RandomHelper::Randomize(std::span<ObjectTemplate>(PiecesTemplate));
  LoadSounds();
  if (GameObject* next = NextButton.Get()) next->SetActive(false);
  if (BackgroundMusic)
    if (SoundManager* sm = Sounds()) sm->PlayMusic(BackgroundMusic, 0.3f);
  roundIndex = 0;
  colorIndex = 0;
  InitializeGame();
  AnalyticsManager::LogLevelStart("Colors");
  ScreenShown();
  Transform* curtain = Courtain.Get();
  // Read before the curtain is moved, because the slides here and in ButtonBack_Clicked are both
  // worked out from it. A start of 1400 gives a lowered position of -200.
  if (curtain) courtainStartY = curtain->Position().y;
  if (StartWithLoadingImage && curtain) {
    curtain->SetPosition({0, courtainStartY / -7, 0});
    Ref<ColorsGameManager> self = this;
    Tween::Move(curtain, {0, courtainStartY, 0}, kCurtainSeconds).SetEase(Ease::InQuad).OnComplete([self] {
      if (ColorsGameManager* m = self.Get()) m->StartCoroutine(m->StartNextSequence());
    });
  } else {
    // Nothing to wait for: the first objects come at once.
    StartCoroutine(StartNextSequence());
  }
}

void ColorsGameManager::OnDestroy() {
  // Let go first, so this field no longer holds the clip when unused resources are unloaded.
  BackgroundMusic.reset();
  Resources::UnloadUnused();
}

void ColorsGameManager::LoadSounds() {
  SonidosColores.clear();
  GameMaster* gm = GameMaster::instance();
  for (const std::string& s : SufijosColores) {
    std::string path = "colorsGame/sounds/" + s;
    Clip clip = gm ? gm->GetLocatedResource<AudioClip>(path) : Resources::Load<AudioClip>(path);
    if (!clip) Log::Warning("Colors game: no spoken name at " + path + " / falta el nombre del color");
    SonidosColores.push_back(std::move(clip));  // kept even when empty: index for index
  }
}

int ColorsGameManager::RoundLength(int64_t remote, size_t templateCount) {
  // At least 1 even with fewer than three templates, which also keeps the clamp's bounds in order.
  // With 10 templates the most is 3, so a remote 5 gives 3 and a remote 0 gives 1.
  const int64_t most = std::max<int64_t>(1, static_cast<int64_t>(templateCount / 3));
  const int64_t n = std::clamp<int64_t>(remote, 1, most);
  if (n != remote)
    Log::Warning("Colors game: RoundLenghtColorsGame " + std::to_string(remote) + " is outside 1.." +
                 std::to_string(most) + "; using " + std::to_string(n) + " / duración de ronda fuera de rango");
  return static_cast<int>(n);
}

void ColorsGameManager::InitializeGame() {
  activePieces.clear();
  roundPieces.clear();
  roundTemplates.clear();
  roundColors.clear();
  sequenceIndex = 0;

  const int suffixes = static_cast<int>(SufijosColores.size());
  if (suffixes == 0) Log::Error("Colors game: no color suffixes / sin sufijos de color");
  for (int i = 0; i < 3; ++i) {
    RoundColor color;
    if (suffixes > 0) {
      // Keeps an index set from outside within the list. With four suffixes and colorIndex 2, the
      // round takes 2, 3 and 0 and leaves 1 for the next round.
      colorIndex = std::clamp(colorIndex, 0, suffixes - 1);
      color.ColorName = SufijosColores[colorIndex];
      if (colorIndex < static_cast<int>(SonidosColores.size())) color.Audio = SonidosColores[colorIndex];
      colorIndex = colorIndex + 1 == suffixes ? 0 : colorIndex + 1;
    }
    roundColors.push_back(std::move(color));
  }

  IFirebaseWrapper* remote = FirebaseManager::Instance();
  const int n = 3 * RoundLength(remote ? remote->RoundLenghtColorsGame() : 3, PiecesTemplate.size());
  const int count = static_cast<int>(PiecesTemplate.size());
  if (count == 0) {
    Log::Error("Colors game: no object templates / sin plantillas de objetos");
  } else {
    // From pieceTemplateIndex on, wrapping to the start when the array runs out (no reshuffle).
    pieceTemplateIndex = std::clamp(pieceTemplateIndex, 0, count);
    // With 10 templates and n of 9, the first round takes 0 to 8 and leaves the index at 9; the
    // second takes 9, then 0 to 7, and leaves 8. An index equal to count wraps to 0 here.
    for (int k = 0; k < n; ++k) roundTemplates.push_back(PiecesTemplate[(pieceTemplateIndex + k) % count]);
    pieceTemplateIndex = pieceTemplateIndex + n <= count ? pieceTemplateIndex + n : (pieceTemplateIndex + n) % count;
  }

  for (size_t i = 0; i < 3 && i < Targets.size(); ++i)
    if (ColorsGameTarget* bag = Targets[i].Get()) {
      bag->ConfigureColor(roundColors[i].ColorName);
      Tween::Scale(bag->GetTransform(), 1.0f, 0.3);
    }
}

Task ColorsGameManager::StartNextSequence() {
  co_await Wait(kSpawnWait);
  SpawnPieces();
}

void ColorsGameManager::SpawnPieces() {
  activePieces.clear();
  // Also stops a round that has no templates, where there is nothing to spawn.
  if (sequenceIndex + 3 > static_cast<int>(roundTemplates.size())) return;
  Canvas* canvas = UIHelper::FindRootCanvas();
  Transform* parent = canvas ? canvas->GetTransform() : nullptr;
  std::vector<Ref<ColorsGamePiece>> created;
  for (int i = 0; i < 3; ++i) {
    GameObject* go = Instantiate(roundTemplates[sequenceIndex + i], Vec3{0, 0, 0}, 0, parent);
    ColorsGamePiece* piece = go ? go->GetComponent<ColorsGamePiece>() : nullptr;
    if (!piece) {
      Log::Error("Colors game: template " + roundTemplates[sequenceIndex + i].Name() +
                 " made no object / la plantilla no creó el objeto");
      if (go) Destroy(go);
      continue;
    }
    // Bag, color and template are paired by i, so this has to come before the shuffle below, which
    // only changes who stands on which spawn point.
    if (i < static_cast<int>(Targets.size()))
      if (ColorsGameTarget* bag = Targets[i].Get()) piece->target = bag->GetGameObject();
    piece->ConfigureColor(roundColors[i]);
    activePieces.push_back(piece);
  }
  RandomHelper::Randomize(activePieces);

  Ref<ColorsGameManager> self = this;
  for (size_t k = 0; k < activePieces.size(); ++k) {
    ColorsGamePiece* p = activePieces[k].Get();
    if (k < SpawnPoints.size()) p->SpawnPoint = SpawnPoints[k];
    Transform* t = p->GetTransform();
    t->SetPosition(p->GetStartPosition());
    p->IsVisible = true;
    p->IsDraggable = true;
    p->SnapDistance = static_cast<float>(SnapDistance);
    t->SetLocalScale(0.0f);
    // Growth starts at 0, 0.3 and 0.6 seconds in shuffled order, so a full trio is grown after 1.1
    // seconds.
    Tween::Scale(t, 1.0f, kGrowSeconds).SetDelay(static_cast<double>(k) * kGrowStagger).SetEase(Ease::OutCubic);
    p->OnPiecePlaced.Subscribe(
        [self](Piece* s, const EventArgs&) {
          if (self) self->Piece_OnPiecePlaced(s);
        },
        this);
    p->OnBeginDrag.Subscribe(
        [self](Piece* s, const EventArgs&) {
          if (self) self->Piece_OnBeginDrag(s);
        },
        this);
    p->OnEndDrag.Subscribe(
        [self](Piece* s, const EventArgs&) {
          if (self) self->Piece_OnEndDrag(s);
        },
        this);
  }
  roundPieces.insert(roundPieces.end(), activePieces.begin(), activePieces.end());
}

void ColorsGameManager::Piece_OnBeginDrag(Piece* sender) {
  auto* piece = dynamic_cast<ColorsGamePiece*>(sender);
  ActivePiece = piece;
  if (!piece || piece->IsPlaced) return;
  // Grabbed again while it shakes, slides back or grows in: it is the finger's now, whole and upright.
  Transform* t = piece->GetTransform();
  Tween::StopTarget(t);
  t->SetLocalRotation(0);
  t->SetLocalScale(1.0f);
  // One held in another hand stays above the bags too (a toddler often uses both).
  for (const Ref<ColorsGamePiece>& p : activePieces)
    if (ColorsGamePiece* other = p.Get(); other && !other->DragOwner())
      if (auto* sr = other->GetComponent<SpriteRenderer>()) sr->SetSortingOrder(0);
  if (auto* sr = piece->GetComponent<SpriteRenderer>()) sr->SetSortingOrder(3);
}

void ColorsGameManager::Piece_OnEndDrag(Piece* sender) {
  ActivePiece.Reset();
  auto* piece = dynamic_cast<ColorsGamePiece*>(sender);
  // A piece already placed gets neither the miss sound nor the slide back to its spawn point.
  if (!piece || piece->IsPlaced) return;
  if (piece->LetGoWherePickedUp()) {
    // A tap is a child's hello, not a miss: the object answers with its color's name.
    if (SoundManager* sm = Sounds()) sm->PlaySingle(piece->RoundColor.Audio);
    piece->AnimateTappedPiece();
    return;
  }
  if (SoundManager* sm = Sounds()) sm->PlaySingle(NoNoSound);
  piece->AnimateNoPlacedPiece();
}

void ColorsGameManager::Piece_OnPiecePlaced(Piece*) {
  for (const Ref<ColorsGamePiece>& p : activePieces)
    if (ColorsGamePiece* piece = p.Get(); piece && !piece->IsPlaced) return;
  // roundPieces grows with each spawned trio: with 9 templates it reaches 9 once the third trio is
  // out, so only that trio's last placement leads to the celebration.
  if (roundPieces.size() >= roundTemplates.size()) {
    StartCoroutine(Celebrate());
  } else {
    sequenceIndex += 3;
    StartCoroutine(StartNextSequence());
  }
}

Task ColorsGameManager::Celebrate() {
  // The waits add up: bags fire at 0.5, 0.6 and 0.7 seconds, the cheer comes at 0.9, and the ad
  // check and Next at 2.1. A missing bag still takes its wait, so the timing holds.
  const double waits[] = {0.5, 0.1, 0.1};
  for (size_t i = 0; i < 3; ++i) {
    co_await Wait(waits[i]);
    if (i < Targets.size())
      if (ColorsGameTarget* bag = Targets[i].Get()) bag->AnimateEnd();
  }
  co_await Wait(0.2);
  if (SoundManager* sm = Sounds()) sm->PlayYeah();
  co_await Wait(1.2);
  RoundCelebrated();
  if (GameObject* next = NextButton.Get()) next->SetActive(true);
}

// One screen of the cadence per visit of the game, not per round.
void ColorsGameManager::ScreenShown() {
  if (ScreensManager* s = ScreensManager::instance()) s->NewScreenDisplayed();
}

void ColorsGameManager::RoundCelebrated() {
  if (FirebaseManager::AdsDisabled()) return;
  IFirebaseWrapper* remote = FirebaseManager::Instance();
  // roundIndex starts at 0 and rises only on Next, so the first finished round is passed as 1.
  if (ScreensManager::IsSlot(roundIndex + 1, remote ? remote->AdsFrequenceColorsGame() : 2))
    AdsManager::ShowInterstitial();
}

void ColorsGameManager::ClearPieces() {
  for (const Ref<ColorsGamePiece>& p : roundPieces)
    if (ColorsGamePiece* piece = p.Get()) Destroy(piece->GetGameObject());
}

void ColorsGameManager::NextButton_Clicked() {
  if (SoundManager* sm = Sounds()) sm->PlayTick();
  if (GameObject* next = NextButton.Get()) next->SetActive(false);
  // Must run before InitializeGame, which empties roundPieces and with it the handles needed to
  // destroy the old objects.
  ClearPieces();
  ++roundIndex;
  InitializeGame();
  StartCoroutine(StartNextSequence());
}

void ColorsGameManager::ButtonBack_Clicked() {
  if (leaving_) return;
  leaving_ = true;
  if (SoundManager* sm = Sounds()) sm->PlayTick();
  MainMenuHandOver::StartWithLoadingImage = true;
  UIHelper::DisableButton(BackButton.Get());
  // Captures nothing, so it can run from the tween's completion whether or not this manager still
  // exists.
  auto leave = [] {
    if (SoundManager* sm = SoundManager::instance()) sm->StopAll();
    SceneManager::LoadScene("TottleMainMenu");
  };
  // Lowers the curtain to the position Start opens from, and changes scene only once it is there;
  // without a curtain the change is immediate.
  if (Transform* curtain = Courtain.Get())
    Tween::Move(curtain, {0, courtainStartY / -7, 0}, kCurtainSeconds).SetEase(Ease::OutQuad).OnComplete(leave);
  else
    leave();
}
