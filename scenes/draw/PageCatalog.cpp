#include "scenes/draw/PageCatalog.h"

#include <algorithm>

#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "engine/base/Platform.h"
#include "engine/base/Threads.h"
#include "engine/core/Picture.h"
#include "engine/core/Resources.h"
#include "engine/render/Renderer.h"

using namespace engine;

namespace scenes {
// Named, not anonymous: the record macro also makes writers this file never calls, and clang
// warns about unused functions with internal linkage.
namespace catalog_file {
struct PageRecord {
  std::string Id, ObjectName, Icon;
};
struct CategoryRecord {
  std::string Name, Icon;
  std::vector<PageRecord> Pages;
};
struct CatalogRecord {
  std::vector<CategoryRecord> Categories;
};
WIMBLY_JSON_RECORD(PageRecord, Id, ObjectName, Icon)
WIMBLY_JSON_RECORD(CategoryRecord, Name, Icon, Pages)
WIMBLY_JSON_RECORD(CatalogRecord, Categories)
}  // namespace catalog_file

namespace {
// Helpers beside the caller for a category's outlines where threads are few (the browser's).
constexpr size_t kIconHelpers = 3;

using catalog_file::CatalogRecord;
using catalog_file::CategoryRecord;
using catalog_file::PageRecord;

std::vector<std::shared_ptr<DrawMenuCategory>>& Store() {
  // Categories() hands out a reference to this list, so Reset() also empties it for holders of
  // that reference, and the next Categories() call loads again.
  static std::vector<std::shared_ptr<DrawMenuCategory>> categories;
  return categories;
}

}  // namespace

const std::vector<std::shared_ptr<DrawMenuCategory>>& PageCatalog::Categories() {
  auto& store = Store();
  if (!store.empty()) return store;
  CatalogRecord record;
  auto text = Resources::LoadText("pages/pages");
  // A failed load is only logged. If it leaves no categories, the fallback below supplies one, so
  // callers get a list with at least one entry.
  if (!text || !FromJson(*text, record, "pages/pages")) {
    Log::Error("No coloring pages: pages/pages is missing or broken");
  }
  for (const CategoryRecord& c : record.Categories) {
    auto category = std::make_shared<DrawMenuCategory>();
    category->Name = c.Name;
    for (const PageRecord& p : c.Pages)
      category->Pages.push_back(std::make_shared<paintkit::PageConfiguration>(p.Id, p.ObjectName, p.Icon));
    store.push_back(category);
  }
  if (store.empty()) {
    // Still something to draw on.
    auto free = std::make_shared<DrawMenuCategory>();
    free->Name = "FreeMode";
    free->Pages.push_back(std::make_shared<paintkit::PageConfiguration>("free_1", "FreePage1", ""));
    store.push_back(free);
  }
  return store;
}

void PageCatalog::PrepareIcons(const DrawMenuCategory& category, int width, int height) {
  Renderer* renderer = Renderer::Current();
  if (!renderer) return;
  // Rasterised at the size they take on this screen (never above their world size), and
  // shown at their world size through pixels per unit.
  float scale = std::min({1.0f, renderer->Width() / 2208.0f, renderer->Height() / 1242.0f});
  if (scale <= 0) scale = 1;
  width = std::max(1, static_cast<int>(width * scale + 0.5f));
  height = std::max(1, static_cast<int>(height * scale + 0.5f));
  std::vector<paintkit::PageConfiguration*> pages;
  for (auto& page : category.Pages) {
    if (!page->IsColoringPage() || page->iconSprite) continue;
    std::string file = Resources::FindFile(page->iconResource, {".svg", ".png"});
    if (file.empty()) {
      Log::Warning("Page outline missing: " + page->iconResource);
      continue;
    }
    pages.push_back(page.get());
  }
  // Rasterised on this thread and a few helpers; the textures are made here, after.
  std::vector<std::shared_ptr<Picture>> pictures(pages.size());
  const auto helpers = unsigned(std::min(Threads::AtOnce(kIconHelpers), pages.size()));
  Threads::ForEach("page icons", pages.size(), helpers,
                   [&](size_t i) { pictures[i] = Resources::ReadPicture(pages[i]->iconResource, width, height); });
  for (size_t i = 0; i < pages.size(); ++i) {
    auto texture = renderer->AdoptTexture(std::move(pictures[i]));
    if (texture) pages[i]->iconSprite = Sprite::FromTexture(texture, {0.5f, 0.5f}, scale);
  }
}

void PageCatalog::Reset() { Store().clear(); }

}  // namespace scenes
