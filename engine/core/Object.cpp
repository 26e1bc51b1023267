/*
 * Hands out slots from one shared table and takes them back, so an id can be checked without
 * touching the object it names. The constructor reuses the most recently freed slot or appends
 * one; the destructor raises the slot's generation, so older ids stop matching in Lookup.
 */
#include "engine/core/Object.h"

namespace engine {
namespace {
struct Slot {
  Object* object = nullptr;
  uint32_t generation = 1;
};
struct Registry {
  std::vector<Slot> slots{Slot{}};  // slot 0 is never used, so a zero id is always empty
  std::vector<uint32_t> free;
  size_t live = 0;
};
Registry& R() {
  static Registry registry;
  return registry;
}
}  // namespace

Object::Object() {
  Registry& r = R();
  uint32_t slot;
  if (!r.free.empty()) {
    slot = r.free.back();
    r.free.pop_back();
  } else {
    slot = static_cast<uint32_t>(r.slots.size());
    r.slots.push_back({});
  }
  r.slots[slot].object = this;
  id_ = {slot, r.slots[slot].generation};
  ++r.live;
}

Object::~Object() {
  Registry& r = R();
  Slot& s = r.slots[id_.slot];
  s.object = nullptr;
  // Generation 0 means no object, so a counter that wraps restarts at 1.
  if (++s.generation == 0) s.generation = 1;
  r.free.push_back(id_.slot);
  --r.live;
}

Object* Object::Lookup(ObjectId id) {
  const Registry& r = R();
  if (id.slot >= r.slots.size()) return nullptr;
  const Slot& s = r.slots[id.slot];
  return s.generation == id.generation ? s.object : nullptr;
}

size_t Object::LiveCount() { return R().live; }

}  // namespace engine
