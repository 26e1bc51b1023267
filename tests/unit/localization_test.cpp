/*
 * Checks how texts, resource paths and fonts follow the language and region held by a GameMaster.
 * The fixture cases write small JSON tables into a temporary assets folder, set a prefix and ask
 * the LocalizationManager singleton for results. After a change of prefix or region they call the
 * matching load before they read again, and ResolveTexts carries new strings and fonts into the
 * scene. The last case does without the fixture and compares the key sets of the real language
 * tables.
 */
#include <gtest/gtest.h>

#include "engine/base/Platform.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/Font.h"
#include "engine/ui/Text.h"
#include "game/core/GameMaster.h"
#include "game/localization/LocalizationManager.h"
#include "support/TempFiles.h"
#include "support/WorldFixture.h"

using namespace engine;
using testsupport::LogWatch;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// One pair a, b gives {"Items":[{"Key":"a","Value":"b"}]}. Keys and values go in unescaped, so a
// quote or backslash in them would break the JSON.
std::string Items(std::initializer_list<std::pair<const char*, const char*>> items) {
  std::string s = R"({"Items":[)";
  bool first = true;
  for (auto& [k, v] : items) {
    if (!first) s += ",";
    first = false;
    s += std::string(R"({"Key":")") + k + R"(","Value":")" + v + R"("})";
  }
  return s + "]}";
}

class LocalizationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::SetDataDir(dir.Path());
    Platform::SetAssetsDir(dir / "assets");
    Platform::SetRegionOverride("ES");
    Resources::Clear();
    SettingsStore::Open(dir / "settings.db");
    WriteFile(dir / "assets/localization/strings.json", Items({{"hello", "Hello"}, {"bye", "Bye"}}));
    WriteFile(dir / "assets/localization/strings_pt.json", Items({{"hello", "Olá"}}));
    WriteFile(dir / "assets/localization/resources.json", Items({{"pictures/flag", "pictures/flag_world"}}));
    WriteFile(dir / "assets/localization/resources_es.json", Items({{"pictures/flag", "pictures/flag_es"}}));
    // The reset comes last, once the files and overrides are in place, so what the manager loads
    // next comes from this folder.
    LocalizationManager::Reset();
  }
  void TearDown() override {
    LocalizationManager::Reset();
    SettingsStore::Close();
    Platform::SetRegionOverride("");
    Platform::SetAssetsDir("");
    Resources::Clear();
  }
  // The tests load no table before their first lookup, so the manager has to pick up this prefix
  // on first use; call this before asking for it.
  GameMaster* MakeGameMaster(const std::string& lang) {
    auto* gm = CreateGameObject("GameMaster")->AddComponent<GameMaster>();
    gm->LanguagePrefix = lang;
    return gm;
  }
  // Members are destroyed in reverse order after TearDown, so the world and its objects go while
  // the folder still exists.
  TempDir dir;
  World world;
};

}  // namespace

TEST_F(LocalizationTest, LanguageFileFallbackRegionAndMissingKeys) {
  GameMaster* gm = MakeGameMaster("pt");
  auto& lm = LocalizationManager::instance();
  EXPECT_EQ(lm.TranslateText("hello"), "Olá");
  EXPECT_EQ(lm.TranslateText("bye"), "NA: bye");  // the language file wins as a whole
  EXPECT_EQ(lm.ResolveResourcePath("pictures/flag"), "pictures/flag_es");
  EXPECT_EQ(lm.GetRegionalizedFilePath("localization/resources"), "localization/resources_es");

  gm->LanguagePrefix = "fr";  // no strings_fr: the base file
  lm.LoadLocalization();
  EXPECT_EQ(lm.TranslateText("bye"), "Bye");
  // The fixture writes no such picture: the suffix comes from the prefix, whether or not the file
  // exists.
  EXPECT_EQ(lm.GetLocatedFilePath("pictures/title"), "pictures/title_fr");

  gm->RegionInfo = "";
  lm.LoadRegionalization();
  EXPECT_EQ(lm.ResolveResourcePath("pictures/flag"), "pictures/flag_world");
}

