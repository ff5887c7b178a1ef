#pragma once
// The type chunk of an effector's FORM 'GHDR': 'TBOX', 'TCRX', 'TJNT' or
// 'TBNE', each beginning with the version word 1000.
#include <cstdint>

#include "base/fourcc.h"

namespace Atlas {
class Strm_Stream;
}

enum EffectorStyle : std::int32_t {
  kEffectorNone = 0,
  kEffectorBox = 1,
  kEffectorCross = 2,
  kEffectorJoint = 3,
  kEffectorBone = 4,
};

struct EffectorStyleRecord {
  std::int32_t style = kEffectorNone;
  std::int32_t boxFlag = 0;
  double corners[6] = {};  // first corner x, y, z, second corner x, y, z
  double joint[3] = {};
  double boneStart[3] = {};
  std::int32_t boneFlags = 0;  // bit 31: the bone end feeds channel 2070
  std::int32_t boneWord = 0;
  double boneEnd[3] = {};
  std::uint8_t boneOptions[8] = {255, 255, 255, 255, 255, 255, 255, 255};
  std::int32_t boneWord2 = 0;
  double boneValues[6] = {};
};

// The chunk id of a style; 0 for none.
Atlas::FourCC EffectorStyleChunkId(std::int32_t style);
// The style a chunk id names; kEffectorNone for any other id.
std::int32_t EffectorStyleOfChunk(Atlas::FourCC id);
// Writes the whole chunk; nothing for kEffectorNone.
void WriteEffectorStyleChunk(Atlas::Strm_Stream& s, const EffectorStyleRecord& record);
// Reads a type chunk's body of `size` bytes into the record, field by field
// after its version under the size-tolerant rule, and sets the style.
void ReadEffectorStyleChunk(Atlas::Strm_Stream& s, Atlas::FourCC id, std::uint32_t size, EffectorStyleRecord& record);
