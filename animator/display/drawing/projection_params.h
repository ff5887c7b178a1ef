#pragma once
// The computing form of one texture projection: how the textured drawing,
// the seam splitter and the painting tools turn a model-space point into
// texture coordinates u, v, w.
//
// Kinds: 1 flat, 2 spherical, 3 cylindrical, 4 cubic, 5 camera; any other
// kind maps as flat.  The matrix takes model space into projection space
// (row-major, points as row vectors, translation in row 3).
#include <cstdint>

#include "base/math/matrix4.h"

struct PolygonView;
struct TextureProjection;
struct VertexList;

struct ProjectionParams {
  std::int32_t kind = 0;
  Atlas::Matrix4 matrix;
  float uScale = 0;   // p1
  float vScale = 0;   // p2
  float vOffset = 0;  // p3

  // Kind 0, the identity, the three parameters 0.
  void Reset() { *this = ProjectionParams{}; }
  void Set(std::int32_t kind, const Atlas::Matrix4& matrix, float p1, float p2, float p3);
  void Set(const TextureProjection& projection);

  // The affine image under the matrix, in place.
  void TransformPoint(double& x, double& y, double& z) const;
  // The cube face (1 to 6) a polygon of that normal takes: the face of the
  // largest component of the normal under the linear part, negated unless
  // keepSign.
  std::int32_t CubeFace(const float normal[3], bool keepSign) const;
  // A model-space point becomes (u, v, w) in place; face is read by the
  // cubic kind only.
  void TextureCoordinates(std::int32_t face, double& x, double& y, double& z) const;
  void TextureCoordinatesFloat(std::int32_t face, float& x, float& y, float& z) const;
};

// The cube face (1 to 6) a vertex of that normal takes under the
// projection, as ProjectionParams::CubeFace does for a polygon's normal.
std::int32_t ProjectionBoxFace(const ProjectionParams& params, const double normal[3], bool keepSign);

// The longitude of a projection-space point round the y axis: 0.5 looking
// down -z, rising towards +x, wrapping from 1 to 0 behind (-z's opposite).
double ProjectionLongitude(double x, double z);

// The longitude and latitude form both the splitter and the coordinates
// use: kind 2 u and v from a projection-space point, kind 3 u alone; any
// other kind keeps the point as it is.  Taken from the doubles: a point
// past a float's range still has its direction.  Results land in the first
// two components of out as floats.
void ProjectionUV(const ProjectionParams& params, const double point[3], float out[3]);

// The texture coordinates of one polygon's vertices: element c of the
// coordinate list (grown to cover the polygon) from element c of the
// source, for each vertex index c of the polygon.  A cubic projection picks
// the polygon's face from its normal.
void ComputeProjectionCoordinates(const TextureProjection& projection, const PolygonView& polygon,
                                  const VertexList& source, const ProjectionParams& params, VertexList* coordinates);
