#include "game/draw/DrawingMenuController.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "game/core/FirebaseManager.h"
#include "game/core/SoundManager.h"
#include "game/draw/DrawingGameManager.h"
#include "game/draw/ThumbnailDecoder.h"
#include "game/helpers/UIHelper.h"
#include "game/monetisation/AdsManager.h"
#include "paintkit/PreviewIcon.h"
#include "paintkit/SaveQueue.h"

using namespace engine;
using Assets::Helpers::UIHelper;

namespace {
std::string Lower(std::string s) {
  // The cast matters: tolower is undefined for a negative char, which a byte of an accented letter
  // can be.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
void Tick() {
  if (SoundManager* sm = SoundManager::instance()) sm->PlayTick();
}
}  // namespace

// Ignores case, so "animals" finds "Animals". The first match wins, and null sends BuildCarousel
// to its fallback.
std::shared_ptr<DrawMenuCategory> DrawingMenuController::GetCategory() const {
  std::string wanted = Lower(CategoryName);
  for (auto& c : Categories)
    if (c && Lower(c->Name) == wanted) return c;
  return nullptr;
}

void DrawingMenuController::Awake() {
  // The row is built when the scene is made, so the page buttons start (and show their
  // thumbnails) in the very first frame.
  BuildCarousel();
}

void DrawingMenuController::BuildCarousel() {
  auto category = ShownCategory();
  if (!category || bttn.empty()) return;
  PageConfigs = category->Pages;
  if (ButtonOffset) bttnDistance = ButtonOffset->Position().x;
  // Thumbnails decode on worker threads while the row is laid out.
  StartThumbnails();
  // The gallery opening is a chance for pages the disk refused before.
  paintkit::SaveQueue::RetryNow();
  LayOutRow();
}

std::shared_ptr<DrawMenuCategory> DrawingMenuController::ShownCategory() const {
  auto category = GetCategory();
  if (category && !category->Pages.empty()) return category;
  auto first = std::find_if(Categories.begin(), Categories.end(), [](auto& c) { return c && !c->Pages.empty(); });
  Log::Warning("Drawing menu: no pages for category '" + CategoryName + "'; showing " +
               (first != Categories.end() ? (*first)->Name : std::string("nothing")));
  return first != Categories.end() ? *first : nullptr;
}

// At the size the thumbnails take on this screen (never above the saved size).
void DrawingMenuController::StartThumbnails() {
  paintkit::PreviewIcon::SetSize(763, 650);
  const float shown = ThumbnailScale();
  const int w = std::max(1, int(std::lround(paintkit::PreviewIcon::Width() * shown)));
  const int h = std::max(1, int(std::lround(paintkit::PreviewIcon::Height() * shown)));
  std::vector<ThumbnailDecoder::Source> sources;
  for (auto& page : PageConfigs) {
    if (!page || page->objectName.empty()) continue;
    // A drawing the disk has not taken yet is shown from memory, newer than any file.
    auto kept = paintkit::SaveQueue::Unsaved(page->SavePath());
    std::string path = page->IconSavePath();
    std::error_code ec;
    if (!kept && !std::filesystem::exists(path, ec)) continue;
    thumbnails_[page->Id()] = sources.size();
    sources.push_back({std::move(path), std::move(kept)});
  }
  if (!sources.empty()) decoder_ = std::make_unique<ThumbnailDecoder>(std::move(sources), w, h);
}

// The scene's button shows the first page; copies of it the others, one button distance
// apart, then the coloring app's button when the remote settings show it.
void DrawingMenuController::LayOutRow() {
  GameObject* first = bttn[0].Get();
  if (!first) return;
  std::vector<Ref<GameObject>> row{first};
  // Each button carries its page's object name, so it can be found by it.
  auto name = [](GameObject* go, const paintkit::PageConfiguration& page) {
    if (!page.objectName.empty()) go->SetName(page.objectName);
  };
  if (auto* c = first->GetComponent<DrawMenuButtonController>()) c->Page = PageConfigs[0];
  name(first, *PageConfigs[0]);
  float x = first->GetTransform()->Position().x;
  for (size_t i = 1; i < PageConfigs.size(); ++i) {
    GameObject* copy = Instantiate(ButtonTemplate, panel ? panel->GetTransform() : nullptr);
    if (!copy) break;
    x += bttnDistance;
    copy->GetTransform()->SetPosition({x, 0, 0});
    if (auto* c = copy->GetComponent<DrawMenuButtonController>()) {
      c->Page = PageConfigs[i];
      c->Menu = this;
    }
    name(copy, *PageConfigs[i]);
    row.push_back(copy);
  }
  IFirebaseWrapper* remote = FirebaseManager::Instance();
  if (GameObject* promo = DrawingGameButton.Get()) {
    if (remote && remote->ShowColoringApp()) {
      promo->SetActive(true);
      promo->GetTransform()->SetPosition({x + bttnDistance, 0, 0});
      row.push_back(promo);
    } else {
      promo->SetActive(false);
    }
  }
  bttn = row;
  bttnLength = static_cast<int>(bttn.size());
  distReposition.assign(bttnLength, 0);
}

float DrawingMenuController::ThumbnailScale() {
  // Page buttons are drawn at world size, so a thumbnail pixel per screen pixel is the
  // camera's pixels per unit.
  Camera* camera = Camera::Main();
  if (!camera) return 1;
  int sw = 0, sh = 0;
  Camera::ScreenSize(sw, sh);
  float ppu = camera->PixelsPerUnit(sw, sh);
  // A ratio of 0.5 is used as it is, 1.4 is held to 1 so that thumbnails are not enlarged, and
  // zero or less falls back to 1.
  return ppu > 0 ? std::min(ppu, 1.0f) : 1.0f;
}

std::shared_ptr<Picture> DrawingMenuController::TakeThumbnail(const paintkit::PageConfiguration& page,
                                                              std::string* why) {
  auto it = thumbnails_.find(page.Id());
  // A page without a saved file ends here with why untouched, which the button takes as nothing to
  // warn about.
  if (it == thumbnails_.end() || !decoder_) return nullptr;
  const size_t index = it->second;
  // Erased before the picture is taken, so a thumbnail is handed out once; a second request for
  // the same page returns null.
  thumbnails_.erase(it);
  return decoder_->Take(index, why);
}

void DrawingMenuController::Start() {
  if (Transform* curtain = Courtain.Get()) {
    courtainStartY = curtain->Position().y;
    if (DrawingGameManager::StartWithLoadingImage) {
      curtain->SetPosition({0, courtainStartY / -7, 0});
      Tween::Move(curtain, {0, courtainStartY, 0}, 0.7).SetEase(Ease::InQuad);
    }
  }
  if (SoundManager* sm = SoundManager::instance()) sm->PlayMenuMusic();
  if (!FirebaseManager::AdsDisabled()) AdsManager::ShowBanner(false);
}

void DrawingMenuController::Update() {
  if (center) {
    const float cx = center->GetTransform()->Position().x;
    const float row = bttnDistance * bttnLength;
    for (int i = 0; i < bttnLength; ++i) {
      GameObject* b = bttn[i].Get();
      if (!b) continue;  // a button destroyed under the row leaves a gap, not a crash
      Transform* t = b->GetTransform();
      Vec3 p = t->Position();
      distReposition[i] = cx - p.x;
      if (distReposition[i] > 2500)
        t->SetPosition({p.x + row, p.y, 0});
      else if (distReposition[i] < -2500)
        t->SetPosition({p.x - row, p.y, 0});
    }
  }
  if (firstFrame) {
    firstFrame = false;
    if (!DrawingGameManager::PageConfigName.empty()) ScrollToItem(DrawingGameManager::PageConfigName);
  }
}

void DrawingMenuController::ScrollToItem(const std::string& name) {
  if (!panel) return;
  for (const Ref<GameObject>& b : bttn) {
    auto* c = b ? b->GetComponent<DrawMenuButtonController>() : nullptr;
    if (c && c->Page && c->Page->objectName == name) {
      panel->SetAnchoredPosition({-RectTransform::Of(b.Get())->AnchoredPosition().x, panel->AnchoredPosition().y});
      return;
    }
  }
}

void DrawingMenuController::Draw_Clicked(DrawMenuButtonController* button) {
  if (!button || leaving_) return;
  leaving_ = true;
  Tick();
  UIHelper::DisableButton(button);
  AdsManager::HideBanner();
  DrawingGameManager::StartWithLoadingImage = true;
  DrawingGameManager::PageConfig = button->Page;
  paintkit::PageConfiguration::SetSelected(button->Page);
  auto open = [] { SceneManager::LoadScene("Draw"); };
  if (Transform* curtain = Courtain.Get())
    Tween::Move(curtain, {0, courtainStartY / -7, 0}, 0.7).SetEase(Ease::OutQuad).OnComplete(open);
  else
    open();
}

void DrawingMenuController::Back_Clicked() {
  if (leaving_) return;
  leaving_ = true;
  UIHelper::DisableButton(BackButton.Get());
  Tick();
  SceneManager::LoadScene("TottleMainMenu");
  DrawingGameManager::StartWithLoadingImage = false;
}

void DrawingMenuController::OnDestroy() {
  thumbnails_.clear();
  decoder_.reset();  // waits for decodes still running
  AdsManager::HideBanner();
  // The outlines go with the gallery (the picture cache makes the next visit cheap).
  for (auto& category : Categories)
    if (category)
      for (auto& page : category->Pages)
        if (page) page->iconSprite.reset();
  // Comes after the decoder and the outlines are released, so that what they held can be unloaded
  // as well.
  Resources::UnloadUnused();
  if (Renderer* r = Renderer::Current()) r->UnloadUnused();
}

// ---- page button --------------------------------------------------------------------------

void DrawMenuButtonController::Start() {
  paintkit::PreviewIcon::SetSize(763, 650);
  if (auto* button = GetComponent<Button>()) {
    Ref<DrawMenuButtonController> self = this;
    button->onClick.AddListener([self] {
      if (self) self->OnButtonClick();
    });
  }
  Transform* background = GetTransform()->Find("background");
  SpriteRenderer* savedDraw = nullptr;
  SpriteRenderer* outline = nullptr;
  if (background) {
    if (Transform* t = background->Find("savedDraw")) savedDraw = t->GetGameObject()->GetComponent<SpriteRenderer>();
    if (Transform* t = background->Find("outline")) outline = t->GetGameObject()->GetComponent<SpriteRenderer>();
  }
  if (!Page) return;
  // A page the disk refused carries a mark, so a grown-up sees it is not saved yet.
  if (Transform* mark = background ? background->Find("unsavedMark") : nullptr)
    mark->GetGameObject()->SetActive(paintkit::SaveQueue::Failed(Page->SavePath()));
  if (savedDraw && Menu) {
    std::string why;
    std::shared_ptr<Picture> picture = Menu->TakeThumbnail(*Page, &why);
    Renderer* r = Renderer::Current();
    if (picture && r) {
      if (auto texture = r->CreateTexture(*picture)) {
        // The picture's CPU copy goes with this scope; only the texture stays. It covers the
        // saved size in world units whatever its pixel size.
        const float ppu = picture->Width() / static_cast<float>(paintkit::PreviewIcon::Width());
        savedDraw->sprite = Sprite::FromTexture(texture, {0.5f, 0.5f}, ppu);
      }
    } else if (!why.empty() && why != "missing") {
      engine::Log::Warning("No se puede crear la imagen del botón : " + Page->Id() + ": " + why +
                           " StacTrace: DrawMenuButtonController::Start");
    }
  }
  if (outline && Page->IsColoringPage() && Page->iconSprite) outline->sprite = Page->iconSprite;
}

void DrawMenuButtonController::OnButtonClick() {
  if (Menu) Menu->Draw_Clicked(this);
}
