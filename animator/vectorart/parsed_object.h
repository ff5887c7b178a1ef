// The base of the parsed side's objects (what the art parsers read).
#pragma once

#include "animator/vectorart/object_model.h"

namespace VUZ {

// Passes itself to its base as the template argument, so parent and child ids are typed for the
// parsed side and can't be mixed with ids of another object family.
class DObject : public Object<DObject> {
 public:
  DObject() = default;
  DObject(Id<DObject>& parent, bool detached) : Object<DObject>(parent, detached) {}
  DObject& operator=(const DObject&) = default;

  static Id<DObject> create(Id<DObject>& parent);
  ObjectType<DObject>::Types type() const override { return ObjectType<DObject>::kObject; }

  const bool& getShowCenter() const { return showCenter_; }
  void setShowCenter(const bool& v) { showCenter_ = v; }
  const std::uint32_t& getResolution() const { return resolution_; }
  void setResolution(const std::uint32_t& v) { resolution_ = v; }

 protected:
  // Protected, so copies are made through clone(), which each derived type overrides to keep its
  // own type.
  DObject(const DObject& other) = default;
  Object<DObject>* clone() const override { return new DObject(*this); }

 private:
  bool showCenter_ = false;
  std::uint32_t resolution_ = 0;
};

// Stops including files from instantiating these templates themselves; parsed_object.cpp supplies
// them.
extern template class Object<DObject>;
extern template class Group<DObject>;
extern template class Layer<DObject>;
extern template class Document<DObject>;

}  // namespace VUZ
