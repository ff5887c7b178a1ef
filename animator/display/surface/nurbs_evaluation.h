#pragma once
// Evaluation of rational B-spline patches: the basis functions of a knot
// span, points with their unit normals, and the evaluation of tessellation
// samples into a surface's vertices and normals.
#include <cstdint>
#include <vector>

struct NURBSPatch;
struct NURBSurfaceData;
struct ParameterRecord;
struct VertexList;

// One patch in the form the evaluation reads: control point (i, j) is entry
// i * countV + j of (x, y, z, w), x, y, z not multiplied by w.
struct NurbsPatchEval {
  std::int32_t orderU = 0, orderV = 0;
  std::int32_t countU = 0, countV = 0;
  std::vector<double> points;  // four per control point
  std::vector<double> knotsU;  // orderU + countU
  std::vector<double> knotsV;
  std::vector<double> basisU, derivativesU;  // orderU each
  std::vector<double> basisV, derivativesV;
};

void NurbsPatchAlloc(NurbsPatchEval* record, std::int32_t degreeU, std::int32_t degreeV, std::int32_t countU,
                     std::int32_t countV);
// The patch must be valid for the control list (NURBSPatch::IsValid).
void NurbsPatchPrepare(const NURBSPatch& patch, NurbsPatchEval* record, const VertexList& controlPoints);
// The span of t among count control points of the order.  Kept within
// [order - 1, count - 1], so a parameter outside the knots' domain reads the
// end span's polynomial and never a control point outside the patch.
std::int32_t NurbsKnotSpan(double t, const double* knots, std::int32_t order, std::int32_t count);
// The order non-zero basis values at t over the span.
void NurbsBasisFunctions(std::int32_t span, double t, const double* knots, std::int32_t order, double* values);
// Their first derivatives, each multiplied by the span's width.
void NurbsBasisDerivatives(std::int32_t span, double t, const double* knots, std::int32_t order,
                           double* derivatives);
// The point at (u, v) and, when normal is given, the unit normal
// -(Su x Sv) / |Su x Sv| (zero where the partials are parallel).  Where the
// weights there sum to 0 the point is that of the patch with every weight 1.
void NurbsSurfacePoint(NurbsPatchEval* record, double u, double v, double point[3], double normal[3]);
// Sample i's point and normal become vertex i and normal i of the surface;
// a sample's patch counts the valid patches from 0, and a sample on no valid
// patch leaves its vertex as it is.  Then the polygon normals are recomputed.
void NurbsEvaluateSamples(const ParameterRecord* samples, std::int32_t count, NURBSurfaceData* surface);
