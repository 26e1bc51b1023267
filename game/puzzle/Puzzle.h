#pragma once
// One puzzle board: silhouettes on a picture and a set of pieces, offered one at a time from
// the pieces tray in an order shuffled anew for every play-through. When the last piece snaps
// it reports the level's end and hands over to the puzzle screen's manager. A board is an
// object template with its pieces as children; it holds weak handles to them and its tray.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "game/puzzle/Piece.h"

class Puzzle : public engine::Behaviour {
 public:
  engine::Ref<engine::GameObject> PiecesTray;
  std::vector<engine::Ref<Piece>> Pieces;
  int SnapDistance = 100;
  std::shared_ptr<engine::AudioClip> BackgroundSound;
  std::string SoundsPath = "puzzle/[]/sounds";
  std::string PuzzleName;
  engine::Ref<Piece> ActivePiece;

  // Subscribed to every piece's OnPiecePlaced: offers the next piece.
  void OnPiecePlaced(Piece* sender, const engine::EventArgs& e);

  // Seconds between two tray hops of the offered piece.
  static constexpr float kTrayHopSeconds = 7.5f;

 protected:
  void Start() override;
  void Update() override;

 private:
  void SpawnPiece();
  std::string LevelName() const { return "Puzzle-" + PuzzleName; }
};
