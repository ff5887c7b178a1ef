#pragma once
// The deformation walk: moves one vertex (and its normal and frame, when
// given) through a group's deformation block.  Not built yet: the
// declaration is weak (the renderer's later-stage mark), so callers test its
// address before they call it.
#include <cstdint>

// 0 when done, else an error number (7 an unknown record, 8 a version other than 4).
__attribute__((weak)) std::int32_t ParseDeformationData(void* block, std::int32_t vertexIndex, double point[3],
                                                        double normal[3], double (*frame)[3]);
