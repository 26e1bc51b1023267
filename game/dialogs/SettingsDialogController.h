#pragma once
// The settings dialog: a picture panel with close, language, sound-effects and music buttons.
// Every change takes effect at once and is stored through the GameMaster. Lives on the root of
// the "prefab/Settings" template and is destroyed on close; points only at its own children.
#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/ui/Button.h"
#include "game/dialogs/DialogBase.h"

namespace engine {
struct Sprite;
}

class SettingsDialogController : public DialogBase {
 public:
  static constexpr const char* TemplatePath = "prefab/Settings";

  engine::Ref<engine::GameObject> Dialog;  // the panel, with a SpriteRenderer
  engine::Ref<engine::Button> ButtonClose;
  engine::Ref<engine::Button> ButtonLanguage;
  engine::Ref<engine::Button> ButtonSound;
  engine::Ref<engine::Button> ButtonMusic;
  // Raised after the language has changed and everything was reloaded.
  engine::Event<SettingsDialogController> OnLanguageChanged;

  // The dialog's template (empty, and one log line, when it is not registered).
  static engine::ObjectTemplate LoadComponent();
  // A new dialog at the parent's position, as its child; null when the template is missing.
  // The caller subscribes to OnLanguageChanged and then calls ShowDialog.
  static SettingsDialogController* Create(engine::Transform* parent);

  void ShowDialog();
  void ButtonClose_Clicked();
  void ButtonLanguage_Clicked();
  void ButtonSound_Clicked();
  void ButtonMusic_Clicked();

  // en -> es -> pt -> fr -> ar -> en; any other code moves to en.
  static std::string NextLanguage(const std::string& code);

 protected:
  void Start() override;
  std::vector<engine::Transform*> Parts() const override;

 private:
  void ConfigureImages();
  void SetDialogImage();
  void SetLangImage();
  void SetSoundImage();
  void SetMusicImage();
  static void SetPicture(engine::GameObject* holder, std::shared_ptr<engine::Sprite> sprite);
};
