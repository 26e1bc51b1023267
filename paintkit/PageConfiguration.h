#pragma once
// One paintable page: its id (also its file name in "Saves" and "icons"), the name of the
// object that shows it, and for a coloring page the outline picture's resource path and the
// menu's icon sprite (a blank page has neither). Shared through shared_ptr; the kit keeps one
// selected page in a static slot for the painting scene to open.
#include <memory>
#include <string>
#include <string_view>

namespace engine {
struct Sprite;
}

namespace paintkit {

class PageConfiguration {
 public:
  PageConfiguration() = default;
  explicit PageConfiguration(std::string_view id, std::string objectName = {}, std::string iconResource = {});

  // The id is always safe as a file name: letters, digits, '-' and '_' only, at most
  // kMaxIdLength long, never empty. Anything else is replaced (one warning).
  const std::string& Id() const { return id_; }
  void SetId(std::string_view id);

  std::string objectName;
  // Outline picture resource ("pages/cat"; SVG or PNG), loaded at the canvas size.
  // Empty for a blank page.
  std::string iconResource;
  // The page's picture in menus; the kit only carries it.
  std::shared_ptr<engine::Sprite> iconSprite;

  bool IsColoringPage() const { return !iconResource.empty(); }
  // DataDir()/Saves/<id>.jpg: the drawing, outline included, at the canvas size.
  std::string SavePath() const;
  // DataDir()/icons/<id>.jpg: the thumbnail at PreviewIcon size.
  std::string IconSavePath() const;

  // The page the painting scene opens. Null when none was chosen.
  static std::shared_ptr<PageConfiguration> Selected();
  static void SetSelected(std::shared_ptr<PageConfiguration> page);

  // The rule Id() follows; `changed` tells whether anything had to be replaced.
  static std::string SanitizeId(std::string_view id, bool* changed = nullptr);
  static constexpr size_t kMaxIdLength = 100;

 private:
  std::string id_ = "page";
};

}  // namespace paintkit
