#pragma once
// The transform parts of a full element: the 4-bit mode field of each in the
// element's transform mode word and the channels each mode keeps the part in.
// Everything that turns a part into channel ids goes through this table.
#include <cstdint>

#include "base/bit_fields.h"

enum TransformPart : int {
  TransformPosition = 0,
  TransformRotation = 4,
  TransformSecondPoint = 8,
  TransformScale = 12,
};

constexpr std::int32_t kRollChannel = 1110;
constexpr std::int32_t kRotationMode5Channel = 1150;
constexpr std::int32_t kTransformFolder = 1970;

// The channels of one part: mode 1 one vector channel, mode 2 three scalar
// channels, and for rotation mode 3 three angle channels (degrees).
struct TransformPartChannels {
  std::int32_t vector;
  std::int32_t components[3];
  std::int32_t angles[3];  // 0 for the parts without a mode 3
  double defaultValue;     // of each axis when the mode keeps no channels
};

constexpr TransformPartChannels TransformPart_Channels(int part) {
  switch (part) {
    case TransformRotation: return {1100, {1240, 1250, 1260}, {1120, 1130, 1140}, 0.0};
    case TransformSecondPoint: return {1020, {1060, 1070, 1080}, {0, 0, 0}, 0.0};
    case TransformScale: return {1230, {1200, 1210, 1220}, {0, 0, 0}, 1.0};
    default: return {1010, {1030, 1040, 1050}, {0, 0, 0}, 0.0};
  }
}

constexpr std::uint32_t TransformPart_Mode(std::uint32_t modeWord, int part) {
  return Atlas::GetBitField32(modeWord, part, 4);
}

// The scalar channels that hold the three axes of a part in a mode (mode 2,
// rotation also mode 3); null otherwise.
constexpr const std::int32_t* TransformPart_AxisIds(const TransformPartChannels& ids, int part, std::uint32_t mode) {
  if (mode == 2) return ids.components;
  if (mode == 3 && part == TransformRotation) return ids.angles;
  return nullptr;
}
