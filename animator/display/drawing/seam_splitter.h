#pragma once
// Splitting polygons at the seam of a spherical or cylindrical texture
// projection.  u comes from each vertex's longitude round the projection's
// axis and wraps from 1 back to 0 behind it; a polygon with corners on both
// sides would draw the whole image squeezed backwards across it.  The
// splitter finds the crossings, puts vertices on the seam, cuts the polygon
// into pieces that each keep to one side (a fan of pieces round a pole the
// polygon covers) and gives each piece corner a vertex interpolated from the
// corners of the polygon it came from.
//
// A polygon that lies in a plane through the axis is seen edge on from it:
// each side of the axis has one longitude, which no interpolation between
// corners gives, so it is cut along the axis instead.
//
// A scratch object of fixed size, kept on the stack of a drawing: nothing is
// allocated per polygon.
#include <array>
#include <cstdint>

#include "animator/display/drawing/projection_params.h"

struct PolygonSet;
struct PolygonView;
struct VertexList;
struct VertexColorList;

struct SeamVertex {
  std::int32_t sourceCount = 0;  // 1 to 3
  std::int32_t sources[3] = {};  // vertex numbers in the mesh's lists
  std::int32_t corners[3] = {};  // corner numbers within the split polygon
  double weights[3] = {};        // adding up to 1
  // u, v and the third component, by ProjectionUV from the position in
  // projection space.
  float point[3] = {};
  std::uint8_t onSeam = 0;
  // A corner on the projection's axis (a pole of a sphere, the centre of a
  // cylinder's cap) has no longitude of its own: it takes the middle of
  // its piece's other corners.
  std::uint8_t onAxis = 0;
};

class SeamSplitter {
 public:
  static constexpr int kSlots = 48;
  static constexpr int kMaxOutputs = 8;

  struct Output {
    std::int32_t count = 0;  // 2 to 4
    std::int32_t slots[4] = {};
  };

  // False when the polygon does not cross the seam and has no corner on
  // the axis (or has fewer than two corners): nothing is produced and it is
  // drawn as it is.  True: the
  // pieces are ready and their texture coordinates were appended to uvs,
  // one per piece corner in output order.  Polygons of more than four
  // corners are not split.
  bool Split(const PolygonView& polygon, const VertexList& positions, const ProjectionParams& params,
             VertexList* uvs);
  // Each piece becomes a polygon of the set with the split polygon's
  // normal, colour and flags (without the hidden bit), its vertices
  // numbered from base on in output order.
  void EmitPolygons(PolygonSet* set, const PolygonView& split, std::int32_t base) const;
  // Appends one element per piece corner, the weighted sum of the sources;
  // normalise divides a sum of length 1e-6 or more by its length.
  void InterpolateList(VertexList* list, bool normalise) const;
  // The same for colours: one new entry per piece corner.
  void InterpolateColours(VertexColorList* colours) const;

  // n = 2 to 4: one piece; n = 5 or more: the triangle (c0, c1, c2) and the
  // rest fanned from c0.
  void AddOutput(const std::int32_t* corners, std::int32_t n);
  // The weighted sum of the projected corners a slot comes from.
  void WeightedPoint(const SeamVertex& slot, const double projected[][3], double out[3]) const;

  std::int32_t SlotCount() const { return count_; }
  const SeamVertex& Slot(std::int32_t i) const { return slots_[std::size_t(i)]; }
  std::int32_t OutputCount() const { return outputCount_; }
  const Output& OutputAt(std::int32_t i) const { return outputs_[std::size_t(i)]; }
  // The number of vertices the pieces take (the corners of every output).
  std::int32_t OutputVertexCount() const;

 private:
  std::int32_t AddSlot();
  // Barycentric weights of the pole in the triangle of corners a, b, c of
  // the projected polygon; false when it lies outside or the triangle is
  // degenerate.
  bool PoleWeights(const double projected[][3], const double pole[3], std::int32_t a, std::int32_t b,
                   std::int32_t c, double weights[3]) const;
  void EmitUVs(const ProjectionParams& params, std::int32_t snappable, VertexList* uvs) const;
  // A polygon in a plane through the axis, with corners on both sides of
  // it, is cut along the axis: each piece takes the one longitude of its
  // side, as every point of it has.  False, nothing produced, for any other
  // polygon.
  bool SplitAlongAxis(const PolygonView& polygon, const double projected[][3], const ProjectionParams& params,
                      VertexList* uvs);

  std::int32_t count_ = 0;
  std::array<SeamVertex, kSlots> slots_;
  std::int32_t outputCount_ = 0;
  std::array<Output, kMaxOutputs> outputs_;
};
