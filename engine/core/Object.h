#pragma once
// Every scene object and component is an Object: it owns a slot in the registry, and weak
// handles (Ref) name it by slot and generation, so they read as absent once it is gone.
// The registry is main-thread only.
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

struct ObjectId {
  uint32_t slot = 0;
  uint32_t generation = 0;  // 0 = no object
  constexpr bool operator==(const ObjectId&) const = default;
  constexpr explicit operator bool() const { return generation != 0; }
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  ObjectId Id() const { return id_; }
  // True once the object is marked for destruction (it goes at the end of the frame).
  bool IsDestroying() const { return destroying_; }

  // The live object behind an id, or null once it is gone.
  static Object* Lookup(ObjectId id);
  static size_t LiveCount();

 protected:
  bool destroying_ = false;
  friend class World;

 private:
  ObjectId id_;
};

// A weak handle. Cheap to copy; Get() is one array read and a compare.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const T* object) : id_(object ? object->Id() : ObjectId{}) {}
  template <class U>
  Ref(const Ref<U>& other) requires std::is_convertible_v<U*, T*> : id_(other.Id()) {}

  T* Get() const { return static_cast<T*>(Object::Lookup(id_)); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  ObjectId Id() const { return id_; }
  bool operator==(const Ref& o) const { return id_ == o.id_; }
  bool operator==(const T* o) const { return Get() == o; }
  void Reset() { id_ = {}; }

 private:
  ObjectId id_;
};

}  // namespace engine
