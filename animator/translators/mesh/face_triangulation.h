#pragma once
// Triangles for one polygon of more than four corners: its plane, its
// corners in two dimensions, keyhole outlines turned into holes, and the
// vector-art library's triangulation.
#include <array>
#include <cstdint>
#include <vector>

#include "animator/vectorart/triangulation.h"
#include "base/mesh_import_helpers.h"

using FaceTriangle = std::array<std::int32_t, 3>;

// Origin and the axes u, v, w (w the normal): P maps to ((P-O).u, (P-O).v, (P-O).w).
struct FaceFrame {
  std::array<double, 3> origin{};
  std::array<double, 3> u{}, v{}, w{};
};

// Triangles over the corner numbers; points the triangulation added are
// appended to points (the corners keep their order).
void TriangulateFace(std::vector<MeshPoint3>& points, std::vector<FaceTriangle>& triangles);
bool FacePlane(const std::vector<MeshPoint3>& points, FaceFrame& frame);
void FaceProjectTo2D(const std::vector<MeshPoint3>& points, const FaceFrame& frame, TriangulationInput& polygon);
bool FaceIsClockwise2D(const TriangulationInput& polygon);
bool FaceIsZeroArea2D(const TriangulationInput& polygon);
// Splits keyhole bridges of the outer loop into hole loops.
void FaceBuildLoops(TriangulationInput& polygon);
// Drops a closing repeat, duplicate and collinear points, and makes the
// outline run counter-clockwise.
void OutlineClean2D(std::vector<TriangulationPoint>& points);
void ReversePolygonOrder(std::vector<TriangulationPoint>& points);
void ReversePointOrder12(std::vector<MeshPoint3>& points);
