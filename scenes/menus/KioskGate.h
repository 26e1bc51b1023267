#pragma once
// Kiosk mode's way out: a window close, Escape or the system's back or quit key opens the
// parental gate over whatever scene is showing, and only a right answer quits. Owned by
// main; holds a weak handle to the gate it opened and the World hook it added.
#include <functional>

#include "engine/core/Object.h"
#include "game/dialogs/ParentalControlDialogController.h"

namespace engine {
class World;
}

namespace scenes {

class KioskGate {
 public:
  explicit KioskGate(std::function<void()> quit) : quit_(std::move(quit)) {}
  ~KioskGate();
  KioskGate(const KioskGate&) = delete;
  KioskGate& operator=(const KioskGate&) = delete;

  // Watches the keys once a frame (after the input of that frame has been read).
  void Attach(engine::World& world);
  void Detach();
  // A request to leave: opens the gate unless one is open already.
  void RequestQuit();
  // The open gate, or null.
  ParentalControlDialogController* OpenGate() const { return gate_.Get(); }

 private:
  std::function<void()> quit_;
  engine::Ref<ParentalControlDialogController> gate_;
  engine::World* world_ = nullptr;
  int hook_ = 0;
};

}  // namespace scenes
