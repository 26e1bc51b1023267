/*
 * Turns a wish to leave into a parental gate. Attach adds an end-of-frame hook that polls two keys
 * and calls RequestQuit, which opens the dialog and subscribes to its validated event. The quit
 * callback runs from that event alone, and the handle to the open gate keeps repeated requests
 * from stacking dialogs.
 */
#include "scenes/menus/KioskGate.h"

#include <SDL.h>

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "game/dialogs/ParentalControlDialogController.h"

using namespace engine;

namespace scenes {

KioskGate::~KioskGate() { Detach(); }

void KioskGate::Attach(World& world) {
  Detach();
  world_ = &world;
  // Read late in the frame: this frame's keys have been taken in by then.
  hook_ = world.AddHook(FramePhase::EndOfFrame, [this] {
    if (Input::GetKeyDown(SDLK_ESCAPE) || Input::GetKeyDown(SDLK_AC_BACK)) RequestQuit();
  });
}

void KioskGate::Detach() {
  if (world_ && hook_) world_->RemoveHook(hook_);
  world_ = nullptr;
  hook_ = 0;
}

void KioskGate::RequestQuit() {
  if (gate_) return;
  auto* gate = ParentalControlDialogController::Create();
  if (!gate) {
    Log::Error("Kiosk: the parental gate could not be opened; staying open");
    return;
  }
  gate_ = gate;
  // A copy goes into the subscription, so the listener never reaches back into this KioskGate,
  // which may be gone before the answer comes.
  std::function<void()> quit = quit_;
  gate->OnParentalControlValidated.Subscribe([quit](ParentalControlDialogController*, const EventArgs&) {
    Log::Info("Kiosk: the grown-up answered; quitting");
    if (quit) quit();
  });
  gate->ShowDialog();
}

}  // namespace scenes
