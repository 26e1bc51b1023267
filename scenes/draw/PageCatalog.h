#pragma once
// The coloring pages of every category, read once from "pages/pages" (JSON) and kept for the
// run, so page configurations are the same objects on every visit (their menu icons are made
// while the gallery shows them).
#include <memory>
#include <string>
#include <vector>

#include "game/draw/DrawMenuCategory.h"

namespace scenes {

class PageCatalog {
 public:
  static const std::vector<std::shared_ptr<DrawMenuCategory>>& Categories();
  // Rasterises the outline icons of a category's pages that do not have one yet (in parallel),
  // at the size the gallery shows them.
  static void PrepareIcons(const DrawMenuCategory& category, int width, int height);
  static void Reset();  // tests
};

}  // namespace scenes
