/*
 * Builds small groups of coordinates and facets by hand and runs them through the facet stages.
 * SetUp must come first, since the helpers work on the global scene it resets. A test then makes a
 * group, adds coordinates, adds facets that refer to them by index, and passes the group to
 * RunStages.
 */
#include "geometry_fixture.h"

#include "renderer/Source/FacetStages.h"
#include "renderer/Source/JobDefaults.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RendererTables.h"

void GeometryTest::SetUp() {
  RendererTest::SetUp();
  // Replacing the whole scene discards any earlier camera, so SetFocal has to run after this.
  gRenderScene = RenderScene{};
  gRenderScene.frameWindow = FrameWindow{-240, -320, 240, 320};
  FillByteToUnitTable();
  InitJobDefaults();
  SetFocal(100);
}

void GeometryTest::SetFocal(double focal, bool perspective) {
  CameraProjection& p = gRenderScene.camera.projection;
  p.perspective = perspective;
  p.focal = focal;
  p.inverseFocal = 1 / focal;
  // Without perspective the near limit lies so far back that negative depths still pass it.
  gRenderScene.camera.nearDistance = perspective ? 0.1 : -1e99;
}

GroupRec* GeometryTest::MakeGroup() {
  GroupRec* g = InitGroup(-1, nullptr, false);
  // Set the ray-tracing switch before making the group; its record sizes are fixed here.
  const bool rt = gRenderScene.RayTracingActive;
  SetRecordSizes(g, rt ? kFacetRayTracedSize : kFacetBaseSize, rt ? kCoordRayTracedSize : kCoordBaseSize);
  return g;
}

Coord* GeometryTest::AddCoord(GroupRec* g, double x, double y, double z) {
  Coord* c = GetNewCoord(g);
  c->position[0] = x;
  c->position[1] = y;
  c->position[2] = z;
  return c;
}

Facet* GeometryTest::AddFacet(GroupRec* g, std::initializer_list<std::uint32_t> vertices, ARGB colour) {
  Facet f{};
  f.group = g;
  // Holds the vertex count less one: a quadrilateral stores 3.
  f.flags = static_cast<std::uint32_t>(vertices.size() - 1);
  f.color = colour;
  int k = 0;
  for (std::uint32_t v : vertices) f.vertex[k++] = GetCoordIndex(g, v);
  return GetNewFacet(&f);
}

std::vector<Facet*> GeometryTest::Facets(GroupRec* g) {
  std::vector<Facet*> out;
  FacetWalk walk = WalkFacets(g);
  for (std::uint32_t i = 0; i < g->facetCount; ++i) out.push_back(walk.At(i));
  return out;
}

Facet* GeometryTest::AddQuad(GroupRec* g, const double c[4][3]) {
  // Read before the corners are added: with 8 coordinates present, the quad uses 8 to 11.
  const std::uint32_t first = g->coordCount;
  for (int k = 0; k < 4; ++k) AddCoord(g, c[k][0], c[k][1], c[k][2]);
  return AddFacet(g, {first, first + 1, first + 2, first + 3});
}

void GeometryTest::RunStages(GroupRec* g) {
  ClipFacets(g);
  CalcPerspective(g);
  CalcSurfaces(g);
}
