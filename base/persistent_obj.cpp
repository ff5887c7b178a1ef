/*
 * Gives an object an id when first asked and keeps it findable until its destruction.
 */
#include "base/persistent_obj.h"

#include <map>

namespace {

std::uint32_t g_nextId = 1;

std::map<std::uint32_t, PersistentObj*>& Registry() {
  static std::map<std::uint32_t, PersistentObj*> registry;
  return registry;
}

}  // namespace

PersistentObj::~PersistentObj() {
  if (id_ != 0) {
    Registry().erase(id_);
    id_ = 0;
  }
}

std::uint32_t PersistentObj::GetId() {
  if (id_ == 0) {
    id_ = g_nextId;
    // Ids run 1, 3, 5 and stay odd even after wrapping, so 0 can mean no id yet.
    g_nextId += 2;
    Registry()[id_] = this;
  }
  return id_;
}

PersistentObj* PersistentObj::FindById(std::uint32_t id) {
  const auto it = Registry().find(id);
  return it == Registry().end() ? nullptr : it->second;
}
