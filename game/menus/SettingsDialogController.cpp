/*
 * Shows a settings panel whose buttons change the language, the effects volume and the music
 * volume. The values live in GameMaster: each click changes them there, and the picture setters
 * read them back, so the pictures follow the stored state. Start sets the pictures and scales
 * every part to zero, and ShowDialog grows the panel and then its buttons. Closing destroys the
 * dialog.
 */
#include "game/menus/SettingsDialogController.h"

#include <array>

#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Resources.h"
#include "engine/SpriteRenderer.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "engine/World.h"
#include "game/core/GameMaster.h"
#include "game/core/SoundManager.h"
#include "game/localization/LocalizationManager.h"

using namespace engine;

namespace {

// Serves both as the order of the language button and as the list of codes SetLangImage accepts. A
// code added here also needs a picture under "settings/" with that name.
constexpr std::array<const char*, 5> kLanguageCycle = {"en", "es", "pt", "fr", "ar"};

void Tick() {
  if (SoundManager* sm = SoundManager::instance()) sm->PlayTick();
}

Transform* TransformOf(GameObject* go) { return go ? go->GetTransform() : nullptr; }
template <class T>
Transform* TransformOf(const Ref<T>& ref) {
  return ref ? ref->GetTransform() : nullptr;
}

void SetScale(Transform* t, float s) {
  if (t) t->SetLocalScale(s);
}

// Grows to full size; a missing part is simply left out.
void Grow(Transform* t, double delay = 0, std::function<void()> done = {}) {
  if (!t) {
    // Called at once, so a missing panel does not hold back the buttons that wait for its
    // completion.
    if (done) done();
    return;
  }
  Tween tween = Tween::Scale(t, 1, 0.5).SetEase(Ease::OutBounce).SetDelay(delay);
  if (done) tween.OnComplete(std::move(done));
}

void UnloadUnusedResources() {
  Resources::UnloadUnused();
  if (Renderer* r = Renderer::Current()) r->UnloadUnused();
}

}  // namespace

ObjectTemplate SettingsDialogController::LoadComponent() { return LoadTemplate(TemplatePath); }

// Gives null when the template cannot be loaded or has no dialog component; a copy without the
// component is destroyed again. The dialog comes back unshown: the caller calls ShowDialog.
SettingsDialogController* SettingsDialogController::Create(Transform* parent) {
  ObjectTemplate t = LoadComponent();
  if (!t) {
    Log::Warning(std::string("Settings dialog: no template at ") + TemplatePath);
    return nullptr;
  }
  Vec3 at = parent ? parent->Position() : Vec3{};
  GameObject* go = Instantiate(t, at, 0, parent);
  auto* dialog = go ? go->GetComponent<SettingsDialogController>() : nullptr;
  if (go && !dialog) {
    Log::Warning("Settings dialog: the template has no SettingsDialogController");
    Destroy(go);
  }
  return dialog;
}

// The remainder leads from the last entry to the first: "ar" is at 4, and (4 + 1) % 5 = 0 gives
// "en". An unknown code also gives "en", so a click always lands on a listed language.
std::string SettingsDialogController::NextLanguage(const std::string& code) {
  for (size_t i = 0; i < kLanguageCycle.size(); ++i)
    if (code == kLanguageCycle[i]) return kLanguageCycle[(i + 1) % kLanguageCycle.size()];
  return "en";
}

void SettingsDialogController::Start() {
  ConfigureImages();
  DismissDialog();
}

// The delays count from the end of the panel's growth at 0.5 s: close starts at 0.5, language at
// 0.65, sound at 0.80 and music at 0.95, which ends at 1.45 s.
void SettingsDialogController::ShowDialog() {
  Ref<SettingsDialogController> self = this;
  Grow(TransformOf(Dialog.Get()), 0, [self] {
    if (!self) return;
    Grow(TransformOf(self->ButtonClose), 0);
    Grow(TransformOf(self->ButtonLanguage), 0.15);
    Grow(TransformOf(self->ButtonSound), 0.30);
    Grow(TransformOf(self->ButtonMusic), 0.45);
  });
}

void SettingsDialogController::DismissDialog() {
  SetScale(TransformOf(Dialog.Get()), 0);
  SetScale(TransformOf(ButtonClose), 0);
  SetScale(TransformOf(ButtonLanguage), 0);
  SetScale(TransformOf(ButtonSound), 0);
  SetScale(TransformOf(ButtonMusic), 0);
}

void SettingsDialogController::ButtonClose_Clicked() {
  Tick();
  // Comes before the scales are set to zero; a growth still running could otherwise enlarge a part
  // again, or its completion could start the buttons.
  Tween::StopAll();
  DismissDialog();
  Destroy(GetGameObject());
  UnloadUnusedResources();
}

void SettingsDialogController::ButtonLanguage_Clicked() {
  Tick();
  GameMaster* gm = GameMaster::instance();
  if (!gm) {
    Log::Warning("Settings dialog: no GameMaster, the language stays as it is");
    return;
  }
  // Stored first, because ConfigureImages reads the code back from GameMaster. Listeners are told
  // last, when the reloads have been called and this dialog has its new pictures.
  gm->LanguagePrefix = NextLanguage(gm->LanguagePrefix);
  gm->SaveSettings();
  if (SoundManager* sm = SoundManager::instance()) sm->LoadMotivationalSounds();
  LocalizationManager::instance().LoadLocalization();
  ConfigureImages();
  OnLanguageChanged.Raise(this);
}

void SettingsDialogController::ButtonSound_Clicked() {
  Tick();
  // A switch between silent and full: a volume of 0.4 goes to 0, and the next click gives 1, not
  // 0.4 again.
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
  if (!known) {
    Log::Warning("Settings dialog: no language picture for '" + code + "'");
    return;
  }
  // The path is made from the code itself, as in "settings/fr", and not looked up through
  // GetLocatedSprite like the other pictures.
  SetPicture(ButtonLanguage->GetGameObject(), r->LoadSprite("settings/" + code));
}

void SettingsDialogController::SetSoundImage() {
  GameMaster* gm = GameMaster::instance();
  if (!gm || !ButtonSound) return;
  // Uses the same above-zero test as the click, so the picture shows "on" exactly when the next
  // click would silence the effects.
  SetPicture(ButtonSound->GetGameObject(), gm->GetLocatedSprite(gm->FXVolume > 0 ? "settings/sound-on" : "settings/sound-off"));
}

void SettingsDialogController::SetMusicImage() {
  GameMaster* gm = GameMaster::instance();
  if (!gm || !ButtonMusic) return;
  SetPicture(ButtonMusic->GetGameObject(), gm->GetLocatedSprite(gm->MusicVolume > 0 ? "settings/music-on" : "settings/music-off"));
}
