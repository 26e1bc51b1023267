/*
 * Maps progress t to an eased value that runs from 0 to 1, give or take float rounding; the Back
 * and Elastic curves also stray outside that range on the way. The functions keep no state and are
 * pure arithmetic. In curves start slowly, Out curves are the same shape turned end for end, 1 -
 * In(1 - t), and InOut curves join a half-size copy of each at t = 0.5. ByName turns a curve's
 * name into its function pointer.
 */
#include "engine/core/Ease.h"

#include <cmath>
#include <cstring>

#include "engine/base/Math.h"

namespace engine::Ease {

namespace {
constexpr float kBack = 1.70158f;
// InOutBack halves its curve's height, so it needs a stronger pull: with 2.595 it still dips to
// about -0.1, as InBack does with 1.70158.
constexpr float kBackInOut = kBack * 1.525f;
// The sine gets t * 10 times this, so one swing lasts 0.3 of t; the InOut pair, with t * 20,
// swings once per 0.225.
constexpr float kElastic = 2 * kPi / 3;
constexpr float kElasticInOut = 2 * kPi / 4.5f;
}  // namespace

float Linear(float t) { return t; }
float InQuad(float t) { return t * t; }
float OutQuad(float t) { return t * (2 - t); }
// The first half is (2t)^2 / 2, hence the factor 2; cubic, quart and quint get 4, 8 and 16 the
// same way. At t = 0.75 the second half gives 1 - 0.5^2 / 2 = 0.875.
float InOutQuad(float t) { return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2; }
float InCubic(float t) { return t * t * t; }
float OutCubic(float t) {
  float u = 1 - t;
  return 1 - u * u * u;
}
float InOutCubic(float t) { return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.0f) / 2; }
float InQuart(float t) { return t * t * t * t; }
float OutQuart(float t) {
  float u = 1 - t;
  return 1 - u * u * u * u;
}
float InOutQuart(float t) { return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.0f) / 2; }
float InQuint(float t) { return t * t * t * t * t; }
float OutQuint(float t) {
  float u = 1 - t;
  return 1 - u * u * u * u * u;
}
float InOutQuint(float t) { return t < 0.5f ? 16 * t * t * t * t * t : 1 - std::pow(-2 * t + 2, 5.0f) / 2; }
float InSine(float t) { return 1 - std::cos(t * kPi / 2); }
float OutSine(float t) { return std::sin(t * kPi / 2); }
float InOutSine(float t) { return -(std::cos(kPi * t) - 1) / 2; }
// Without the test, t = 0 would give 2^-10, about 0.001, and a visible start off zero.
float InExpo(float t) { return t <= 0 ? 0 : std::pow(2.0f, 10 * t - 10); }
float OutExpo(float t) { return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t); }
float InOutExpo(float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  return t < 0.5f ? std::pow(2.0f, 20 * t - 10) / 2 : (2 - std::pow(2.0f, -20 * t + 10)) / 2;
}
// Needs t within -1..1: beyond it the root's argument is negative and the result NaN.
float InCirc(float t) { return 1 - std::sqrt(1 - t * t); }
float OutCirc(float t) { return std::sqrt(1 - (t - 1) * (t - 1)); }
float InOutCirc(float t) {
  return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2.0f)) + 1) / 2;
}
float InBack(float t) { return (kBack + 1) * t * t * t - kBack * t * t; }
float OutBack(float t) {
  float u = t - 1;
  return 1 + (kBack + 1) * u * u * u + kBack * u * u;
}
float InOutBack(float t) {
  return t < 0.5f ? (std::pow(2 * t, 2.0f) * ((kBackInOut + 1) * 2 * t - kBackInOut)) / 2
                  : (std::pow(2 * t - 2, 2.0f) * ((kBackInOut + 1) * (t * 2 - 2) + kBackInOut) + 2) / 2;
}
float InElastic(float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * kElastic);
}
float OutElastic(float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  // The 0.75 shift puts the sine at -1 when t = 0, so the curve leaves from 0; the test above
  // makes the end exactly 1, not 1.0005.
  return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * kElastic) + 1;
}
float InOutElastic(float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  return t < 0.5f ? -(std::pow(2.0f, 20 * t - 10) * std::sin((20 * t - 11.125f) * kElasticInOut)) / 2
                  : (std::pow(2.0f, -20 * t + 10) * std::sin((20 * t - 11.125f) * kElasticInOut)) / 2 + 1;
}
float OutBounce(float t) {
  // n is d squared, so the first parabola reaches 1 at t = 1 / d. Each later arc is centred on its
  // shift and bottoms at 0.75, 0.9375 or 0.984375, meeting its neighbours at 1. For t = 0.5 the
  // second arc gives 0.0156 + 0.75 = 0.7656.
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}
float InBounce(float t) { return 1 - OutBounce(1 - t); }
float InOutBounce(float t) { return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2; }

EaseFn ByName(const char* name) {
  struct Entry {
    const char* name;
    EaseFn fn;
  };
  static const Entry table[] = {
      {"Linear", Linear},           {"InQuad", InQuad},
      {"OutQuad", OutQuad},         {"InOutQuad", InOutQuad},
      {"InCubic", InCubic},         {"OutCubic", OutCubic},
      {"InOutCubic", InOutCubic},   {"InQuart", InQuart},
      {"OutQuart", OutQuart},       {"InOutQuart", InOutQuart},
      {"InQuint", InQuint},         {"OutQuint", OutQuint},
      {"InOutQuint", InOutQuint},   {"InSine", InSine},
      {"OutSine", OutSine},         {"InOutSine", InOutSine},
      {"InExpo", InExpo},           {"OutExpo", OutExpo},
      {"InOutExpo", InOutExpo},     {"InCirc", InCirc},
      {"OutCirc", OutCirc},         {"InOutCirc", InOutCirc},
      {"InBack", InBack},           {"OutBack", OutBack},
      {"InOutBack", InOutBack},     {"InElastic", InElastic},
      {"OutElastic", OutElastic},   {"InOutElastic", InOutElastic},
      {"InBounce", InBounce},       {"OutBounce", OutBounce},
      {"InOutBounce", InOutBounce},
  };
  // The match is exact and case-sensitive, and name must not be null. A new curve is found only
  // once it has a row in the table.
  for (const Entry& e : table)
    if (std::strcmp(e.name, name) == 0) return e.fn;
  return nullptr;
}

}  // namespace engine::Ease
