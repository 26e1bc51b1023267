#pragma once
// The kit's paint color: r, g, b, a as floats in 0..1, a plain value the game hands to the
// current line. Converts to the engine's Color and to the 8-bit values the canvas paints with.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/base/Math.h"

namespace paintkit {

struct KitColor {
  float r = 0, g = 0, b = 0, a = 1;

  constexpr KitColor() = default;
  constexpr KitColor(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  constexpr explicit KitColor(engine::Color c) : r(c.r), g(c.g), b(c.b), a(c.a) {}

  static constexpr KitColor NewWhite() { return {1, 1, 1, 1}; }
  static constexpr KitColor NewBlack() { return {0, 0, 0, 1}; }
  static constexpr KitColor FromBytes(int r, int g, int b, int a = 255) {
    return {float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, float(a) / 255.0f};
  }

  constexpr engine::Color ToColor() const { return {r, g, b, a}; }
  constexpr bool operator==(const KitColor&) const = default;

  // 0..255, rounded; NaN counts as 0.
  static uint8_t ToByte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return uint8_t(std::lround(v * 255.0f));
  }
  uint8_t R8() const { return ToByte(r); }
  uint8_t G8() const { return ToByte(g); }
  uint8_t B8() const { return ToByte(b); }
  uint8_t A8() const { return ToByte(a); }
};

}  // namespace paintkit
