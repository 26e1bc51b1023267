#pragma once
// Key-based UI texts of the current language, and the region's map that can redirect a
// resource path to another. One manager for the run, made on first use; its tables are
// replaced as a whole by each load. A missing key shows as "NA: " + key.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Json.h"
#include "engine/core/Component.h"
#include "engine/core/Resources.h"

namespace engine {
class Font;
class GameObject;
}  // namespace engine

struct LocalizationItem {
  std::string Key;
  std::string Value;
};

struct LocalizationSet {
  std::vector<LocalizationItem> Items;
};

class LocalizedText;

class LocalizationManager {
 public:
  static LocalizationManager& instance();
  // Forgets the manager and its tables (tests; a new one is made on next use).
  static void Reset();

  void LoadLocalization();
  void LoadLocatedTexts();
  void LoadRegionalization();
  std::string TranslateText(const std::string& identifier) const;
  void ResolveText(LocalizedText* textField) const;
  void ResolveTexts() const;                            // every LocalizedText, active or not
  void ResolveTexts(engine::GameObject* parent) const;  // the active ones on parent and below

  std::string GetLocatedFilePath(const std::string& filePath) const;
  template <class T>
  std::shared_ptr<T> GetLocatedResource(const std::string& filePath) const {
    if (auto r = engine::Resources::Load<T>(GetLocatedFilePath(filePath))) return r;
    return engine::Resources::Load<T>(filePath);
  }
  std::string ResolveResourcePath(const std::string& resource) const;
  std::string GetRegionalizedFilePath(const std::string& filePath) const;
  template <class T>
  std::shared_ptr<T> GetRegionalizedResource(const std::string& filePath) const {
    if (auto r = engine::Resources::Load<T>(GetRegionalizedFilePath(filePath))) return r;
    return engine::Resources::Load<T>(filePath);
  }

  static const std::unordered_map<std::string, std::string>& LocatedTexts() { return locatedTexts; }
  static const std::unordered_map<std::string, std::string>& RegionalizedResources() { return regionalizedResources; }

  // Reads the items of a text resource into table, first of a repeated key winning. One error
  // line naming the path when the text is not a set of items or repeats keys. False when the
  // text is not valid at all.
  static bool ParseInto(const std::string& text, const std::string& path,
                        std::unordered_map<std::string, std::string>& table);

 private:
  LocalizationManager() = default;
  static std::string LanguageCode();
  static inline std::unique_ptr<LocalizationManager> _instance;
  static inline std::unordered_map<std::string, std::string> locatedTexts;
  static inline std::unordered_map<std::string, std::string> regionalizedResources;
};

// Fills its UI text from the current language's table when it starts.
class LocalizedText : public engine::Behaviour {
 public:
  LocalizedText();
  ~LocalizedText() override;
  std::string Identifier;
  // The element's own font, restored for every language but Arabic; taken at start when unset.
  std::shared_ptr<engine::Font> OriginalFont;

  static const std::vector<LocalizedText*>& All();

 protected:
  void Start() override;
};
