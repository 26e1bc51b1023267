// The cross-promotion's templates and the maker's app list.
#include <string>

#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/render/Font.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/GameConfiguration.h"
#include "game/localization/LocalizationManager.h"
#include "game/menus/DrawingGameAppDialog.h"
#include "game/menus/MoreGamesModal.h"
#include "game/menus/MoreGamesModalButton.h"
#include "game/menus/NewAppDialogController.h"
#include "scenes/common/SceneKit.h"
#include "scenes/menus/MenuScenes.h"

using namespace engine;

namespace scenes {

// Built on the first call and kept for the run, so the returned reference stays good. This app's
// own entry takes its ids from GameConfiguration, which is what lets OfferedApps recognise it. The
// order here is also the order of the modal's templates and of the more-games button's pictures.
const std::vector<MakerApp>& MakerApps() {
  static const std::vector<MakerApp> apps = {
      {"Jigsy", "com.fernhook.jigsy", "1634567890", "menus/offers/jigsy", "MoreGames_Jigsy"},
      {"Dabbly", "com.fernhook.dabbly.coloring.book.kids.learn.painting", "1623456789", "menus/offers/dabbly",
       "MoreGames_Dabbly"},
      {"Wimbly", GameConfiguration::AndroidAppID(), GameConfiguration::IOSAppID(), "ui/crayon", "MoreGames_Wimbly"},
      {"Tunetot", "com.fernhook.tunetot.music.baby", "1645678901", "menus/offers/tunetot", "MoreGames_Tunetot"},
      {"Bubbly", "com.fernhook.bubbly.bath.kids", "1656789012", "menus/offers/bubbly", ""},
      {"Choochoo", "com.fernhook.choochoo.trains.toddler", "1667890123", "menus/offers/choochoo", "MoreGames_Choochoo"},
  };
  return apps;
}

std::vector<MakerApp> OfferedApps() {
  // The Android id serves as the key on either platform. This app's entry got its id from the same
  // call, so it fails the test and drops out. The result is a list of copies that the caller may
  // change freely.
  std::vector<MakerApp> out;
  for (const MakerApp& a : MakerApps())
    if (a.AndroidAppID != GameConfiguration::AndroidAppID()) out.push_back(a);
  return out;
}

namespace {

const Color kInk = Color::FromBytes(43, 45, 66);

Text* AddLabel(const std::string& name, Transform* parent, Vec2 at, Vec2 size, const std::string& key, int fontSize) {
  RectTransform* box = AddBox(name, parent, at, size);
  auto* text = box->GetGameObject()->AddComponent<Text>();
  text->font = Font::DefaultBold();
  text->fontSize = fontSize;
  text->alignment = TextAnchor::MiddleCenter;
  text->wrapping = false;
  text->color = kInk;
  text->raycastTarget = false;
  // The key supplies the words, so callers pass a localization identifier and not the text to
  // show.
  box->GetGameObject()->AddComponent<LocalizedText>()->Identifier = key;
  return text;
}

Image* AddPanel(RectTransform* box, const std::string& picture) {
  auto* image = box->GetGameObject()->AddComponent<Image>();
  // The picture is requested at the box's current size, cut to whole units, so the box needs a
  // real size before this call. A stretched box made with size zero, like the modal's container,
  // would not do.
  image->sprite = Picture(picture, static_cast<int>(box->Size().x), static_cast<int>(box->Size().y));
  return image;
}

// A dialog's own canvas, sorting above the menu's buttons and their effects.
void AddDialogCanvas(GameObject* root) {
  auto* canvas = root->AddComponent<Canvas>();
  canvas->overrideSorting = true;
  canvas->SetSortingLayerName("modal1");
  // Order 0 leaves room above the panel: the sprites inside these dialogs use order 5 on the same
  // layer.
  canvas->SetSortingOrder(0);
}

// A download button: a clear hit area whose look is a sprite child (set by the dialog).
Button* AddDownloadButton(Transform* parent, Vec2 at) {
  RectTransform* box = AddBox("DownloadButton", parent, at, {520, 220});
  box->GetGameObject()->AddComponent<Image>()->color = Color::Clear();
  auto* button = box->GetGameObject()->AddComponent<Button>();
  GameObject* look = CreateGameObject("Look", box->GetTransform());
  auto* sr = look->AddComponent<SpriteRenderer>();
  sr->SetSortingLayerName("modal1");
  // Sprites sort by layer and order, so being a child of the button is not enough; 5 lifts the
  // look over the dialog's canvas at 0.
  sr->SetSortingOrder(5);
  return button;
}

// ---- "prefab/MoreGamesModal" ---------------------------------------------------------------

ObjectTemplate AppButtonTemplate(const MakerApp& app) {
  // The app is captured by value because the template may be run long after this call, when the
  // reference might no longer be valid.
  return ObjectTemplate("App_" + app.Name, [app](Transform* parent) {
    RectTransform* box = AddBox("App_" + app.Name, parent, {0, 0}, {300, 300});
    GameObject* go = box->GetGameObject();
    AddPanel(box, app.Picture)->preserveAspect = true;
    auto* button = go->AddComponent<Button>();
    auto* offer = go->AddComponent<MoreGamesModalButton>();
    offer->AndroidAppID = app.AndroidAppID;
    offer->IOSAppID = app.IOSAppID;
    offer->EventToLogOnClick = app.EventToLogOnClick;
    Ref<MoreGamesModalButton> ref = offer;
    button->onClick.AddListener([ref] {
      if (ref) ref->DownloadClicked();
    });
    return go;
  });
}

void AddSlots(Transform* holder) {
  // Slots are numbered row by row: Slot0 is at (-500, 90), Slot2 at (500, 90), Slot3 at (-500,
  // -290) and Slot5 at (500, -290). Offering more than six apps means adding places here.
  int i = 0;
  for (float y : {90.0f, -290.0f})
    for (float x : {-500.0f, 0.0f, 500.0f}) AddBox("Slot" + std::to_string(i++), holder, {x, y}, {300, 300});
}

GameObject* BuildMoreGamesModal(Transform* parent) {
  GameObject* root = CreateGameObject("MoreGamesModal", parent);
  auto* canvas = root->AddComponent<Canvas>();
  // Unlike the two dialogs below, which are fixed-size boxes with a sorting canvas, the modal is a
  // camera-space canvas with its own scaler.
  canvas->renderMode = RenderMode::ScreenSpaceCamera;
  canvas->planeDistance = 100;
  canvas->overrideSorting = true;
  canvas->SetSortingLayerName("modal1");
  root->AddComponent<CanvasScaler>();
  auto* modal = root->AddComponent<MoreGamesModal>();
  modal->ModalCanvas = canvas;
  // The close button's listener keeps this weak handle, so a press after the modal is destroyed
  // does nothing.
  Ref<MoreGamesModal> self = modal;
  Transform* at = root->GetTransform();

  RectTransform* container = AddBox("ModalContainer", at, {0, 0}, {0, 0});
  // Anchors on opposite corners with a size delta of zero make the container exactly as large as
  // its parent, whatever the shape of the screen. That is why the box above can be created with no
  // size.
  container->SetAnchors({0, 0}, {1, 1});
  container->SetSizeDelta({0, 0});
  container->GetGameObject()->AddComponent<Image>()->color =
      Color{0.1f, 0.1f, 0.2f, 0.45f};  // keeps presses off the menu
  modal->ModalContainer = container->GetGameObject();

  RectTransform* dialog = AddBox("Dialog", container->GetTransform(), {0, -20}, {1700, 1000});
  AddPanel(dialog, "menus/modal_panel");
  modal->Dialog = dialog->GetGameObject();
  AddLabel("Title", dialog->GetTransform(), {0, 360}, {1300, 130}, "OtherApps", 84);

  // Both platforms get the same six slots under separate holders, and the modal is given both. The
  // Android holder starts active and the iOS one hidden.
  RectTransform* android = AddBox("ButtonHoldersAndroid", dialog->GetTransform(), {0, 0}, {1600, 800});
  AddSlots(android->GetTransform());
  modal->ButtonHoldersAndroid = android->GetGameObject();
  RectTransform* ios = AddBox("ButtonHoldersIOS", dialog->GetTransform(), {0, 0}, {1600, 800});
  AddSlots(ios->GetTransform());
  ios->GetGameObject()->SetActive(false);
  modal->ButtonHoldersIOS = ios->GetGameObject();

  modal->ButtonClose =
      AddPictureButton("ButtonClose", dialog->GetTransform(), "menus/close", {790, 440}, {150, 150}, [self] {
        if (self) self->ButtonClose_Clicked();
      });
  // Every maker app goes in, this one included, paired with its Android id so the modal can tell
  // them apart. These are recipes; a button exists only once its template is run.
  for (const MakerApp& app : MakerApps()) modal->ButtonTemplates.push_back({app.AndroidAppID, AppButtonTemplate(app)});
  return root;
}

// ---- "prefab/NewApp" -----------------------------------------------------------------------

GameObject* BuildNewAppDialog(Transform* parent) {
  RectTransform* rootBox = AddBox("NewAppDialog", parent, {0, 0}, {1240, 860});
  GameObject* root = rootBox->GetGameObject();
  AddDialogCanvas(root);
  auto* dialog = root->AddComponent<NewAppDialogController>();
  Ref<NewAppDialogController> self = dialog;
  Transform* at = root->GetTransform();

  // The title and icon hang from this panel and move with it, while the close and download buttons
  // are its siblings under the root. Anything done to the panel alone leaves those buttons as they
  // are.
  RectTransform* panel = AddBox("Dialog", at, {0, 0}, {1240, 860});
  AddPanel(panel, "menus/dialog_panel");
  dialog->Dialog = panel->GetGameObject();
  AddLabel("Title", panel->GetTransform(), {0, 300}, {1000, 130}, "New", 96);
  RectTransform* icon = AddBox("Icon", panel->GetTransform(), {0, 20}, {330, 330});
  AddPanel(icon, "menus/offers/jigsy")->preserveAspect = true;

  // The panel's corner is at (620, 430) and the button reaches (635, 445), so it overhangs the
  // corner by 15 each way.
  dialog->ButtonClose = AddPictureButton("ButtonClose", at, "menus/close", {560, 370}, {150, 150}, [self] {
    if (self) self->ButtonClose_Clicked();
  });
  Button* download = AddDownloadButton(at, {0, -280});
  download->onClick.AddListener([self] {
    if (self) self->DownloadButton_Clicked();
  });
  dialog->DownloadButton = download;
  return root;
}

// ---- "prefab/DrawingGameAppDialog" ---------------------------------------------------------

GameObject* BuildDrawingGameAppDialog(Transform* parent) {
  // Same frame and button places as the new-app dialog; the difference is a message sprite where
  // that one has a fixed icon.
  RectTransform* rootBox = AddBox("DrawingGameAppDialog", parent, {0, 0}, {1240, 860});
  GameObject* root = rootBox->GetGameObject();
  AddDialogCanvas(root);
  auto* dialog = root->AddComponent<DrawingGameAppDialog>();
  Ref<DrawingGameAppDialog> self = dialog;
  Transform* at = root->GetTransform();

  RectTransform* panel = AddBox("Dialog", at, {0, 0}, {1240, 860});
  AddPanel(panel, "menus/dialog_panel");
  dialog->Dialog = panel->GetGameObject();
  AddLabel("Title", panel->GetTransform(), {0, 300}, {1000, 130}, "New", 96);
  GameObject* message = CreateGameObject("Message", panel->GetTransform());
  message->GetTransform()->SetLocalPosition({0, 20, 0});
  // Added without a sprite: the dialog gets the renderer through its Message field. Order 5 keeps
  // it in front of the panel.
  auto* messageLook = message->AddComponent<SpriteRenderer>();
  messageLook->SetSortingLayerName("modal1");
  messageLook->SetSortingOrder(5);
  dialog->Message = messageLook;

  dialog->ButtonClose = AddPictureButton("ButtonClose", at, "menus/close", {560, 370}, {150, 150}, [self] {
    if (self) self->ButtonClose_Clicked();
  });
  Button* download = AddDownloadButton(at, {0, -280});
  download->onClick.AddListener([self] {
    if (self) self->DownloadButton_Clicked();
  });
  dialog->DownloadButton = download;
  return root;
}

}  // namespace

void RegisterMenuTemplates() {
  // Each path is the dialog class's own constant, so a renamed path needs changing in one place
  // only.
  RegisterTemplate(MoreGamesModal::kTemplatePath, ObjectTemplate("MoreGamesModal", BuildMoreGamesModal));
  RegisterTemplate(NewAppDialogController::kTemplatePath, ObjectTemplate("NewAppDialog", BuildNewAppDialog));
  RegisterTemplate(DrawingGameAppDialog::kTemplatePath,
                   ObjectTemplate("DrawingGameAppDialog", BuildDrawingGameAppDialog));
}

}  // namespace scenes
