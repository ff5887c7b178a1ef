#pragma once
// The deformation walk: moves one vertex (and its normal and frame, when
// given) through a deformation stream.  The stream is converted to native
// order in place on the first walk and checked whole before anything acts;
// a stream that fails leaves the point, normal and frame as passed.
#include <cstdint>

// Results besides those of DeformationData.h: 0 done, 7 a damaged stream or
// one holding deformers or skin this walk cannot run, 8 a version other
// than 4.  `allocated` is the buffer's size; `frame` is three vectors.
std::int32_t ParseDeformationData(void* block, std::uint64_t allocated, std::int32_t vertexIndex, double point[3],
                                  double normal[3], double (*frame)[3]);
