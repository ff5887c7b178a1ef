/*
 * Instantiates the shared object templates for AObject in one place, matching the header's extern
 * declarations, and supplies the type names and the factory.
 */
#include "animator/vectorart/translated_object.h"

namespace VUZ {

template class Object<AObject>;
template class Group<AObject>;
template class Layer<AObject>;
template class Document<AObject>;

const char* ObjectType<AObject>::typeToName(const Types& t) {
  switch (t) {
    case kObject: return "Object";
    case kDiscretizedPath: return "Discretized Path";
    case kSurface: return "Surface";
    case kGroup: return "Group";
    case kLayer: return "Layer";
    case kDocument: return "Document";
  }
  // Reached only by a value outside the listed types.
  return "Unknown";
}

Id<AObject> AObject::create(Id<AObject>& parent) { return (new AObject(parent, false))->id(); }

}  // namespace VUZ
