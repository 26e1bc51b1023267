#pragma once
// One picture piece a child drags onto its silhouette (`target`). It follows the finger or the
// mouse, snaps as soon as it comes within `SnapDistance` (x and y only), then plays a sparkle,
// a drop-and-bounce and its spoken word. It knows nothing of the board: it raises events and
// the board or the colors game decides what follows. A finger and the mouse are both pointers
// and get the same reactions. Owned by its GameObject; holds weak handles to its target, its
// board and its sparkle. Derived pieces may replace Start and Update (the pointer handling
// always stays), OnPickedUp and PlayPieceAnimation.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Task.h"
#include "engine/core/Template.h"
#include "engine/input/Input.h"
#include "engine/input/Pointer.h"
#include "engine/render/ParticleSystem.h"

class Puzzle;

class Piece : public engine::Behaviour, public engine::PointerHandler {
 public:
  engine::Event<Piece> OnPiecePlaced;
  engine::Event<Piece> OnBeginDrag;
  engine::Event<Piece> OnEndDrag;

  engine::ObjectTemplate sparkleTemplate;
  std::shared_ptr<engine::AudioClip> PieceSound;
  std::string AudioFile;
  engine::Ref<engine::GameObject> target;
  float PiecesTrayScale = 1;
  bool IsPlaced = false;
  bool IsVisible = false;
  bool IsInPiecesTray = false;
  engine::Ref<::Puzzle> Puzzle;
  engine::Ref<engine::ParticleSystem> sparkleInstance;
  bool IsDraggable = false;
  bool BounceInTray = false;
  float SnapDistance = 0;
  std::optional<engine::Vec3> offset;
  bool isAnimationRunning = false;
  bool AnimateOnTouch = true;

  // The tray hop: every `frequence` seconds while BounceInTray holds.
  engine::Task BouncePieceInTrayAnimation(float frequence);

  // Pointer handling: a press that begins on the piece's collider, its moves, its release.
  void OnPointerDown(const engine::PointerEventData& data) override;
  void OnDrag(const engine::PointerEventData& data) override;
  void OnPointerUp(const engine::PointerEventData& data) override;

  // Room left between a piece let go near a button and the button, in world units.
  static constexpr float kButtonGap = 24;

  // Which finger (or -1, the mouse) holds the piece; empty when none does.
  std::optional<int> DragOwner() const { return dragOwner_; }

 protected:
  // Start loads the word; Update follows the first pointer (finger, else the mouse). A derived
  // piece that overrides them replaces both steps.
  void Start() override { LoadPieceSound(); }
  void Update() override { HandleTouches(); }

  // What a pick-up does beyond taking the piece in hand: the tray hop ends for good, a scale-in
  // or hop under way freezes where it stands, and the touch sound plays.
  virtual void OnPickedUp();

  // The movement part of the placement animation: up 100, then a bouncing drop onto the target.
  virtual void PlayPieceAnimation();

  bool ShowTargetAfterPiecePlaced() const { return showTargetAfterPiecePlaced_; }
  void SetShowTargetAfterPiecePlaced(bool show) { showTargetAfterPiecePlaced_ = show; }

  void LoadPieceSound();
  void HandleTouches();
  void MovePiece(engine::Vec2 touchedPos);

 private:
  engine::Task AnimatePiece(bool playSparkle);
  void PlayParticle();
  // One reaction per press and per release of a pointer (a finger id, or -1: the mouse),
  // whichever reading reports it: a finger reaches both the per-frame reading and the pointer
  // notifications in the same frame, and acts once.
  void Pressed(int pointer, engine::Vec3 world);
  void Released(int pointer);
  // Ends the drag held by `owner`; a piece let go off screen or under a button glides clear.
  void Release(int owner);
  void GlideIntoReach();

  struct Seen {
    int pointer;
    uint64_t frame;
    bool operator==(const Seen&) const = default;
  };
  // True when this pointer was already handled this frame; else remembers it.
  static bool SeenThisFrame(std::optional<Seen>& last, int pointer);

  bool showTargetAfterPiecePlaced_ = false;
  std::optional<int> dragOwner_;
  std::optional<Seen> lastPress_, lastRelease_;
};
