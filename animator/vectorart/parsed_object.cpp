/*
 * Compiles the object templates once for the parsed side, and gives its types the display names
 * used in the parser's messages.
 */
#include "animator/vectorart/parsed_object.h"

namespace VUZ {

template class Object<DObject>;
template class Group<DObject>;
template class Layer<DObject>;
template class Document<DObject>;

const char* ObjectType<DObject>::typeToName(const Types& t) {
  switch (t) {
    case kObject: return "Object";
    case kPath: return "Path";
    case kGroup: return "Group";
    case kLayer: return "Layer";
    case kCompoundPath: return "Compound Path";
    case kClippingMask: return "Clipping Mask";
    case kDocument: return "Document";
  }
  // Reached only by a value without a case above.
  return "Unknown";
}

Id<DObject> DObject::create(Id<DObject>& parent) { return (new DObject(parent, false))->id(); }

}  // namespace VUZ
