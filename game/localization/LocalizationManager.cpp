/*
 * Loads two string tables, UI texts by language and resource paths by region, and writes the texts
 * into LocalizedText fields. The first call of instance() loads both; they then stay until a load
 * method replaces them or Reset drops them. Each LocalizedText joins a shared list when
 * constructed and has itself filled at Start, while ResolveTexts refills fields from whatever
 * table is loaded. Language, region and the Arabic font come from GameMaster; without one, the
 * unsuffixed base files and each field's own font are used.
 */
#include "game/localization/LocalizationManager.h"

#include <algorithm>
#include <cctype>

#include "engine/base/Log.h"
#include "engine/core/GameObject.h"
#include "engine/render/Font.h"
#include "engine/ui/Text.h"
#include "game/core/GameMaster.h"

namespace Log = engine::Log;

namespace {
std::vector<LocalizedText*>& Registry() {
  static std::vector<LocalizedText*> all;
  return all;
}
std::string Lower(std::string s) {
  // std::tolower is undefined for a negative char, hence the cast to unsigned char first.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

LocalizationManager& LocalizationManager::instance() {
  if (!_instance) {
    // Stored only once both tables are loaded, so the first load is not redirected.
    std::unique_ptr<LocalizationManager> m(new LocalizationManager());
    m->LoadLocatedTexts();
    m->LoadRegionalization();
    _instance = std::move(m);
  }
  return *_instance;
}

void LocalizationManager::Reset() {
  _instance.reset();
  // The tables are static and outlive the manager object, so they are cleared separately.
  locatedTexts.clear();
  regionalizedResources.clear();
}

std::string LocalizationManager::LanguageCode() {
  GameMaster* gm = GameMaster::instance();
  return gm ? gm->LanguagePrefix : std::string();
}

bool LocalizationManager::ParseInto(const std::string& text, const std::string& path,
                                    std::unordered_map<std::string, std::string>& table) {
  auto json = engine::ParseJson(text, path);
  if (!json) return false;  // ParseJson has said why
  if (!json->is_object()) {
    Log::Error("Localization file " + path + " is not a JSON object");
    return false;
  }
  auto items = json->find("Items");
  if (items == json->end()) return true;  // no items: an empty table
  if (!items->is_array()) {
    Log::Error("Localization file " + path + ": \"Items\" is not an array");
    // Counts as parsed with nothing in it, so LoadLocatedTexts does not turn to the base file.
    return true;
  }
  int skipped = 0;
  std::vector<std::string> repeated;
  for (const auto& item : *items) {
    auto key = item.is_object() ? item.find("Key") : item.end();
    auto value = item.is_object() ? item.find("Value") : item.end();
    // The object test comes first, so key and value are dereferenced only for an object that has
    // both.
    if (!item.is_object() || key == item.end() || value == item.end() || !key->is_string() || !value->is_string()) {
      ++skipped;
      continue;
    }
    // emplace leaves an existing entry alone: items A=1 then A=2 keep A=1 and list A as repeated.
    // Keys already in the table at the call count as repeats too.
    if (!table.emplace(key->get<std::string>(), value->get<std::string>()).second) repeated.push_back(*key);
  }
  if (skipped || !repeated.empty()) {
    std::string line = "Localization file " + path + ":";
    if (skipped) {
      // Appended piece by piece: g++ 12 warns falsely (-Wrestrict) on "..." + std::string&&.
      line += ' ';
      line += std::to_string(skipped);
      line += " item(s) without a text Key and Value skipped;";
    }
    if (!repeated.empty()) {
      line += " repeated keys kept at their first value:";
      for (auto& k : repeated) {
        line += ' ';
        line += k;
      }
    }
    Log::Error(line);
  }
  return true;
}

void LocalizationManager::LoadLocatedTexts() {
  locatedTexts = {};
  const std::string base = "localization/strings";
  std::string lang = LanguageCode();
  // For language "es" this gives localization/strings_es, which the region table may then map to
  // another path.
  std::string path = lang.empty() ? base : base + "_" + lang;
  if (_instance) path = ResolveResourcePath(path);
  std::optional<std::string> text = engine::Resources::LoadText(path);
  if (!text) {
    path = base;
    text = engine::Resources::LoadText(base);
  }
  if (!text) return;
  std::unordered_map<std::string, std::string> table;
  // The base is tried only when the failed file was not the base itself. A failed parse added
  // nothing, so the table is still empty for the second try.
  if (!ParseInto(*text, path, table) && path != base) {
    // A broken language file: the base texts are better than "NA: " everywhere.
    if (auto fallback = engine::Resources::LoadText(base)) ParseInto(*fallback, base, table);
  }
  locatedTexts = std::move(table);
}

// Region "MX" gives localization/resources_mx. Unlike the texts, a file that exists but fails to
// parse is not replaced by the base one: the table stays empty and no path is redirected.
void LocalizationManager::LoadRegionalization() {
  regionalizedResources = {};
  const std::string base = "localization/resources";
  std::string path = GetRegionalizedFilePath(base);
  std::optional<std::string> text = engine::Resources::LoadText(path);
  if (!text) {
    path = base;
    text = engine::Resources::LoadText(base);
  }
  if (!text) return;
  std::unordered_map<std::string, std::string> table;
  ParseInto(*text, path, table);
  regionalizedResources = std::move(table);
}

void LocalizationManager::LoadLocalization() {
  LoadLocatedTexts();
  LoadRegionalization();
}

std::string LocalizationManager::TranslateText(const std::string& identifier) const {
  auto it = locatedTexts.find(identifier);
  return it != locatedTexts.end() ? it->second : "NA: " + identifier;
}

void LocalizationManager::ResolveText(LocalizedText* field) const {
  if (!field) return;
  auto* text = field->GetComponent<engine::Text>();
  if (!text) return;
  text->text = TranslateText(field->Identifier);
  GameMaster* gm = GameMaster::instance();
  if (gm && gm->LanguagePrefix == "ar" && gm->ArabicFont)
    text->font = gm->ArabicFont;
  else
    text->font = field->OriginalFont;
}

void LocalizationManager::ResolveTexts() const {
  // Runs over the live registry, so nothing called in the loop may create or destroy a
  // LocalizedText.
  for (LocalizedText* t : LocalizedText::All()) ResolveText(t);
}

void LocalizationManager::ResolveTexts(engine::GameObject* parent) const {
  if (!parent) return;
  for (LocalizedText* t : parent->GetComponentsInChildren<LocalizedText>(false))
    if (t->IsActiveAndEnabled()) ResolveText(t);
}

// The region lookup uses the full suffixed path as its key: "a/b" in language "es" is looked up as
// "a/b_es", not as "a/b".
std::string LocalizationManager::GetLocatedFilePath(const std::string& filePath) const {
  std::string lang = LanguageCode();
  std::string path = lang.empty() ? filePath : filePath + "_" + lang;
  return _instance ? ResolveResourcePath(path) : path;
}

std::string LocalizationManager::ResolveResourcePath(const std::string& resource) const {
  auto it = regionalizedResources.find(resource);
  return it != regionalizedResources.end() ? it->second : resource;
}

std::string LocalizationManager::GetRegionalizedFilePath(const std::string& filePath) const {
  GameMaster* gm = GameMaster::instance();
  if (!gm || gm->RegionInfo.empty()) return filePath;
  return filePath + "_" + Lower(gm->RegionInfo);
}

LocalizedText::LocalizedText() { Registry().push_back(this); }
// Leaving the list on destruction keeps All() free of dangling pointers.
LocalizedText::~LocalizedText() { std::erase(Registry(), this); }
const std::vector<LocalizedText*>& LocalizedText::All() { return Registry(); }

void LocalizedText::Start() {
  // Taken before ResolveText, which may put the Arabic font on the element; taken later, that font
  // would be kept as the element's own.
  if (!OriginalFont) {
    auto* text = GetComponent<engine::Text>();
    OriginalFont = text && text->font ? text->font : engine::Font::Default();
  }
  LocalizationManager::instance().ResolveText(this);
}
