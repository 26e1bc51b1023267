/*
 * Sends each picture request to the installed loader, or to the current renderer when none is
 * installed, and logs a warning when no sprite comes back.
 */
#include "game/colors/ColorsPictures.h"

#include "engine/base/Log.h"
#include "engine/render/Renderer.h"

namespace ColorsPictures {
namespace {
Loader& Current() {
  static Loader loader;
  return loader;
}
}  // namespace

void SetLoader(Loader loader) { Current() = std::move(loader); }

std::shared_ptr<engine::Sprite> Load(const std::string& path, int w, int h) {
  std::shared_ptr<engine::Sprite> sprite;
  // An installed loader has the last word: if it returns null, the renderer is not tried.
  if (Current())
    sprite = Current()(path, w, h);
  else if (engine::Renderer* r = engine::Renderer::Current())
    sprite = r->LoadSprite(path, w, h);
  if (!sprite) engine::Log::Warning("Colors game: no picture at " + path + " / falta la imagen");
  return sprite;
}

}  // namespace ColorsPictures
