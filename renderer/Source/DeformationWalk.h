#pragma once
// The deformation walk: moves one vertex (and its normal and frame, when
// given) through a group's deformation block.
#include <cstdint>

#include "renderer/Source/LaterStage.h"

// 0 when done, else an error number (7 an unknown record, 8 a version other than 4).
LATER_STAGE std::int32_t ParseDeformationData(void* block, std::int32_t vertexIndex, double point[3],
                                              double normal[3], double (*frame)[3]);
