#pragma once
// Where the colors game gets its pictures: the scene installs a loader that rasterises them
// at their on-screen size; without one they load at their own size.
#include <functional>
#include <memory>
#include <string>

#include "engine/render/Render.h"

namespace ColorsPictures {

using Loader = std::function<std::shared_ptr<engine::Sprite>(const std::string& path, int w, int h)>;
void SetLoader(Loader loader);
// The picture at path, shown at w x h world units; null (and one warning line) when missing.
std::shared_ptr<engine::Sprite> Load(const std::string& path, int w, int h);

}  // namespace ColorsPictures
