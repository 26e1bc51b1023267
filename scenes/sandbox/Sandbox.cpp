/*
 * Builds a demo scene entirely in code and gives it two reactions to touch. BuildSandbox creates
 * the camera and event system, then the world sprites, a particle system and a canvas, and last a
 * controller that is handed what it changes. A button press goes through a weak handle to
 * NextColor, which recolours the panel, rewrites the label, moves and fires the particles and
 * bounces the button. The flower toy needs no controller: its own component counts the clicks and
 * shakes it.
 */
#include "scenes/sandbox/Sandbox.h"

#include <memory>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/core/Picture.h"
#include "engine/core/Transform.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace scenes {

namespace {

// A sprite from an SVG under assets/sandbox, rasterised at its on-screen size.
std::shared_ptr<Sprite> Svg(const std::string& name, int w, int h) {
  Renderer* r = Renderer::Current();
  return r ? r->LoadSprite("sandbox/" + name, w, h) : nullptr;
}

// A flat-coloured sprite, for shapes no picture is needed for.
std::shared_ptr<Sprite> Solid(int w, int h, Color color) {
  // Null comes back when there is no renderer or when the picture or the texture cannot be made,
  // and the caller passes that on as an empty sprite.
  Renderer* r = Renderer::Current();
  if (!r) return nullptr;
  auto picture = Picture::Create(w, h, color);
  auto texture = picture ? r->CreateTexture(*picture) : nullptr;
  return texture ? Sprite::FromTexture(texture) : nullptr;
}

GameObject* AddSprite(const std::string& name, std::shared_ptr<Sprite> sprite, Vec3 at, int order = 0) {
  GameObject* go = CreateGameObject(name);
  go->GetTransform()->SetPosition(at);
  auto* sr = go->AddComponent<SpriteRenderer>();
  sr->sprite = std::move(sprite);
  sr->SetSortingOrder(order);
  return go;
}

RectTransform* AddBox(GameObject* go, Vec2 anchor, Vec2 position, Vec2 size) {
  RectTransform* rt = RectTransform::Of(go);
  // Both anchors at one point fix the size in canvas units, and the position is then the offset of
  // the box's centre from that point: the title, 130 high and centred 90 below the top edge,
  // leaves 25 units above it.
  rt->SetAnchors(anchor, anchor);
  rt->SetPivot({0.5f, 0.5f});
  rt->SetSize(size);
  rt->SetAnchoredPosition(position);
  return rt;
}

Text* AddLabel(GameObject* go, const std::string& text, int size, Color color) {
  auto* t = go->AddComponent<Text>();
  t->text = text;
  t->fontSize = size;
  t->color = color;
  t->alignment = TextAnchor::MiddleCenter;
  t->raycastTarget = false;
  return t;
}

}  // namespace

const std::vector<Color>& SandboxPalette() {
  static const std::vector<Color> palette = {
      Color::FromBytes(255, 112, 67),   // coral
      Color::FromBytes(66, 165, 245),   // blue
      Color::FromBytes(102, 187, 106),  // green
      Color::FromBytes(255, 202, 40),   // yellow
      Color::FromBytes(171, 71, 188),   // purple
  };
  return palette;
}

void SandboxController::NextColor() {
  // Counting comes before indexing because the panel is built with colour 0: the first press gives
  // blue (1), and the fifth gives 5 % 5 = 0, coral again.
  ++presses_;
  const auto& palette = SandboxPalette();
  Color c = palette[size_t(presses_) % palette.size()];
  if (Image* p = panel.Get()) p->color = c;
  if (Text* t = label.Get()) t->text = "Pressed " + std::to_string(presses_) + (presses_ == 1 ? " time" : " times");
  if (ParticleSystem* ps = burst.Get()) {
    if (GameObject* b = button.Get()) ps->GetTransform()->SetPosition(b->GetTransform()->Position());
    ps->startColor = ParticleColor(c, Color::White());
    ps->Emit(60);
  }
  if (GameObject* b = button.Get()) {
    Transform* t = b->GetTransform();
    // An earlier bounce may still be running and has to stop first, or two tweens would write the
    // same scale. The start of 1.12 is absolute, so quick presses do not add up.
    Tween::StopTarget(t);
    t->SetLocalScale(1.12f);
    Tween::Scale(t, 1.0f, 0.25).SetEase(Ease::OutBack);
  }
}

void Wobble::OnPointerClick(const PointerEventData&) {
  ++clicks_;
  Transform* t = GetTransform();
  Tween::StopTarget(t);
  // A shake stopped halfway can leave the toy tilted, so the rotation returns to zero before the
  // new one, which turns it about z alone.
  t->SetLocalRotation(0);
  Tween::ShakeRotation(t, 0.6, {0, 0, 20});
}

