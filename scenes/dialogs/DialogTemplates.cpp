/*
 * Builds six dialogs in code as trees of objects, and registers each builder under the path its
 * controller class declares. A builder makes a root, adds the controller to it, fills the
 * controller's fields with the parts it creates, and binds the buttons to the controller's click
 * methods. Pictures are mostly sprites, while presses land on UI Images, often clear ones, so a
 * part needs both a sorting order for its look and a place among its siblings for its hits. The
 * small helpers at the top make these pairs; the later ones add the full-screen canvas and cover
 * that the ad screens share.
 */
#include "scenes/dialogs/DialogTemplates.h"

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
#include "game/core/GameMaster.h"
#include "game/dialogs/ParentalControlDialogController.h"
#include "game/dialogs/RatingDialogController.h"
#include "game/dialogs/SettingsDialogController.h"
#include "game/monetisation/ConsentForm.h"
#include "game/monetisation/NoInternetAdDialog.h"
#include "game/monetisation/WhyShowAdsDialogController.h"
#include "scenes/common/SceneKit.h"

using namespace engine;

namespace scenes {
namespace {

// Dark slate that AddCanvasText gives to its texts: the parental question, its options and the ad
// countdown.
const Color kInk = Color::FromBytes(43, 45, 66);

// A picture drawn by a sprite at the box's centre, on a dialog's own layer.
SpriteRenderer* AddLook(RectTransform* box, std::shared_ptr<Sprite> sprite, const std::string& layer, int order) {
  // The child has the same name, "Look", under each box, so a search by name has to start from the
  // box.
  GameObject* go = CreateGameObject("Look", box->GetTransform());
  auto* sr = go->AddComponent<SpriteRenderer>();
  // May be null: the settings buttons and the ad's text lines pass no sprite, and the renderer is
  // still made so that a picture can be set on it later.
  sr->sprite = std::move(sprite);
  sr->SetSortingLayerName(layer);
  sr->SetSortingOrder(order);
  return sr;
}

// A clear hit area over the scene's canvas, which also keeps presses from reaching what is
// behind the dialog's panel.
Image* AddHitArea(RectTransform* box) {
  auto* image = box->GetGameObject()->AddComponent<Image>();
  image->color = Color::Clear();
  return image;
}

// A button whose look is a sprite above the dialog's panel.
Button* AddSpriteButton(const std::string& name, Transform* parent, Vec2 at, Vec2 size, std::shared_ptr<Sprite> look,
                        const std::string& layer, int order, std::function<void()> onClick) {
  RectTransform* box = AddBox(name, parent, at, size);
  // The look is a sprite renderer, not a UI graphic, so without this Image the button would have
  // nothing for a press to land on.
  AddHitArea(box);
  auto* button = box->GetGameObject()->AddComponent<Button>();
  button->onClick.AddListener(std::move(onClick));
  // The renderer is not returned: code that holds only the Button reaches the picture through its
  // "Look" child.
  AddLook(box, std::move(look), layer, order);
  return button;
}

// A text filling its box, drawn by a canvas of its own above the dialog: on the holder
// itself, or on a child "Canvas" of it.
Text* AddCanvasText(GameObject* holder, int fontSize, int order, bool canvasOnHolder) {
  GameObject* canvasObject = holder;
  // With false, the holder's own Image and Button stay on the canvas they were on and only the
  // text is lifted by the child canvas. With true, the holder itself becomes the canvas, which
  // suits a box that holds nothing but the text.
  if (!canvasOnHolder) {
    canvasObject = CreateGameObject("Canvas", holder->GetTransform());
    RectTransform* rt = RectTransform::Of(canvasObject);
    // Anchors at opposite corners with a zero size delta make the rectangle equal to its parent's,
    // so a 280 x 220 option gets a 280 x 220 text area, and it follows later size changes.
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({0, 0});
  }
  auto* canvas = canvasObject->AddComponent<Canvas>();
  // A nested canvas takes its sorting from the canvas around it unless this is set; the layer and
  // order below would have no effect without it.
  canvas->overrideSorting = true;
  // The layer is fixed, so this helper fits only dialogs that draw on "modal2", as both of its
  // users do.
  canvas->SetSortingLayerName("modal2");
  canvas->SetSortingOrder(order);
  GameObject* textObject = CreateGameObject("Text", canvasObject->GetTransform());
  RectTransform* trt = RectTransform::Of(textObject);
  trt->SetAnchors({0, 0}, {1, 1});
  trt->SetSizeDelta({0, 0});
  auto* text = textObject->AddComponent<Text>();
  text->font = Font::DefaultBold();
  text->fontSize = fontSize;
  text->alignment = TextAnchor::MiddleCenter;
  // The text stays on one line however wide it gets; the font size has to suit the box.
  text->wrapping = false;
  text->color = kInk;
  return text;
}

// ---- "prefab/Settings": the panel (1240 x 860) and four buttons on it ----------------------

GameObject* BuildSettings(Transform* parent) {
  GameObject* root = CreateGameObject("Settings", parent);
  RectTransform::Of(root)->SetSize({1240, 860});
  auto* dialog = root->AddComponent<SettingsDialogController>();
  // The listeners keep this Ref and test it at each press, so a press that comes after the
  // controller is gone does nothing.
  Ref<SettingsDialogController> self = dialog;
  Transform* at = root->GetTransform();

  // Made before the buttons, which are its siblings: later siblings lie on top for presses, so the
  // panel's hit area does not cover theirs.
  RectTransform* panel = AddBox("Dialog", at, {0, 0}, {1240, 860});
  AddHitArea(panel);
  auto* look = panel->GetGameObject()->AddComponent<SpriteRenderer>();
  // No sprite or order is set here. The buttons get orders 1 and 2 to be drawn over the panel.
  look->SetSortingLayerName("modal1");
  dialog->Dialog = panel->GetGameObject();

  // The language, sound and music pictures come from the settings at start.
  const char* layer = "modal1";
  // Three 320-wide buttons in steps of 360 leave gaps of 40 and span -520 to 520, inside the
  // panel's -620 to 620.
  dialog->ButtonLanguage = AddSpriteButton("ButtonLanguage", at, {-360, -60}, {320, 320}, nullptr, layer, 1, [self] {
    if (self) self->ButtonLanguage_Clicked();
  });
  dialog->ButtonSound = AddSpriteButton("ButtonSound", at, {0, -60}, {320, 320}, nullptr, layer, 1, [self] {
    if (self) self->ButtonSound_Clicked();
  });
  dialog->ButtonMusic = AddSpriteButton("ButtonMusic", at, {360, -60}, {320, 320}, nullptr, layer, 1, [self] {
    if (self) self->ButtonMusic_Clicked();
  });
  // Centred at 560 and 150 wide, it reaches 635 and so hangs 15 over the panel's right edge.
  dialog->ButtonClose = AddSpriteButton("ButtonClose", at, {560, 330}, {150, 150},
                                        Picture("ui/dialogs/close", 150, 150), layer, 2, [self] {
                                          if (self) self->ButtonClose_Clicked();
                                        });
  return root;
}

// ---- "prefab/ParentalControl": its own canvas on "modal2" ----------------------------------

GameObject* BuildParentalControl(Transform* parent) {
  GameObject* root = CreateGameObject("ParentalControl", parent);
  RectTransform* rt = RectTransform::Of(root);
  rt->SetAnchors({0, 0}, {1, 1});  // fills the canvas it is opened in
  rt->SetSizeDelta({0, 0});
  auto* canvas = root->AddComponent<Canvas>();
  canvas->renderMode = RenderMode::ScreenSpaceCamera;
  canvas->overrideSorting = true;  // sorts on its own when opened inside another canvas
  canvas->SetSortingLayerName("modal2");
  canvas->SetSortingOrder(1);
  root->AddComponent<CanvasScaler>();
  auto* gate = root->AddComponent<ParentalControlDialogController>();
  // The controller gets the same canvas that was set up above, so it can change the dialog's
  // sorting or camera without a search.
  gate->ModalCanvas = canvas;
  Ref<ParentalControlDialogController> self = gate;
  Transform* at = root->GetTransform();

  RectTransform* panel = AddBox("Dialog", at, {0, 0}, {1300, 900});
  AddHitArea(panel);
  auto* panelLook = panel->GetGameObject()->AddComponent<SpriteRenderer>();
  panelLook->sprite = Picture("ui/dialogs/gate_panel", 1300, 900);
  panelLook->SetSortingLayerName("modal2");
  // The stack on "modal2" is panel 0, then the canvas's own Images and the message at 1, then the
  // texts at 2.
  panelLook->SetSortingOrder(0);
  gate->Dialog = panel->GetGameObject();

  // A child of the root and not of the panel, so scaling the panel leaves it as it is. It has no
  // Image, so presses on it go to what lies behind. Its sprite is not set here.
  RectTransform* message = AddBox("Message", at, {0, 300}, {1100, 250});
  auto* messageLook = message->GetGameObject()->AddComponent<SpriteRenderer>();
  messageLook->SetSortingLayerName("modal2");
  messageLook->SetSortingOrder(1);
  gate->Message = messageLook;

  // The question grows with the panel.
  RectTransform* question = AddBox("QuestionText", panel->GetTransform(), {0, 70}, {900, 200});
  // The box holds nothing but this text, so the box itself can be the canvas.
  AddCanvasText(question->GetGameObject(), 150, 2, true);
  // The controller gets the box, not the Text; the Text component is on the child named "Text".
  gate->QuestionText = question->GetGameObject();

  // One sprite is shared by the three options.
  auto bubble = Picture("ui/dialogs/option_bubble", 280, 220);
  for (int i = 0; i < 3; ++i) {
    // The centres are -380, 0 and 380; bubbles 280 wide leave gaps of 100.
    RectTransform* box = AddBox("Option" + std::to_string(i), at, {-380.0f + 380.0f * i, -230}, {280, 220});
    auto* image = box->GetGameObject()->AddComponent<Image>();
    image->sprite = bubble;
    gate->Options[i] = box->GetGameObject()->AddComponent<Button>();  // bound with each question
    // On a child canvas, so that the label at order 2 is drawn over the bubble, which stays on the
    // dialog's canvas at order 1.
    AddCanvasText(box->GetGameObject(), 120, 2, false);
  }

  RectTransform* close = AddBox("ButtonClose", at, {590, 390}, {150, 150});
  // Here a visible Image is both the look and the hit area, so no separate sprite is needed.
  close->GetGameObject()->AddComponent<Image>()->sprite = Picture("ui/dialogs/close", 150, 150);
  auto* closeButton = close->GetGameObject()->AddComponent<Button>();
  closeButton->onClick.AddListener([self] {
    if (self) self->ButtonClose_Clicked();
  });
  gate->ButtonClose = closeButton;
  return root;
}

// ---- "prefab/RatingDialog": the question picture (1240 x 860) with yes and no --------------

GameObject* BuildRatingDialog(Transform* parent) {
  GameObject* root = CreateGameObject("RatingDialog", parent);
  RectTransform::Of(root)->SetSize({1240, 860});
  auto* prompt = root->AddComponent<RatingDialogController>();
  Ref<RatingDialogController> self = prompt;
  Transform* at = root->GetTransform();

  // The question picture is also the panel: its box covers the whole dialog, and its hit area
  // comes before the two buttons so that they still get their presses. The sprite is left for the
  // controller.
  RectTransform* message = AddBox("Message", at, {0, 0}, {1240, 860});
  AddHitArea(message);
  auto* look = message->GetGameObject()->AddComponent<SpriteRenderer>();
  look->SetSortingLayerName("modal1");
  prompt->Message = look;

  // Yes and no mirror each other at -220 and 220; being 220 wide, they leave a gap of 220 between
  // them.
  prompt->ButtonYes = AddSpriteButton("ButtonYes", at, {-220, -250}, {220, 220}, Picture("ui/dialogs/yes", 220, 220),
                                      "modal1", 1, [self] {
                                        if (self) self->ButtonYes_Clicked();
                                      });
  prompt->ButtonNo =
      AddSpriteButton("ButtonNo", at, {220, -250}, {220, 220}, Picture("ui/dialogs/no", 220, 220), "modal1", 1, [self] {
        if (self) self->ButtonNo_Clicked();
      });
  return root;
}

// ---- the ads' own screens: full-screen canvases of their own on "modal2" -----------------

// Above the curtain (modal2, 1000), which a frozen time scale can stop half-way.
constexpr int kAboveCurtain = 1100;

// A root camera canvas filling the screen, above the scene's dialogs.
Canvas* AddScreenCanvas(GameObject* root, int order) {
  RectTransform* rt = RectTransform::Of(root);
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetSizeDelta({0, 0});
  auto* canvas = root->AddComponent<Canvas>();
  // A canvas drawn by the camera sorts together with sprites by layer and order. The dialogs'
  // sprites rely on this to appear above their own cover.
  canvas->renderMode = RenderMode::ScreenSpaceCamera;
  canvas->overrideSorting = true;
  canvas->SetSortingLayerName("modal2");
  canvas->SetSortingOrder(order);
  root->AddComponent<CanvasScaler>();
  return canvas;
}

// A flat background over the whole screen that also takes every press meant for the scene.
void AddCover(Transform* parent, Color color) {
  // The zero position and size are placeholders, replaced by the stretch below. Call this before
  // adding the dialog's buttons: as a later sibling, the cover would take their presses.
  RectTransform* cover = AddBox("Cover", parent, {0, 0}, {0, 0});
  cover->SetAnchors({0, 0}, {1, 1});
  cover->SetSizeDelta({0, 0});
  cover->GetGameObject()->AddComponent<Image>()->color = color;
}

// Asks the game master for a sprite while the dialog is being built, so the picture is the one
// that applied at that moment. Without a game master the result is null and the dialog is built
// with an empty look.
std::shared_ptr<Sprite> Located(const char* path) {
  GameMaster* gm = GameMaster::instance();
  return gm ? gm->GetLocatedSprite(path) : nullptr;
}

// "prefab/NoInternetAd": three lines of words and the countdown in the top corner.
GameObject* BuildNoInternetAd(Transform* parent) {
  GameObject* root = CreateGameObject("NoInternetAd", parent);
  // The cover is drawn by this canvas at 1100, the words are at 1101 and the countdown and cross
  // at 1102.
  AddScreenCanvas(root, kAboveCurtain);
  auto* dialog = root->AddComponent<NoInternetAdDialog>();
  Ref<NoInternetAdDialog> self = dialog;
  Transform* at = root->GetTransform();
  AddCover(at, Color::FromBytes(255, 244, 214));
  // Centre and size of each line. The boxes span 200 to 460, -100 to 140 and -420 to -180 in
  // height, so they do not overlap.
  const std::pair<Vec2, Vec2> lines[] = {{{0, 330}, {1700, 260}}, {{0, 20}, {1800, 240}}, {{0, -300}, {1800, 240}}};
  // Addresses of the controller's fields, so that one loop can fill them; the objects are numbered
  // from 1 to match the field names.
  Ref<SpriteRenderer>* fields[] = {&dialog->Text1, &dialog->Text2, &dialog->Text3};
  for (int i = 0; i < 3; ++i) {
    RectTransform* box = AddBox("Text" + std::to_string(i + 1), at, lines[i].first, lines[i].second);
    *fields[i] = AddLook(box, nullptr, "modal2", kAboveCurtain + 1);
  }
  // Anchored to the top right corner: the centre is 150 in from both edges, which leaves a margin
  // of 55 beside a button 190 wide.
  RectTransform* close = AddBox("CloseButton", at, {-150, -150}, {190, 190}, {1, 1});
  AddHitArea(close);
  auto* button = close->GetGameObject()->AddComponent<Button>();
  button->onClick.AddListener([self] {
    if (self) self->Close_Clicked();
  });
  dialog->CloseButton = button;
  // The countdown and the cross below share one place and one order, and both are built active;
  // this builder does not choose between them.
  dialog->CloseText = AddCanvasText(close->GetGameObject(), 120, kAboveCurtain + 2, false);
  // Made by hand and not with AddLook, so that the object carries the name of its field.
  GameObject* mark = CreateGameObject("CloseImage", close->GetTransform());
  auto* markLook = mark->AddComponent<SpriteRenderer>();
  markLook->sprite = Picture("ui/dialogs/close", 190, 190);
  markLook->SetSortingLayerName("modal2");
  markLook->SetSortingOrder(kAboveCurtain + 2);
  dialog->CloseImage = markLook;
  return root;
}

// "prefab/WhyShowAds": the notice's words and a continue button below them.
GameObject* BuildWhyShowAds(Transform* parent) {
  GameObject* root = CreateGameObject("WhyShowAds", parent);
  Canvas* canvas = AddScreenCanvas(root, kAboveCurtain);
  auto* dialog = root->AddComponent<WhyShowAdsDialogController>();
  dialog->ModalCanvas = canvas;
  Ref<WhyShowAdsDialogController> self = dialog;
  Transform* at = root->GetTransform();
  // An alpha of 0.55 dims the scene and leaves it visible, while the Image still takes the presses
  // over the whole screen.
  AddCover(at, Color{0.17f, 0.18f, 0.26f, 0.55f});
  // The box reaches down to 90 - 430 = -340 and the button below reaches up to -330. They overlap
  // by 10, and the button's higher order keeps it in front.
  RectTransform* message = AddBox("Message", at, {0, 90}, {1500, 860});
  AddLook(message, Located("dialogs/WhyShowAds/message"), "modal2", kAboveCurtain + 1);
  dialog->ContinueButton = AddSpriteButton("ContinueButton", at, {0, -440}, {220, 220},
                                           Picture("ui/dialogs/yes", 220, 220), "modal2", kAboveCurtain + 2, [self] {
                                             if (self) self->ContinueButton_Clicked();
                                           });
  return root;
}

// "prefab/ConsentForm": the question to the parent, agree and decline.
GameObject* BuildConsentForm(Transform* parent) {
  GameObject* root = CreateGameObject("ConsentForm", parent);
  AddScreenCanvas(root, kAboveCurtain);
  auto* form = root->AddComponent<ConsentFormDialog>();
  Ref<ConsentFormDialog> self = form;
  Transform* at = root->GetTransform();
  AddCover(at, Color{0.17f, 0.18f, 0.26f, 0.55f});
  RectTransform* message = AddBox("Message", at, {0, 90}, {1500, 860});
  AddLook(message, Located("dialogs/Consent/message"), "modal2", kAboveCurtain + 1);
  // Both answers use the same size, height and order and differ only in side, picture and click
  // method.
  form->AgreeButton = AddSpriteButton("AgreeButton", at, {-220, -440}, {220, 220}, Picture("ui/dialogs/yes", 220, 220),
                                      "modal2", kAboveCurtain + 2, [self] {
                                        if (self) self->AgreeButton_Clicked();
                                      });
  form->DeclineButton = AddSpriteButton("DeclineButton", at, {220, -440}, {220, 220},
                                        Picture("ui/dialogs/no", 220, 220), "modal2", kAboveCurtain + 2, [self] {
                                          if (self) self->DeclineButton_Clicked();
                                        });
  return root;
}

}  // namespace

// Each path comes from the controller class, so the code that opens a dialog and this table cannot
// drift apart. The second name matches the one the builder gives its root.
void RegisterDialogTemplates() {
  RegisterTemplate(SettingsDialogController::TemplatePath, ObjectTemplate("Settings", BuildSettings));
  RegisterTemplate(ParentalControlDialogController::TemplatePath,
                   ObjectTemplate("ParentalControl", BuildParentalControl));
  RegisterTemplate(RatingDialogController::TemplatePath, ObjectTemplate("RatingDialog", BuildRatingDialog));
  RegisterTemplate(NoInternetAdDialog::TemplatePath, ObjectTemplate("NoInternetAd", BuildNoInternetAd));
  RegisterTemplate(WhyShowAdsDialogController::TemplatePath, ObjectTemplate("WhyShowAds", BuildWhyShowAds));
  RegisterTemplate(ConsentFormDialog::TemplatePath, ObjectTemplate("ConsentForm", BuildConsentForm));
}

}  // namespace scenes
