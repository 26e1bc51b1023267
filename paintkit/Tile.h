#pragma once
// The paint layer is a grid of 64 x 64 RGBA8 tiles shared by shared_ptr: the canvas, the
// undo history and pending saves hold the same tiles, and the canvas copies a tile before
// writing to it whenever anyone else still holds it (copy on write).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace paintkit {

constexpr int kTileSize = 64;
constexpr int kTileBytes = kTileSize * kTileSize * 4;
constexpr int kTilePitch = kTileSize * 4;

// Tiles come and go with every stroke and undo step; their memory is kept for reuse (up to
// a few thousand) instead of going back and forth to the heap. Any thread.
class TilePool {
 public:
  static void* Take(size_t bytes, size_t align);
  static void Give(void* block, size_t bytes, size_t align);
  static size_t Spare();
  static constexpr size_t kMaxSpare = 1024;
};

template <class T>
struct TileAllocator {
  using value_type = T;
  TileAllocator() = default;
  template <class U>
  TileAllocator(const TileAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(TilePool::Take(n * sizeof(T), alignof(T))); }
  void deallocate(T* p, size_t n) { TilePool::Give(p, n * sizeof(T), alignof(T)); }
  template <class U>
  bool operator==(const TileAllocator<U>&) const {
    return true;
  }
};

struct alignas(64) Tile {
  uint8_t px[kTileBytes];

  // Leaves px as the memory was: every maker of a tile writes all of it. (Not "= default", which
  // would have allocate_shared zero 16 KiB first; some standard libraries lack
  // allocate_shared_for_overwrite.)
  Tile() {}

  static std::shared_ptr<Tile> New() { return std::allocate_shared<Tile>(TileAllocator<Tile>()); }
  static std::shared_ptr<Tile> Filled(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    auto t = New();
    for (int i = 0; i < kTileSize * kTileSize; ++i) {
      t->px[i * 4 + 0] = r;
      t->px[i * 4 + 1] = g;
      t->px[i * 4 + 2] = b;
      t->px[i * 4 + 3] = a;
    }
    return t;
  }
  std::shared_ptr<Tile> Clone() const {
    auto t = New();
    std::memcpy(t->px, px, kTileBytes);
    return t;
  }
  uint8_t* Row(int y) { return px + size_t(y) * kTilePitch; }
  const uint8_t* Row(int y) const { return px + size_t(y) * kTilePitch; }
};

using TilePtr = std::shared_ptr<Tile>;
using ConstTilePtr = std::shared_ptr<const Tile>;

}  // namespace paintkit