void BuildSandbox() {
  GameObject* cam = CreateGameObject("Main Camera");
  cam->AddComponent<Camera>()->backgroundColor = Color::FromBytes(178, 223, 252);
  CreateGameObject("EventSystem")->AddComponent<EventSystem>();

  // The world: sky things, a meadow, a toy to poke.
  AddSprite("Sun", Svg("sun", 300, 300), {-820, 380, 0});
  AddSprite("Cloud", Svg("cloud", 420, 210), {-250, 430, 0});
  AddSprite("Cloud2", Svg("cloud", 300, 150), {700, 470, 0});
  // A 64 by 64 square stretched 50 times across and 5.625 times up gives 3200 by 360, so the
  // meadow covers heights from -700 to -340. Order -1 keeps it behind the flowers and the toy.
  AddSprite("Meadow", Solid(64, 64, Color::FromBytes(129, 199, 132)), {0, -520, 0}, -1)
      ->GetTransform()
      ->SetLocalScale(Vec3{3200.0f / 64, 360.0f / 64, 1});
  for (int i = 0; i < 3; ++i)
    AddSprite("Flower" + std::to_string(i + 1), Svg("flower", 120, 120), {-950.0f + 160 * i, -470, 0}, 1);
  GameObject* toy = AddSprite("Toy", Svg("flower", 240, 240), {-760, 60, 0}, 1);
  // The collider matches the picture's size and is what the pointer hits; without it Wobble would
  // get no clicks.
  toy->AddComponent<BoxCollider2D>()->size = {240, 240};
  toy->AddComponent<Wobble>();

  // Particles sit above the sprites, thrown from the button on every press.
  GameObject* burstGo = CreateGameObject("Burst");
  burstGo->GetTransform()->SetPosition({-560, -330, 0});
  auto* burst = burstGo->AddComponent<ParticleSystem>();
  burst->SetSortingLayerName("Effects");
  burst->playOnAwake = false;
  burst->loop = false;
  // Nothing is emitted on its own: NextColor asks for 60 particles at each press.
  burst->emission.rateOverTime = 0;
  burst->simulationSpace = ParticleSpace::World;
  burst->shape.type = ParticleShapeType::Circle;
  burst->shape.radius = 60;
  burst->startLifetime = {0.6f, 1.1f};
  burst->startSpeed = {450, 900};
  burst->startSize = {24, 48};
  burst->gravityModifier = 0.6f;
  burst->maxParticles = 400;
  burst->sizeOverLifetime.enabled = true;
  burst->colorOverLifetime.enabled = true;

  // The UI on a screen overlay, laid out on the 2208 x 1242 reference.
  GameObject* canvasGo = CreateGameObject("Canvas");
  canvasGo->AddComponent<Canvas>()->renderMode = RenderMode::ScreenSpaceOverlay;
  canvasGo->AddComponent<CanvasScaler>();
  Transform* canvas = canvasGo->GetTransform();

  GameObject* title = CreateGameObject("Title", canvas);
  AddBox(title, {0.5f, 1}, {0, -90}, {1600, 130});
  AddLabel(title, "Wimbly sandbox", 84, Color::FromBytes(38, 50, 56));

  GameObject* panelGo = CreateGameObject("Panel", canvas);
  AddBox(panelGo, {0.5f, 0.5f}, {420, -40}, {980, 720});
  auto* panel = panelGo->AddComponent<Image>();
  // This has to be colour 0, since NextColor counts on from it.
  panel->color = SandboxPalette()[0];
  panel->raycastTarget = false;

  GameObject* info = CreateGameObject("PanelLabel", panelGo->GetTransform());
  AddBox(info, {0.5f, 0.5f}, {0, 0}, {900, 160});
  Text* label = AddLabel(info, "Press the button", 72, Color::White());

  GameObject* buttonGo = CreateGameObject("ColorButton", canvas);
  AddBox(buttonGo, {0.5f, 0.5f}, {-560, -330}, {620, 240});
  buttonGo->AddComponent<Image>()->color = Color::FromBytes(255, 202, 96);
  auto* button = buttonGo->AddComponent<Button>();
  GameObject* buttonText = CreateGameObject("ColorButtonLabel", buttonGo->GetTransform());
  AddBox(buttonText, {0.5f, 0.5f}, {0, 0}, {600, 200});
  AddLabel(buttonText, "Colour!", 96, Color::FromBytes(38, 50, 56));

  auto* controller = CreateGameObject("Sandbox")->AddComponent<SandboxController>();
  controller->panel = panel;
  controller->label = label;
  controller->burst = burst;
  controller->button = buttonGo;
  // The listener is held by the button and may outlast the controller, so it captures a weak
  // handle and not the pointer.
  Ref<SandboxController> ref = controller;
  button->onClick.AddListener([ref] {
    if (SandboxController* c = ref.Get()) c->NextColor();
  });
}

void RegisterSandboxScenes(World& world) { world.RegisterScene("Sandbox", BuildSandbox); }

}  // namespace scenes
