#pragma once
// The light's own fields as undo records keep them: a field code with the
// old bytes.
#include <cstdint>
#include <vector>

struct Element;

// Records the field's current bytes in the open undo step.
void LightRecordField(Element* light, std::int32_t field);
// Puts back recorded bytes; false for a code or width that is not the
// light's.
bool LightRestoreField(Element* light, std::int32_t field, const std::vector<std::uint8_t>& bytes);
