#pragma once
// The more-games modal: a panel with one button per other app of the maker, popped into
// its slots one by one. A press goes through the parental gate before the store link opens.
// Created from "prefab/MoreGamesModal" at the scene's top level; destroys itself on close.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/helpers/UIHelper.h"
#include "game/menus/MoreGamesModalButton.h"

class ParentalControlDialogController;

class MoreGamesModal : public engine::Behaviour {
 public:
  static constexpr const char* kTemplatePath = "prefab/MoreGamesModal";

  engine::Ref<engine::Canvas> ModalCanvas;
  engine::Ref<engine::GameObject> ModalContainer;
  engine::Ref<engine::GameObject> Dialog;
  engine::Ref<engine::Button> ButtonClose;
  engine::Ref<engine::GameObject> ButtonHoldersIOS;           // kept with the layout; not read
  engine::Ref<engine::GameObject> ButtonHoldersAndroid;       // its active descendants are the slots
  std::vector<MoreGamesModalButtonTemplate> ButtonTemplates;  // in display order
  std::string urlToOpen;
  std::vector<engine::Ref<engine::Transform>> ButtonHolders;  // built at start

  static engine::ObjectTemplate LoadComponent();

  void ButtonClose_Clicked();
  void Button_OnRequestDownloadApp(MoreGamesModalButton* sender, const RequestDownloadAppEventArgs& e);
  // The app buttons made so far, in slot order.
  const std::vector<engine::Ref<MoreGamesModalButton>>& Buttons() const { return buttons_; }

 protected:
  void Start() override;
  void OnDestroy() override { cover_.Release(); }

 private:
  static engine::Task LoadButtons(engine::Ref<MoreGamesModal> self);
  void ParentalControl();
  void Dialog_OnParentalControlValidated();
  void Dialog_OnParentalControlClosed();
  void DownloadApp();
  void CloseDialog();
  std::vector<engine::Ref<MoreGamesModalButton>> buttons_;
  bool closing_ = false;
  Assets::Helpers::ModalCover cover_;  // the menu behind, inert while the modal is open
};
