#pragma once
// In-place shuffles from one shared generator, seeded once from the system's entropy.
// The array form walks up and the list form walks down, so the same draws give different
// orders. std::vector is the list form; std::array, C arrays and spans are the array form.
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <utility>
#include <vector>

namespace Assets::Helpers {

class RandomHelper {
 public:
  static std::mt19937& Rng() {
    static std::mt19937 rng{std::random_device{}()};
    return rng;
  }
  // A run started with a fixed seed (--seed N) repeats every draw: the shared generator is
  // reseeded, and generators made later (a celebration's) take their seeds in turn from it.
  static void SetSeed(uint32_t seed) {
    Rng().seed(seed);
    fixedSeed_ = true;
  }
  static bool HasFixedSeed() { return fixedSeed_; }
  // A seed for a generator of its own: from the clock, or the next of a fixed-seed run.
  static uint32_t NewSeed() {
    if (fixedSeed_) return static_cast<uint32_t>(Rng()());
    return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }
  // Uniform in [min, max), like the half-open draws the shuffles are defined with.
  static int Range(int min, int max) { return std::uniform_int_distribution<int>(min, max - 1)(Rng()); }

  template <class T>
  static void Randomize(std::span<T> items) {
    const int n = static_cast<int>(items.size());
    if (n < 2) return;
    for (int i = 0; i <= n - 2; ++i) {
      int j = Range(i, n);
      std::swap(items[i], items[j]);
    }
  }
  template <class T, size_t N>
  static void Randomize(std::array<T, N>& items) {
    Randomize(std::span<T>(items));
  }
  template <class T, size_t N>
  static void Randomize(T (&items)[N]) {
    Randomize(std::span<T>(items, N));
  }

  template <class T>
  static void Randomize(std::vector<T>& list) {
    int n = static_cast<int>(list.size());
    while (n > 1) {
      int k = Range(0, n);
      --n;
      std::swap(list[k], list[n]);
    }
  }

 private:
  static inline bool fixedSeed_ = false;
};

}  // namespace Assets::Helpers
