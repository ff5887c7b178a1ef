#pragma once
// A deformer kind with one handle, standing in for the Bezier kind (kind 9)
// in the handle messages: its knob is the deformer's first control point,
// drawn and picked through the service callback and moved by each drag
// step's offset.  Every other message goes on to the Bezier kind; 'DINT'
// is only counted.
#include <cstdint>
#include <string>
#include <vector>

#include "animator/deformers/deformer_records.h"
#include "base/math/matrix4.h"

namespace deformers_test {

constexpr std::int32_t kHandleKind = 9;

struct HandleKindLog {
  static HandleKindLog* current;
  std::vector<std::string> messages;  // 'DDRW', 'DPCK', 'DINT', 'DTR1', 'DTR2', 'DTR3'
  Atlas::Matrix4 drawMatrix, pickMatrix;
  std::int32_t startAnswer = 0;  // the answer to 'DTR1' when not 0
  std::int32_t knobHit = 0;      // what the last 'DPKN' answered
  std::int32_t Count(const std::string& message) const;
};

DeformPoint& HandleOf(DeformerNode* node);

}  // namespace deformers_test
