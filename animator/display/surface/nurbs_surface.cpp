/*
 * Sets up, checks, copies and joins NURBS patches, and turns a surface's pending tessellator into
 * display data. Setup fills a patch with placeholder knots and a running grid, AddPatch moves that
 * grid onto the shared control list, and IsValid decides whether the patch may be evaluated.
 * Regenerate collects the tessellator's outputs in locals, moves them into the surface and then
 * evaluates the samples, so it needs the patches and control points in place before it is called.
 */
#include "animator/display/surface/nurbs_surface.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "animator/display/surface/nurbs_evaluation.h"

namespace {

// A list that is absent in the source stays absent in the copy.
std::unique_ptr<VertexList> CloneOf(const std::unique_ptr<VertexList>& list) {
  return list ? list->Clone() : nullptr;
}

// The sum is taken in 64 bits so that a huge degree cannot wrap into a matching count. Nine points
// of degree 2 need 12 knots, and the vector must hold exactly that many.
bool KnotsFit(std::int32_t knotCount, const std::vector<double>& knots, std::int32_t count, std::int32_t degree) {
  return knotCount > 0 && std::int64_t(knotCount) == std::int64_t(count) + degree + 1 &&
         knots.size() == std::size_t(knotCount);
}

// Answers 0 for a count that is negative, zero or past int32; KnotsFit refuses 0, so such a patch
// can never pass IsValid.
std::int32_t KnotCountOf(std::int32_t count, std::int32_t degree) {
  const std::int64_t knots = std::int64_t(count) + degree + 1;
  return knots > 0 && knots <= INT32_MAX ? std::int32_t(knots) : 0;
}

// Finite and never falling: spans are found by comparing with the knots.
bool KnotsInOrder(const std::vector<double>& knots) {
  // Equal neighbours pass, since clamped ends repeat their knots. NaN needs the isfinite test
  // because every comparison with it is false, so the falling test alone would let it through.
  for (std::size_t k = 0; k < knots.size(); ++k)
    if (!std::isfinite(knots[k]) || (k > 0 && knots[k] < knots[k - 1])) return false;
  return true;
}

}  // namespace

void NURBSPatch::Reset() { *this = NURBSPatch(); }

void NURBSPatch::Setup(std::int32_t t1, std::int32_t du, std::int32_t cu, std::int32_t t2, std::int32_t dv,
                       std::int32_t cv) {
  // Cleared first, because the fills below are skipped for bad counts and would otherwise leave
  // the arrays of an earlier Setup.
  knotsU.clear(), knotsV.clear(), grid.clear();
  tag1 = t1, degreeU = du, countU = cu, tag2 = t2, degreeV = dv, countV = cv;
  // Counts that do not fit an int32 leave the patch invalid, not wrapped.
  knotCountU = KnotCountOf(cu, du);
  knotCountV = KnotCountOf(cv, dv);
  if (knotCountU > 0) knotsU.assign(std::size_t(knotCountU), 1.0);
  if (knotCountV > 0) knotsV.assign(std::size_t(knotCountV), 1.0);
  // Multiplied in 64 bits; a product past int32 leaves the grid empty, which IsValid then refuses
  // by its size.
  const std::int64_t points = std::int64_t(cu) * cv;
  if (cu > 0 && cv > 0 && points <= INT32_MAX) {
    grid.resize(std::size_t(points));
    for (std::int64_t i = 0; i < points; ++i) grid[std::size_t(i)] = std::int32_t(i);
  }
}

std::int32_t NURBSPatch::ControlIndex(std::int32_t row, std::int32_t column) const {
  // With 9 columns, row 2 and column 3 give 3 + 2 * 9 = 21.
  const std::int64_t at = std::int64_t(column) + std::int64_t(row) * countV;
  if (grid.empty() || row < 0 || column < 0 || at >= std::int64_t(grid.size())) return 0;
  return grid[std::size_t(at)];
}

bool NURBSPatch::IsValid(std::int32_t controlPointCount) const {
  if (degreeU <= 0 || degreeV <= 0 || countU <= 0 || countV <= 0) return false;
  // Fewer points than the order: a span would reach past the patch's points.
  if (countU <= degreeU || countV <= degreeV) return false;
  if (!KnotsFit(knotCountU, knotsU, countU, degreeU) || !KnotsFit(knotCountV, knotsV, countV, degreeV)) return false;
  if (!KnotsInOrder(knotsU) || !KnotsInOrder(knotsV)) return false;
  // Both counts are known to be positive here, so the product converts to size_t without a sign
  // problem.
  if (grid.size() != std::size_t(std::int64_t(countU) * countV)) return false;
  for (std::int32_t index : grid)
    if (index < 0 || index >= controlPointCount) return false;
  return true;
}

