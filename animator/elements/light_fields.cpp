#include "animator/elements/light_fields.h"

#include <cstring>

#include "animator/elements/light_accessors.h"
#include "animator/elements/light_element.h"
#include "animator/scene/undo_services.h"

namespace {

struct Span {
  void* data = nullptr;
  std::size_t size = 0;
};

Span FieldOf(LightElement* l, std::int32_t field) {
  switch (field) {
    case kLightFieldType: return {&l->type, 2};
    case kLightFieldShadowsOn: return {&l->flags[kLightShadowsOn], 1};
    case kLightFieldOptionBits: return {&l->optionBits, 4};
    default: return {};
  }
}

}  // namespace

void LightRecordField(Element* light, std::int32_t field) {
  LightElement* l = Light_Record(light);
  UndoServices* undo = Undo::Get();
  if (!l || !undo) return;
  const Span span = FieldOf(l, field);
  if (span.data) undo->Undo_RecordObject(l, field, std::int32_t(span.size), span.data);
}

bool LightRestoreField(Element* light, std::int32_t field, const std::vector<std::uint8_t>& bytes) {
  LightElement* l = Light_Record(light);
  if (!l) return false;
  const Span span = FieldOf(l, field);
  if (!span.data || bytes.size() != span.size) return false;
  if (field == kLightFieldType) {
    // The type brings its engine light kind back with it.
    std::int16_t type = 0;
    std::memcpy(&type, bytes.data(), 2);
    LightSetType(l, type);
    return true;
  }
  std::memcpy(span.data, bytes.data(), span.size);
  return true;
}
