/*
 * Fills in whichever of the three app-wide managers does not exist yet and leaves the others as
 * they are. Each manager's instance() is the only state consulted, so a repeated call with all
 * three present changes nothing. A new sound manager is also given its audio sources and clips
 * here.
 */
#include "scenes/common/PersistentObjects.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/render/Font.h"
#include "game/core/GameMaster.h"
#include "game/core/SoundManager.h"
#include "game/monetisation/ScreensManager.h"

using namespace engine;

namespace scenes {

void BuildPersistentObjects() {
  // Nothing to build (and nothing to load) when the first scene already made them.
  if (GameMaster::instance() && SoundManager::instance() && ScreensManager::instance()) return;
  // Opened after the early return and held until the function ends, so it spans every creation
  // below.
  BuildScope build;
  if (!GameMaster::instance()) {
    auto* gm = CreateGameObject("GameMaster")->AddComponent<GameMaster>();
    gm->ArabicFont = Font::Arabic();
  }
  if (!SoundManager::instance()) {
    GameObject* go = CreateGameObject("SoundManager");
    auto* sm = go->AddComponent<SoundManager>();
    // Each source sits on its own child of SoundManager, giving effects, music and menu music
    // separate AudioSource components.
    auto source = [go](const char* name) {
      return CreateGameObject(name, go->GetTransform())->AddComponent<AudioSource>();
    };
    sm->FXSource = source("FXSource");
    sm->MusicSource = source("MusicSource");
    sm->MenuMusicSource = source("MenuMusicSource");
    auto clip = [](const char* path) { return Resources::Load<AudioClip>(path); };
    sm->sparkleClip = clip("sounds/sparkle");
    sm->PopSparkleClip = clip("sounds/popsparkle");
    sm->tickClip = clip("sounds/tick");
    sm->yeahClip = clip("sounds/yeah");
    sm->tocaClip = clip("sounds/toca");
    sm->popClip = clip("sounds/pop");
    sm->corkPopClip = clip("sounds/corkpop");
    sm->arrastraClip = clip("sounds/arrastra");
    sm->MenuMusicClip = clip("sounds/menumusic");
    sm->PlopClip = clip("sounds/plop");
  }
  // With only this one missing, the early return is not taken, both blocks above are skipped and
  // no clip is loaded.
  if (!ScreensManager::instance()) CreateGameObject("ScreensManager")->AddComponent<ScreensManager>();
}

}  // namespace scenes
