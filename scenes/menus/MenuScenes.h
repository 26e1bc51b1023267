#pragma once
// The menu scenes: "Intro" (the maker's logo), "TottleMainMenu" (six big category pictures),
// "GameMode" (the games hub) and "TestScene" (a tap probe for developers); and the menus'
// templates "prefab/MoreGamesModal", "prefab/NewApp" and "prefab/DrawingGameAppDialog".
#include <string>
#include <vector>

namespace engine {
class World;
}

namespace scenes {

// One of the maker's apps as the cross-promotion shows it.
struct MakerApp {
  std::string Name;          // also names its button in the modal ("App_" + Name)
  std::string AndroidAppID;  // package id
  std::string IOSAppID;
  std::string Picture;  // its icon
  std::string EventToLogOnClick;
};

// Every app of the maker, this one included (the modal leaves it out).
const std::vector<MakerApp>& MakerApps();
// The apps offered to this app's users: every maker app but this one.
std::vector<MakerApp> OfferedApps();

// Registers the menu scenes and templates. Call after RegisterDrawScenes: the drawing menu
// gets its coloring-app button wired to the coloring-app dialog here.
void RegisterMenuScenes(engine::World& world);
void RegisterMenuTemplates();

void BuildIntroScene();
void BuildTottleMainMenuScene();
void BuildGameModeScene();
void BuildTestScene();

}  // namespace scenes
