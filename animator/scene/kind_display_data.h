#pragma once

#include <cstdint>

#include "animator/scene/region_box.h"

struct VertexList;  // a display vertex list (groups)

// Members at the start of a full element's kind data that the display and
// orientation helpers read and write for every kind (effectors use them
// most: subtype, joint vector, bone flags, offset angles, box, bone length).
struct KindDisplayData {
  int16_t subtype = 0;
  uint32_t optionWord = 0;  // bit 31: direction mode
  double directionVector[3] = {0, 0, 0};
  double orientationAngles[3] = {0, 0, 0};  // degrees
  double boxCorner[3] = {0, 0, 0};
  double boxSize[3] = {0, 0, 0};
  RegionBox boxRegion;
  double storedLength = 0;
  int32_t displayColorIndex[2] = {0, 0};  // an index and an optional colour value
  int32_t vertexListValue = 0;
  VertexList* vertexList = nullptr;  // reference, not owned
};

// Bit 31 of the option word: orient by the direction vector instead of the
// orientation angles.
constexpr int kDirectionModeBit = 31;
