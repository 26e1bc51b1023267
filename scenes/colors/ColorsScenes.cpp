#include "scenes/colors/ColorsScenes.h"

#include <string>

#include "engine/core/Resources.h"
#include "engine/core/Template.h"
#include "engine/core/World.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/ParticleSystem.h"
#include "game/colors/ColorsGameManager.h"
#include "game/colors/ColorsPictures.h"
#include "game/intro/ButtonClickEffect.h"
#include "scenes/common/PersistentObjects.h"
#include "scenes/common/SceneKit.h"

using namespace engine;

namespace scenes {
namespace {

const char* const kSuffixes[] = {"rojo", "azul", "amarillo", "verde", "naranja", "morado", "rosa"};
const char* const kObjects[] = {"pelota",   "coche", "taza",  "calcetin", "manzana", "pato",
                                "sombrero", "bota",  "globo", "pez",      "osito",   "cubo"};
constexpr float kColumns[] = {-560, 0, 560};
constexpr float kShelfY = 130, kBagY = -300;
constexpr int kTargetOffsetY = 60;  // the object rests with its top half out of the bag
constexpr float kColliderSize = 250;

// Sprite orders: the interior behind what lies in a bag, the front over it, the object in
// the hand over both, the confetti over all.
constexpr int kInteriorOrder = -2, kFrontOrder = 1, kConfettiOrder = 5;

GameObject* BuildSparkle(Transform* parent) {
  GameObject* go = CreateGameObject("Sparkle", parent);
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  ps->loop = false;
  ps->duration = 0.05f;
  ps->emission.rateOverTime = 0;
  ps->emission.bursts = {{0, 24}};
  ps->startLifetime = {0.3f, 0.7f};
  ps->startSpeed = {160, 480};
  ps->startSize = {10, 26};
  ps->startColor = ParticleColor(Color::FromBytes(255, 236, 140), Color::White());
  ps->shape.type = ParticleShapeType::Circle;
  ps->shape.radius = 20;
  ps->simulationSpace = ParticleSpace::World;
  ps->colorOverLifetime.enabled = true;
  ps->SetSortingOrder(kConfettiOrder);
  return go;
}

ObjectTemplate ObjectKind(const std::string& kind) {
  return ObjectTemplate(kind, [kind](Transform* parent) {
    GameObject* go = CreateGameObject(kind, parent);
    go->AddComponent<SpriteRenderer>();
    go->AddComponent<BoxCollider2D>()->size = {kColliderSize, kColliderSize};
    auto* piece = go->AddComponent<ColorsGamePiece>();
    piece->NombreObjeto = kind;
    piece->TargetOffsetY = kTargetOffsetY;
    piece->sparkleTemplate = ObjectTemplate("Sparkle", BuildSparkle);
    return go;
  });
}

ParticleSystem* BuildConfetti(Transform* bag) {
  GameObject* go = CreateGameObject("ConfettiCannon", bag);
  go->GetTransform()->SetPosition(bag->Position() + Vec3{0, 40, 0});
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->playOnAwake = false;
  ps->loop = false;
  ps->duration = 0.1f;
  ps->emission.rateOverTime = 0;
  ps->emission.bursts = {{0, 110}};
  ps->maxParticles = 140;
  ps->startLifetime = {1.6f, 2.4f};
  ps->startSpeed = {900, 1500};
  ps->startSize = {22, 40};
  ps->startRotation = {0, 360};
  ps->rotationSpeed = {-360, 360};
  ps->gravityModifier = 0.9f;
  ps->shape.type = ParticleShapeType::Cone;
  ps->shape.spread = 60;
  ps->shape.radius = 60;
  ps->simulationSpace = ParticleSpace::World;
  ps->colorOverLifetime.enabled = true;
  ps->colorOverLifetime.from = Color::White();
  ps->SetSortingOrder(kConfettiOrder);
  return ps;
}

ColorsGameTarget* BuildBag(int i) {
  GameObject* go = CreateGameObject("Bag_" + std::to_string(i));
  Transform* t = go->GetTransform();
  t->SetPosition({kColumns[i], kBagY, 0});
  auto* bag = go->AddComponent<ColorsGameTarget>();
  bag->Fondo = AddSprite("Interior", t, nullptr, t->Position(), kInteriorOrder);
  // The front on the bag's own object: its picture is where scripts find "Bag_" + color.
  auto* front = go->AddComponent<SpriteRenderer>();
  front->SetSortingOrder(kFrontOrder);
  bag->Frente = front;
  bag->plopClip = Resources::Load<AudioClip>("colorsGame/sounds/confetti");  // the popper with the confetti
  ParticleSystem* confetti = BuildConfetti(t);
  // Each bag's confetti mixes its own color with white and gold; the color changes per round,
  // so a fixed festive pair is used.
  const Color pairs[][2] = {{Color::FromBytes(255, 210, 63), Color::FromBytes(230, 57, 70)},
                            {Color::FromBytes(47, 127, 224), Color::FromBytes(255, 143, 200)},
                            {Color::FromBytes(67, 182, 73), Color::FromBytes(142, 79, 209)}};
  confetti->startColor = ParticleColor(pairs[i][0], pairs[i][1]);
  bag->ConfettiCannon = confetti;
  t->SetLocalScale(0.0f);  // grows in with the first round's colors (children placed first)
  return bag;
}

// The floor and a shelf under each spawn point; the wall is the camera's colour. (Wallpaper
// stripes over the whole wall cost more than the confetti frame can pay on the software path.)
void BuildRoom() {
  GameObject* room = CreateGameObject("Background");
  Transform* t = room->GetTransform();
  AddSprite("Floor", t, Picture("colorsGame/piso", 2208, 393), {0, -631.5f, 0}, -9);
  auto shelf = Picture("colorsGame/estante", 408, 86);
  for (float x : kColumns) AddSprite("Shelf", t, shelf, {x, kShelfY - 39, 0}, -9);
}

}  // namespace

std::span<const char* const> ColorSuffixes() { return kSuffixes; }
std::span<const char* const> ObjectKinds() { return kObjects; }

void BuildColorsGameScene() {
  BuildPersistentObjects();
  BuildCameraAndEvents(Color::FromBytes(191, 230, 255));  // the wall
  ColorsPictures::SetLoader([](const std::string& path, int w, int h) { return Picture(path, w, h); });
  BuildRoom();

  Canvas* canvas = BuildCanvas("Canvas", "Default", 10);
  Transform* ui = canvas->GetTransform();
  GameObject* managerObject = CreateGameObject("ColorsGameManager");
  auto* manager = managerObject->AddComponent<ColorsGameManager>();
  Ref<ColorsGameManager> ref = manager;

  for (const char* s : kSuffixes) manager->SufijosColores.push_back(s);
  for (const char* k : kObjects) manager->PiecesTemplate.push_back(ObjectKind(k));
  manager->NoNoSound = Resources::Load<AudioClip>("sounds/nono");
  manager->BackgroundMusic = Resources::Load<AudioClip>("colorsGame/sounds/music");
  for (int i = 0; i < 3; ++i) {
    GameObject* spawn = CreateGameObject("SpawnPoint" + std::to_string(i));
    spawn->GetTransform()->SetPosition({kColumns[i], kShelfY, 0});
    manager->SpawnPoints.push_back(spawn);
    manager->Targets.push_back(BuildBag(i));
  }

  Button* back = AddPictureButton("BackButton", ui, "ui/back", {130, -120}, {170, 170},
                                  [ref] {
                                    if (ref) ref->ButtonBack_Clicked();
                                  },
                                  {0, 1});
  back->GetGameObject()->AddComponent<Assets::Scripts::Effects::ButtonClickEffect>();
  manager->BackButton = back;
  Button* next = AddPictureButton("NextButton", ui, "ui/next", {0, 330}, {300, 300}, [ref] {
    if (ref) ref->NextButton_Clicked();
  });
  next->GetGameObject()->AddComponent<Assets::Scripts::Effects::ButtonClickEffect>();
  manager->NextButton = next->GetGameObject();
  manager->Courtain = BuildCurtain();
}

void RegisterColorsScenes(World& world) { world.RegisterScene("ColorsGame", BuildColorsGameScene); }

}  // namespace scenes