TEST_F(LocalizationTest, BrokenFilesKeepWhatIsValid) {
  LogWatch log;
  // A repeated key and a number as key in one file: the first valid entry must survive, and one
  // log line is expected for the whole file.
  WriteFile(dir / "assets/localization/strings_pt.json",
            R"({"Items":[{"Key":"hello","Value":"Olá"},{"Key":"hello","Value":"Oi"},{"Key":3,"Value":"x"}]})");
  WriteFile(dir / "assets/localization/strings_fr.json", R"({"Items":[{"Key":"hello",)");
  GameMaster* gm = MakeGameMaster("pt");
  auto& lm = LocalizationManager::instance();
  EXPECT_EQ(lm.TranslateText("hello"), "Olá");  // first wins
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("localization/strings_pt"), std::string::npos);

  gm->LanguagePrefix = "fr";  // not JSON at all: one line, then the base texts
  lm.LoadLocatedTexts();
  EXPECT_EQ(lm.TranslateText("bye"), "Bye");
  EXPECT_EQ(log.lines.size(), 2u);
  EXPECT_NE(log.lines[1].find("localization/strings_fr"), std::string::npos);
}

TEST_F(LocalizationTest, LocalizedTextsTakeTheArabicFontAndGiveItBack) {
  GameMaster* gm = MakeGameMaster("ar");
  gm->ArabicFont = Font::Arabic();
  auto own = Font::DefaultBold();
  GameObject* label = CreateGameObject("Label");
  auto* text = label->AddComponent<Text>();
  // This label gets no OriginalFont, so the component has to remember the font it finds before it
  // puts the Arabic one in.
  text->font = own;
  auto* lt = label->AddComponent<LocalizedText>();
  lt->Identifier = "hello";
  GameObject* other = CreateGameObject("Other");
  auto* text2 = other->AddComponent<Text>();
  auto* lt2 = other->AddComponent<LocalizedText>();
  lt2->Identifier = "missing";
  lt2->OriginalFont = Font::Default();  // set in the scene: kept even though the element's font changes
  text2->font = own;
  world.Step(0.1);
  EXPECT_EQ(text->text, "Hello");  // no strings_ar: the base texts
  EXPECT_EQ(text->font, gm->ArabicFont);
  EXPECT_EQ(text2->text, "NA: missing");
  EXPECT_EQ(text2->font, gm->ArabicFont);

  // Keep this order: prefix, then tables, then ResolveTexts, which works from the tables loaded
  // last.
  gm->LanguagePrefix = "en";
  LocalizationManager::instance().LoadLocalization();
  LocalizationManager::instance().ResolveTexts();
  EXPECT_EQ(text->font, own);
  EXPECT_EQ(text2->font, Font::Default());
  EXPECT_EQ(lt->OriginalFont, own);

  // Only the active texts under a parent.
  other->SetActive(false);
  gm->LanguagePrefix = "pt";
  LocalizationManager::instance().LoadLocalization();
  LocalizationManager::instance().ResolveTexts(label);
  LocalizationManager::instance().ResolveTexts(other);
  EXPECT_EQ(text->text, "Olá");
  EXPECT_EQ(text2->text, "NA: missing");
}

TEST(LocalizationAssets, EveryKeyInEveryLanguage) {
  Platform::SetAssetsDir(WIMBLY_ASSETS_DIR);
  auto load = [](const std::string& path) {
    std::unordered_map<std::string, std::string> table;
    auto text = Resources::LoadText(path);
    // ASSERT cannot be used in a lambda that returns a value, and EXPECT carries on after a
    // failure, so the text is tested again before it is dereferenced.
    EXPECT_TRUE(text) << path;
    if (text) {
      EXPECT_TRUE(LocalizationManager::ParseInto(*text, path, table)) << path;
    }
    return table;
  };
  auto base = load("localization/strings");
  EXPECT_FALSE(base.empty());
  for (const char* variant : {"en", "es", "fr", "pt", "ar", "pt_pt"}) {
    auto table = load(std::string("localization/strings_") + variant);
    // Equal sizes together with every base key being present mean equal key sets, so an extra key
    // fails too.
    EXPECT_EQ(table.size(), base.size()) << variant;
    for (auto& [key, value] : base) {
      EXPECT_TRUE(table.count(key)) << variant << " lacks " << key;
      // operator[] would insert a missing key with an empty value, hence the count first.
      if (table.count(key)) {
        EXPECT_FALSE(table[key].empty()) << variant << " " << key;
      }
    }
  }
  auto map = load("localization/resources_pt");
  for (auto& [from, to] : map) EXPECT_TRUE(Resources::LoadText(to)) << to;
  Platform::SetAssetsDir("");
}
