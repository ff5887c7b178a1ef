#pragma once
// The Bezier deformer's lattice: a 4 × 2 × 2 Bernstein volume over the
// region box, made from six control points (the axis curve's ends and
// inner points, a roll handle at each end), and the deformation through
// it, with the rigid carry of points beyond the ends.  The work block is
// the lattice cache both programs hold in the same layout (the stream's
// 'WORK' body for the kind).
#include <cstdint>

#include "renderer/DeformMgr/source/DeformSteps.h"

struct BezierWork {
  double lattice[16][3];  // normalised: the unit cube is the box at rest
  double extent[3];       // the box size per axis, 1e-6 for none
  double centre[3];
  double points[6][3];    // P0 to P5 when the lattice was last built
};
static_assert(sizeof(BezierWork) == 576, "the work block's layout is the stream's");
constexpr std::int32_t kBezierWorkDoubles = 72;

// The control points of a box at rest (an axis other than 0 to 2 becomes
// 1 first); with `work`, its extent and centre too.
void BezierDefaultPoints(DeformerSettings& deformer, const DeformRegionBox& box, BezierWork* work);
// The extent and centre of the box.
void BezierSetExtent(BezierWork& work, const DeformRegionBox& box);
// The lattice from the control points, which the work block then keeps a
// copy of.  A roll handle on its end point or along the end tangent (or a
// zero roll length) keeps the box's own roll direction at that end.
void BezierBuildLattice(const DeformerSettings& deformer, const DeformRegionBox& box, BezierWork& work);
// Whether the control points are the ones the lattice was built from.
bool BezierLatticeCurrent(const DeformerSettings& deformer, const BezierWork& work);
// Turns p about the pivot as the end's tangent and roll turn the axis and
// its roll direction, by the factor (0 to 1).
void BezierEndFrameTransform(const double tangent[3], const double roll[3], const double pivot[3], double factor,
                             int axis, double p[3]);
// The step: the call's work is the deformer's BezierWork (a lattice of
// other points is rebuilt on the side for the call); 1, nothing moved,
// without one.
std::int32_t bezier_deform(const DeformCall& call);

// Bezier II: n segments (1 to 4) of one curve through knots, each with its
// roll handle and its incoming and outgoing control points (slots K0, R0,
// O0, I1, K1, R1, O1, ... Kn, Rn), one Bernstein volume of degree 3n.
struct Bezier2Work {
  double points[20][3];     // the used slots when the lattice was last built
  std::int32_t channels[20];
  double extent[3];
  double centre[3];
  double lattice[52][3];    // 4 per layer, 3n + 1 layers
};
static_assert(sizeof(Bezier2Work) == 1856, "the work block's layout is the stream's");
constexpr std::int32_t kBezier2MostSegments = 4;
// The segment count, or 0 when it lies outside 1 to 4 (nothing is built
// or deformed then).
std::int32_t Bezier2SegmentCount(const DeformerSettings& deformer);
void Bezier2DefaultPoints(DeformerSettings& deformer, const DeformRegionBox& box, Bezier2Work* work);
void Bezier2SetExtent(Bezier2Work& work, const DeformRegionBox& box);
void Bezier2BuildLattice(const DeformerSettings& deformer, const DeformRegionBox& box, Bezier2Work& work);
bool Bezier2LatticeCurrent(const DeformerSettings& deformer, const Bezier2Work& work);
std::int32_t bezier2_deform(const DeformCall& call);
