// The base of the translated side's objects (what the translator makes for the importer).
#pragma once

#include "animator/vectorart/object_model.h"

namespace VUZ {

// Common base of the translated art: adds two plain settings to the shared object and overrides
// type and clone, as its subclasses do in turn.
class AObject : public Object<AObject> {
 public:
  AObject() = default;
  AObject(Id<AObject>& parent, bool detached) : Object<AObject>(parent, detached) {}
  AObject& operator=(const AObject&) = default;

  static Id<AObject> create(Id<AObject>& parent);
  ObjectType<AObject>::Types type() const override { return ObjectType<AObject>::kObject; }

  const bool& getShowCenter() const { return showCenter_; }
  void setShowCenter(const bool& v) { showCenter_ = v; }
  const std::uint32_t& getResolution() const { return resolution_; }
  void setResolution(const std::uint32_t& v) { resolution_ = v; }

 protected:
  // Protected, so that outside code cannot copy-construct a derived object as a bare AObject;
  // clone copies it as its own type.
  AObject(const AObject& other) = default;
  Object<AObject>* clone() const override { return new AObject(*this); }

 private:
  bool showCenter_ = false;
  std::uint32_t resolution_ = 0;
};

// Including files do not instantiate these templates themselves but link to the single
// instantiation in the source file.
extern template class Object<AObject>;
extern template class Group<AObject>;
extern template class Layer<AObject>;
extern template class Document<AObject>;

}  // namespace VUZ
