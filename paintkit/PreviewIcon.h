#pragma once
// The shared size of page thumbnails (the preview icons the menus show and the saver writes
// to "icons"): 763 x 650 unless the game sets another. Process-wide; holds two integers.
#include <atomic>

namespace paintkit {

class PreviewIcon {
 public:
  static int Width() { return width_.load(std::memory_order_relaxed); }
  static int Height() { return height_.load(std::memory_order_relaxed); }
  // Sizes outside 1..8192 are ignored (logged).
  static void SetSize(int width, int height);

  static constexpr int kDefaultWidth = 763;
  static constexpr int kDefaultHeight = 650;

 private:
  static inline std::atomic<int> width_{kDefaultWidth};
  static inline std::atomic<int> height_{kDefaultHeight};
};

}  // namespace paintkit