std::unique_ptr<TrimLoop> TrimLoop::Copy() const {
  auto copy = std::make_unique<TrimLoop>();
  // Null curves are copied as null, so each curve keeps its position in the loop.
  for (const auto& curve : curves) copy->curves.push_back(curve ? curve->Copy() : nullptr);
  copy->controlPoints = CloneOf(controlPoints);
  return copy;
}

void TrimLoop::Free() {
  curves.clear();
  controlPoints.reset();
}

std::vector<ParameterRecord> CopySampleArray(const ParameterRecord* samples, std::int32_t count) {
  if (!samples || count < 1) return {};
  return std::vector<ParameterRecord>(samples, samples + count);
}

std::int32_t NURBSurfaceData::HeldParameterCount() const {
  // A count of 40 over 9 records gives 9, and a negative count gives 0.
  return std::clamp(parameterCount, 0, std::int32_t(parameters.size()));
}

void NURBSurfaceData::Clear() { *this = NURBSurfaceData(); }

void NURBSurfaceData::Copy(const NURBSurfaceData& source) {
  // Without this return, copying a surface onto itself would drop its own pending tessellator.
  if (&source == this) return;
  // Built aside and moved in at the end, so an allocation that throws leaves this surface as it
  // was.
  NURBSurfaceData copy;
  for (const auto& patch : source.patches) copy.patches.push_back(patch ? patch->Copy() : nullptr);
  copy.controlPoints = CloneOf(source.controlPoints);
  for (const auto& loop : source.trimLoops) copy.trimLoops.push_back(loop ? loop->Copy() : nullptr);
  if (source.edgeTable) copy.edgeTable = std::make_unique<EdgeTable>(*source.edgeTable);
  copy.vertices = CloneOf(source.vertices);
  copy.normals = CloneOf(source.normals);
  copy.textureCoordinates = CloneOf(source.textureCoordinates);
  if (source.polygons) copy.polygons = std::make_unique<PolygonSet>(*source.polygons);
  copy.parameterCount = source.parameterCount;
  copy.parameters = CopySampleArray(source.parameters.data(), source.HeldParameterCount());
  *this = std::move(copy);
}

// Leaves the pending tessellator in place, unlike Clear, which resets every field.
void NURBSurfaceData::Free() {
  patches.clear();
  controlPoints.reset();
  for (auto& loop : trimLoops)
    if (loop) loop->Free();
  trimLoops.clear();
  edgeTable.reset();
  vertices.reset();
  normals.reset();
  textureCoordinates.reset();
  polygons.reset();
  parameterCount = 0;
  parameters.clear();
}

// The first patch brings the control list and keeps its grid as it is, replacing any list held
// while there were no patches. With 81 points held, a later grid of 0 to 80 becomes 81 to 161.
void NURBSurfaceData::AddPatch(std::unique_ptr<NURBSPatch> patch, std::unique_ptr<VertexList> points) {
  if (!patch) return;
  if (!patches.empty() && controlPoints) {
    const std::int32_t n = controlPoints->Count();
    if (points) {
      const std::int32_t added = points->Count();
      controlPoints->Resize(n + added);
      for (std::int32_t i = 0; i < added; ++i) {
        // Four values are carried across so that the weight w goes with the point.
        double v[4];
        points->Get(i, v);
        controlPoints->Set(n + i, v);
      }
    }
    for (std::int32_t& index : patch->grid) index += n;
  } else {
    controlPoints = std::move(points);
  }
  patches.push_back(std::move(patch));
}

bool NURBSurfaceData::Regenerate() {
  if (!pendingTessellator) return false;
  // Moved into a local, so the tessellator is deleted on every way out and a level that failed is
  // not tried again.
  const std::unique_ptr<NURBTesselator> tessellator = std::move(pendingTessellator);
  std::unique_ptr<VertexList> newVertices, newNormals, newTexture;
  std::unique_ptr<PolygonSet> newPolygons;
  std::vector<ParameterRecord> newParameters;
  try {
    tessellator->Tesselate(this, &newVertices, &newNormals, &newTexture, &newPolygons, &newParameters);
  } catch (const std::bad_alloc&) {
    // A level too fine to hold: the surface keeps the tessellation it had.
    return false;
  }
  edgeTable.reset();
  vertices = std::move(newVertices);
  normals = std::move(newNormals);
  textureCoordinates = std::move(newTexture);
  polygons = std::move(newPolygons);
  parameters = std::move(newParameters);
  parameterCount = 0;
  if (polygons) edgeTable = PolygonSetBuildEdges(*polygons);
  // The count has to be set before the evaluation below, which reads it through
  // HeldParameterCount. Without samples it stays 0 and the vertices remain where the tessellator
  // put them.
  if (!parameters.empty()) parameterCount = vertices ? vertices->Count() : 0;
  // Samples count the valid patches; one on no valid patch (a damaged knot
  // vector or grid) keeps its vertex as tessellated.
  if (!parameters.empty())
    NurbsEvaluateSamples(parameters.data(), HeldParameterCount(), this);
  return true;
}
