#pragma once
// Small builders the game's scenes share: the camera and event system every scene needs, a
// camera-space UI canvas whose units are world units, sprites from picture resources at
// their on-screen size, picture buttons, and the curtain.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace scenes {

// The main camera (with this background) and the event system.
void BuildCameraAndEvents(engine::Color background);

// A root canvas drawn at the camera among the sprites, scaled so one canvas unit is one
// world unit on the 2208 x 1242 reference screen.
engine::Canvas* BuildCanvas(const std::string& name, const std::string& sortingLayer = "Default", int order = 0);

// A picture resource as a sprite at w x h pixels (SVGs are rasterised at that size).
std::shared_ptr<engine::Sprite> Picture(const std::string& path, int w, int h);

engine::SpriteRenderer* AddSprite(const std::string& name, engine::Transform* parent,
                                  std::shared_ptr<engine::Sprite> sprite, engine::Vec3 at, int order = 0,
                                  const std::string& layer = "Default");

// A full-screen picture of the reference width, scaled (aspect kept) to cover the camera's view
// however much taller or wider than the reference the screen is. Art taller than the reference
// (artHeight above 1242: it bleeds above and below) shows more of itself on taller screens
// before it has to grow and lose its sides.
engine::SpriteRenderer* AddCoverBackground(engine::Transform* parent, const std::string& picture, engine::Vec3 at,
                                           int order, float artHeight = 1242);
// The height of backgrounds drawn with a bleed of 207 above and below the 16:9 picture (4:3).
inline constexpr float kBledArtHeight = 1656;

// A UI box under parent, centred on an anchor point.
engine::RectTransform* AddBox(const std::string& name, engine::Transform* parent, engine::Vec2 position,
                              engine::Vec2 size, engine::Vec2 anchor = {0.5f, 0.5f});

// A button showing a picture; its Image is the hit area and the look.
engine::Button* AddPictureButton(const std::string& name, engine::Transform* parent, const std::string& picture,
                                 engine::Vec2 position, engine::Vec2 size, std::function<void()> onClick = {},
                                 engine::Vec2 anchor = {0.5f, 0.5f});

// The curtain that covers the screen during scene changes: open at y0, closed at y0 / -7.
engine::Transform* BuildCurtain(float y0 = 1550);

}  // namespace scenes
