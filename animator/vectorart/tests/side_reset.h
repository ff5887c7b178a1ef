// Tests share the process-wide id spaces: each starts from an empty side.
#pragma once

#include "animator/vectorart/parsed_object.h"
#include "animator/vectorart/translated_object.h"

namespace VUZ::testing {

template <class T> void emptySide() {
  std::vector<Id<T>> live;
  for (auto& [key, id] : idSpace<T>())
    if (key != 0 && id.isValid()) live.push_back(id);
  for (Id<T>& id : live) id->destroy();
  purge<T>();
  resetContainer<T>();
}

inline void emptySides() {
  emptySide<DObject>();
  emptySide<AObject>();
}

// The i-th child of a group, null past the last or for a non-group.
template <class T> const Object<T>* childAt(const Object<T>* parent, unsigned i) {
  const auto* group = dynamic_cast<const Group<T>*>(parent);
  if (!group || i >= group->numberOfChildren()) return nullptr;
  return (group->back() + i)->get();
}

}  // namespace VUZ::testing
