/*
 * Lets the player switch language, sound effects and music. The dialog keeps no copy of the
 * settings: a press writes the new value into the GameMaster, and the picture setters read it back
 * from there. ConfigureImages redraws all the pictures at Start and after a language change, while
 * a sound or music press redraws just its own button. Start hides the parts and ShowDialog grows
 * them in.
 */
#include "game/dialogs/SettingsDialogController.h"

#include <array>

#include "engine/base/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/GameMaster.h"
#include "game/core/SoundManager.h"
#include "game/localization/LocalizationManager.h"

using namespace engine;

namespace {

// The order is that of repeated presses. SetLangImage also uses the list to decide which codes may
// enter a path, so a code added here needs a picture under "settings/" too.
constexpr std::array<const char*, 5> kLanguageCycle = {"en", "es", "pt", "fr", "ar"};

}  // namespace

ObjectTemplate SettingsDialogController::LoadComponent() { return LoadTemplate(TemplatePath); }

SettingsDialogController* SettingsDialogController::Create(Transform* parent) {
  return CreateFrom<SettingsDialogController>(TemplatePath, "Settings dialog", "SettingsDialogController",
                                              parent ? parent->Position() : Vec3{}, parent);
}

std::string SettingsDialogController::NextLanguage(const std::string& code) {
  // The modulo joins the end to the start: "ar" at index 4 gives (4 + 1) % 5 = 0, which is "en".
  for (size_t i = 0; i < kLanguageCycle.size(); ++i)
    if (code == kLanguageCycle[i]) return kLanguageCycle[(i + 1) % kLanguageCycle.size()];
  return "en";
}

void SettingsDialogController::Start() {
  ConfigureImages();
  HideParts();
}

std::vector<Transform*> SettingsDialogController::Parts() const {
  return {TransformOf(Dialog.Get()), TransformOf(ButtonClose), TransformOf(ButtonLanguage), TransformOf(ButtonSound),
          TransformOf(ButtonMusic)};
}

void SettingsDialogController::ShowDialog() { GrowIn(0, {{1, 0}, {2, 0.15}, {3, 0.30}, {4, 0.45}}); }

void SettingsDialogController::ButtonClose_Clicked() {
  Tick();
  // Stopping comes before Close, because the other way round it would also stop any tween that
  // Close starts.
  Tween::StopAll();
  Close(true);
}

void SettingsDialogController::ButtonLanguage_Clicked() {
  Tick();
  GameMaster* gm = GameMaster::instance();
  if (!gm) {
    Log::Warning("Settings dialog: no GameMaster, the language stays as it is");
    return;
  }
  // The new code has to be in the GameMaster before ConfigureImages runs, since the pictures are
  // chosen from it.
  gm->LanguagePrefix = NextLanguage(gm->LanguagePrefix);
  gm->SaveSettings();
  if (SoundManager* sm = SoundManager::instance()) sm->LoadMotivationalSounds();
  LocalizationManager::instance().LoadLocalization();
  ConfigureImages();
  OnLanguageChanged.Raise(this);
}

void SettingsDialogController::ButtonSound_Clicked() {
  Tick();
  // A switch, not a slider: a volume of 0.4 goes to 0, and the next press gives 1, not 0.4 again.
  if (GameMaster* gm = GameMaster::instance()) gm->SetFXVolume(gm->FXVolume > 0 ? 0.0f : 1.0f);
  SetSoundImage();
}

void SettingsDialogController::ButtonMusic_Clicked() {
  Tick();
  if (GameMaster* gm = GameMaster::instance()) gm->SetMusicVolume(gm->MusicVolume > 0 ? 0.0f : 1.0f);
  SetMusicImage();
}

void SettingsDialogController::ConfigureImages() {
  SetDialogImage();
  SetLangImage();
  SetSoundImage();
  SetMusicImage();
}

void SettingsDialogController::SetPicture(GameObject* holder, std::shared_ptr<Sprite> sprite) {
  // A picture that could not be loaded leaves the one the template set.
  if (!holder || !sprite) return;
  if (auto* sr = holder->GetComponentInChildren<SpriteRenderer>(true)) sr->sprite = std::move(sprite);
}

void SettingsDialogController::SetDialogImage() {
  if (GameMaster* gm = GameMaster::instance()) SetPicture(Dialog.Get(), gm->GetLocatedSprite("settings/dialog"));
}

void SettingsDialogController::SetLangImage() {
  GameMaster* gm = GameMaster::instance();
  Renderer* r = Renderer::Current();
  if (!gm || !r || !ButtonLanguage) return;
  // The code becomes part of a path, so only the known ones get there.
  const std::string& code = gm->LanguagePrefix;
  bool known = false;
  for (const char* c : kLanguageCycle) known = known || code == c;
  // An unknown code keeps the picture already shown. The next press of the button moves the
  // language to "en", which has a place in the list.
  if (!known) {
    Log::Warning("Settings dialog: no language picture for '" + code + "'");
    return;
  }
  // The path itself carries the language, such as "settings/fr", so this picture is loaded
  // straight from the renderer.
  SetPicture(ButtonLanguage->GetGameObject(), r->LoadSprite("settings/" + code));
}

void SettingsDialogController::SetSoundImage() {
  GameMaster* gm = GameMaster::instance();
  if (!gm || !ButtonSound) return;
  // The same above-zero test as in ButtonSound_Clicked, so the picture agrees with what the next
  // press will do.
  SetPicture(ButtonSound->GetGameObject(),
             gm->GetLocatedSprite(gm->FXVolume > 0 ? "settings/sound-on" : "settings/sound-off"));
}

void SettingsDialogController::SetMusicImage() {
  GameMaster* gm = GameMaster::instance();
  if (!gm || !ButtonMusic) return;
  SetPicture(ButtonMusic->GetGameObject(),
             gm->GetLocatedSprite(gm->MusicVolume > 0 ? "settings/music-on" : "settings/music-off"));
}
