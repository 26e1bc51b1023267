#pragma once
// A plain multicast event carrying its sender and empty event data. Subscribers are called
// in the order they subscribed; one whose owner object is gone is skipped and dropped.
// Raising works on a snapshot, so handlers may subscribe and unsubscribe freely.
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

struct EventArgs {
  static const EventArgs& Empty() {
    static const EventArgs empty;
    return empty;
  }
};

using SubscriptionId = uint64_t;

template <class Sender>
class Event {
 public:
  using Handler = std::function<void(Sender* sender, const EventArgs& args)>;

  // With an owner, the subscription ends when the owner is destroyed.
  SubscriptionId Subscribe(Handler handler, const Object* owner = nullptr) {
    subs_.push_back({++next_, owner ? owner->Id() : ObjectId{}, owner != nullptr, std::move(handler)});
    return next_;
  }
  void Unsubscribe(SubscriptionId id) {
    std::erase_if(subs_, [id](const Sub& s) { return s.id == id; });
  }
  void UnsubscribeOwner(const Object* owner) {
    if (!owner) return;
    ObjectId o = owner->Id();
    std::erase_if(subs_, [o](const Sub& s) { return s.owned && s.owner == o; });
  }
  void Clear() { subs_.clear(); }
  bool HasSubscribers() const {
    for (const Sub& s : subs_)
      if (Alive(s)) return true;
    return false;
  }

  void Raise(Sender* sender, const EventArgs& args = EventArgs::Empty()) {
    std::erase_if(subs_, [](const Sub& s) { return !Alive(s); });
    if (subs_.empty()) return;
    std::vector<Sub> snapshot = subs_;
    for (const Sub& s : snapshot)
      if (Alive(s) && s.handler) s.handler(sender, args);
  }

 private:
  struct Sub {
    SubscriptionId id;
    ObjectId owner;
    bool owned;
    Handler handler;
  };
  static bool Alive(const Sub& s) {
    if (!s.owned) return true;
    Object* o = Object::Lookup(s.owner);
    return o && !o->IsDestroying();
  }
  std::vector<Sub> subs_;
  SubscriptionId next_ = 0;
};

}  // namespace engine
