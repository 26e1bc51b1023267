#pragma once
// The consent form of regions that ask for one, addressed to the parent: the parental gate
// first, then a notice with agree and decline. Either answer is an answer (declined means
// no personalised ads, which the under-age tag already asks for); a closed gate or form is
// none, and the form comes back at the next main menu. Lives on the root of
// "prefab/ConsentForm"; points only at its children.
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Template.h"
#include "engine/ui/Button.h"
#include "game/helpers/UIHelper.h"

class ConsentFormDialog : public engine::Behaviour {
 public:
  static constexpr const char* TemplatePath = "prefab/ConsentForm";

  engine::Ref<engine::Button> AgreeButton;
  engine::Ref<engine::Button> DeclineButton;
  std::function<void(bool answered)> done;
  Assets::Helpers::ModalCover cover;  // the scene's canvases, hidden behind the form

  // The consent module's presenter: the gate, then the form; done(answered) exactly once.
  // While another dialog holds the scene, it waits for that one to close.
  static void Present(std::function<void(bool answered)> done);
  static ConsentFormDialog* Create();

  void AgreeButton_Clicked() { Answer(true); }
  void DeclineButton_Clicked() { Answer(false); }

 protected:
  void OnDestroy() override;

 private:
  void Answer(bool agreed);
};
