/*
 * Turns the valid patches of a surface into vertices, normals, parameters and polygons. Both
 * methods here filter the patches first, check that the vertex total fits an int32, fill an
 * Outputs and hand it over at the end. The control method sets positions and normals itself and
 * returns no samples, while the uniform method returns one sample per vertex and leaves both to a
 * later evaluation. Vertices are numbered patch after patch, row by row, and the polygon indices
 * depend on that order.
 */
#include "animator/display/surface/nurbs_tessellators.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "animator/display/surface/nurbs_evaluation.h"
#include "animator/display/surface/nurbs_surface.h"

namespace {

// Keeps the surface's order. A sample's patch number is a position in this list, not in
// surface.patches. Without control points the count is 0, so no patch passes and the callers never
// reach the missing list.
std::vector<const NURBSPatch*> ValidPatches(const NURBSurfaceData& surface) {
  std::vector<const NURBSPatch*> valid;
  const std::int32_t points = surface.controlPoints ? surface.controlPoints->Count() : 0;
  for (const auto& patch : surface.patches)
    if (patch && patch->IsValid(points)) valid.push_back(patch.get());
  return valid;
}

// Step i of n across [0, 1]; a single row or column sits at 0.
double Step(std::int32_t i, std::int32_t n) { return n > 1 ? double(i) / double(n - 1) : 0.0; }

// The outputs are built aside and handed over whole, so a failed allocation
// leaves the caller's fields as they were.
struct Outputs {
  std::unique_ptr<VertexList> positions, normals, parameters;
  std::unique_ptr<PolygonSet> polygons = std::make_unique<PolygonSet>();
  // The count is narrowed to int32 here, so callers must check its range first.
  explicit Outputs(std::int64_t count)
      : positions(std::make_unique<CVertexListVec<Cxyz>>(std::int32_t(count))),
        normals(std::make_unique<CVertexListVec<Cxyz>>(std::int32_t(count))),
        parameters(std::make_unique<CVertexListVec<Cxyz>>(std::int32_t(count))) {}
  void HandOver(std::unique_ptr<VertexList>* p, std::unique_ptr<VertexList>* n, std::unique_ptr<VertexList>* t,
                std::unique_ptr<PolygonSet>* polygonsOut) {
    // Runs at hand-over, when no more polygons will be added.
    polygons->Compact();
    *p = std::move(positions), *n = std::move(normals), *t = std::move(parameters);
    *polygonsOut = std::move(polygons);
  }
};

}  // namespace

bool NURBTesselateControl::Tesselate(NURBSurfaceData* surface, std::unique_ptr<VertexList>* positions,
                                     std::unique_ptr<VertexList>* normals, std::unique_ptr<VertexList>* parameters,
                                     std::unique_ptr<PolygonSet>* polygons, std::vector<ParameterRecord>* samples) {
  const std::vector<const NURBSPatch*> patches = ValidPatches(*surface);
  std::int64_t total = 0;
  for (const NURBSPatch* patch : patches) total += std::int64_t(patch->countU) * patch->countV;
  // Regenerate catches this type and keeps the old tessellation; the throw comes before Outputs
  // would narrow the total.
  if (total > INT32_MAX) throw std::bad_alloc();
  Outputs out(total);
  std::int32_t base = 0;
  NurbsPatchEval record;
  for (const NURBSPatch* patch : patches) {
    NurbsPatchPrepare(*patch, &record, *surface->controlPoints);
    const std::int32_t nu = patch->countU, nv = patch->countV;
    for (std::int32_t i = 0; i < nu; ++i) {
      for (std::int32_t k = 0; k < nv; ++k) {
        const std::int32_t at = base + i * nv + k;
        const double u = Step(i, nu), v = Step(k, nv);
        // The evaluation fills three components of the normal, so the fourth is preset to 1.
        double point[3], normal[4] = {0, 0, 0, 1};
        NurbsSurfacePoint(&record, u, v, point, normal);
        // The evaluated point is not used: the vertex sits on the control point itself, read as
        // four values per point in row-major order.
        const double* control = &record.points[std::size_t(i * nv + k) * 4];
        const double p[4] = {control[0], control[1], control[2], 1};
        const double t[4] = {u, v, 0, 1};
        out.positions->Set(at, p);
        out.normals->Set(at, normal);
        out.parameters->Set(at, t);
        // Lines are polygons of two vertices, with -1 in the unused places. A 4 x 4 patch gives 12
        // lines along each direction, 24 in all.
        if (k + 1 < nv) PolygonSetAddPolygon(out.polygons.get(), at, at + 1, -1, -1);
        if (i + 1 < nu) PolygonSetAddPolygon(out.polygons.get(), at, at + nv, -1, -1);
      }
    }
    base += nu * nv;
  }
  // With no samples, Regenerate evaluates nothing and the net keeps these positions.
  samples->clear();
  out.HandOver(positions, normals, parameters, polygons);
  return true;
}

NURBTesselateUniform::NURBTesselateUniform(std::int32_t countU, std::int32_t countV)
    : countU_(std::max(countU, 2)), countV_(std::max(countV, 2)) {}

// Positions and normals are sized but not set here; Regenerate has them evaluated from the
// samples, which therefore must match the vertices one for one.
bool NURBTesselateUniform::Tesselate(NURBSurfaceData* surface, std::unique_ptr<VertexList>* positions,
                                     std::unique_ptr<VertexList>* normals, std::unique_ptr<VertexList>* parameters,
                                     std::unique_ptr<PolygonSet>* polygons, std::vector<ParameterRecord>* samples) {
  const std::vector<const NURBSPatch*> patches = ValidPatches(*surface);
  const std::int32_t nu = countU_, nv = countV_;
  const std::int64_t perPatch = std::int64_t(nu) * nv;
  // A level of 100000 x 100000 asks for 10^10 vertices and stops here, before anything is
  // allocated.
  if (perPatch * std::int64_t(patches.size()) > INT32_MAX) throw std::bad_alloc();
  Outputs out(perPatch * std::int64_t(patches.size()));
  std::vector<ParameterRecord> grid(std::size_t(perPatch) * patches.size());
  for (std::int32_t p = 0; p < std::int32_t(patches.size()); ++p) {
    const std::int32_t base = p * nu * nv;
    for (std::int32_t r = 0; r < nu; ++r) {
      for (std::int32_t c = 0; c < nv; ++c) {
        const std::int32_t at = base + r * nv + c;
        const double u = Step(r, nu), v = Step(c, nv);
        // If the middle one of three patches is invalid, the third patch's samples carry number 1.
        grid[std::size_t(at)] = {p, float(u), float(v)};
        const double t[4] = {u, v, 0, 1};
        out.parameters->Set(at, t);
        // The corners go round the cell. The last row and column start no quad, so 3 x 5 vertices
        // make 2 * 4 = 8 quads.
        if (r + 1 < nu && c + 1 < nv)
          PolygonSetAddPolygon(out.polygons.get(), at, at + 1, at + nv + 1, at + nv);
      }
    }
  }
  *samples = std::move(grid);
  out.HandOver(positions, normals, parameters, polygons);
  return true;
}
