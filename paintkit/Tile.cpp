#include "paintkit/Tile.h"

#include <mutex>
#include <new>
#include <vector>

namespace paintkit {
namespace {

// Blocks of the one size tiles are made in (tile and shared count together).
struct Pool {
  std::mutex mutex;
  size_t bytes = 0, align = 0;
  std::vector<void*> spare;
};
// Never destroyed: tiles may still be let go while the process ends.
Pool& P() {
  static Pool* pool = new Pool;
  return *pool;
}

}  // namespace

void* TilePool::Take(size_t bytes, size_t align) {
  Pool& p = P();
  {
    std::lock_guard lock(p.mutex);
    if (p.bytes == 0) {
      p.bytes = bytes;
      p.align = align;
    }
    if (bytes == p.bytes && align == p.align && !p.spare.empty()) {
      void* block = p.spare.back();
      p.spare.pop_back();
      return block;
    }
  }
  return ::operator new(bytes, std::align_val_t(align));
}

void TilePool::Give(void* block, size_t bytes, size_t align) {
  Pool& p = P();
  {
    std::lock_guard lock(p.mutex);
    if (bytes == p.bytes && align == p.align && p.spare.size() < kMaxSpare) {
      p.spare.push_back(block);
      return;
    }
  }
  ::operator delete(block, std::align_val_t(align));
}

size_t TilePool::Spare() {
  Pool& p = P();
  std::lock_guard lock(p.mutex);
  return p.spare.size();
}

}  // namespace paintkit
