#pragma once
// Groups, coordinates and facets built by hand for the facet stage tests,
// with a clean scene state and a simple camera: focal 100, no offsets,
// window of 640 x 480 sub-samples around the optical axis.
#include <initializer_list>
#include <vector>

#include "renderer/Source/Facets.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/RenderScene.h"
#include "renderer_fixture.h"

class GeometryTest : public RendererTest {
 protected:
  void SetUp() override;

  static void SetFocal(double focal, bool perspective = true);
  // A group made outside the control stream, with the layouts the frame's
  // ray-tracing switch gives.
  static GroupRec* MakeGroup();
  static Coord* AddCoord(GroupRec* g, double x, double y, double z);
  // A facet on the group's coordinates (indices in coordinate order).
  static Facet* AddFacet(GroupRec* g, std::initializer_list<std::uint32_t> vertices, ARGB colour = {255, 200, 100, 50});
  static std::vector<Facet*> Facets(GroupRec* g);
  // A quadrilateral of eye-space corners, as its own coordinates.
  static Facet* AddQuad(GroupRec* g, const double corners[4][3]);
  static void RunStages(GroupRec* g);  // ClipFacets, CalcPerspective, CalcSurfaces
};
