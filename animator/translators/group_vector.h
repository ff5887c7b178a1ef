#pragma once
// Reference-counted attribute lists of the group records: a list can be
// handed from one group to another without copying.  Counting is plain: the
// translators run on the user-interface thread only.
#include <cassert>
#include <cstddef>
#include <vector>

namespace GroupSpace {

class ReferenceCount {
 public:
  ReferenceCount() = default;
  ReferenceCount(const ReferenceCount&) = delete;
  ReferenceCount& operator=(const ReferenceCount&) = delete;
  // A count already at 0 is a bookkeeping fault of the holders; a destructor
  // must not throw, so debug builds stop here and release builds go on.
  virtual ~ReferenceCount() {
    --references_;
    assert(references_ >= 0 && "Negative reference count");
  }

  int References() const { return references_; }
  void AddReference() { ++references_; }
  // One holder lets go; the object itself is destroyed by its last holder.
  void DropReference() { --references_; }

 private:
  int references_ = 1;
};

template <class T>
class GroupVector : public ReferenceCount {
 public:
  std::vector<T> items;

  // Overwrites element index, or pads with zero values up to it and appends.
  void Set(std::size_t index, const T& value) {
    if (items.capacity() == 0 || index >= items.capacity()) items.reserve(index == 0 ? 1 : 2 * index);
    if (index >= items.size()) {
      items.resize(index);
      items.push_back(value);
    } else {
      items[index] = value;
    }
  }
};

}  // namespace GroupSpace
