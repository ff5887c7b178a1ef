// The facet stages on small scenes: clipping and culling, depth planes,
// outline edges, flare occlusion and flat pre-shading.
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

#include "geometry_fixture.h"
#include "later_stage_doubles.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/FacetStages.h"
#include "renderer/Source/Facets.h"
#include "renderer/Source/LensFlares.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/ScanConvert.h"
#include "renderer/Source/UMemory.h"

namespace {

class FacetStagesTest : public GeometryTest {
 protected:
  // A cube of side 2 centred 5 units ahead, its six faces wound alike
  // (counter-clockwise seen from outside).
  static GroupRec* Cube() {
    GroupRec* g = MakeGroup();
    for (int i = 0; i < 8; ++i) {
      // Corners 0 to 3 go round the near face at depth 4: (-1, -1), (1, -1), (1, 1), (-1, 1).
      // Corners 4 to 7 repeat them at depth 6.
      const bool right = i == 1 || i == 2 || i == 5 || i == 6, top = i == 2 || i == 3 || i == 6 || i == 7;
      AddCoord(g, right ? 1 : -1, top ? 1 : -1, i < 4 ? 4 : 6);
    }
    AddFacet(g, {0, 3, 2, 1});  // the face towards the camera
    AddFacet(g, {4, 5, 6, 7});
    AddFacet(g, {0, 4, 7, 3});
    AddFacet(g, {1, 2, 6, 5});
    AddFacet(g, {0, 1, 5, 4});
    AddFacet(g, {3, 7, 6, 2});
    return g;
  }
  // Outlines are facets too, added to the same group and told apart by kFacetOutline.
  static int Lines(GroupRec* g) {
    int n = 0;
    for (Facet* f : Facets(g)) n += (f->flags & kFacetOutline) != 0;
    return n;
  }
  static bool SameColour(ARGB a, ARGB b) {
    return a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue;
  }
};

// The eye looks straight at the near face and sees none of the others from outside. One cull side
// therefore keeps 1 face and the other 5; the set leaves open which side does which.
TEST_F(FacetStagesTest, CullSidesKeepTheFacesTurnedTheirWay) {
  std::set<std::uint32_t> kept;
  for (std::int32_t side : {0, 1, 2}) {
    // The counters add up over groups, so each side starts from zero.
    gRenderScene.counters = FrameCounters{};
    GroupRec* g = Cube();
    g->cullSide = side;
    RunStages(g);
    EXPECT_EQ(Error().kind, 0);
    if (side == 0) {
      EXPECT_EQ(g->facetCount, 6u);
      // The index is the vertex count less one: 3 for quadrilaterals, 1 for lines.
      EXPECT_EQ(gRenderScene.counters.facetsKeptByKind[3], 6u);
      continue;
    }
    kept.insert(g->facetCount);
    EXPECT_EQ(gRenderScene.counters.facetsCulled, 6 - g->facetCount);
    if (g->facetCount == 1) {
      // The one face that looks at the camera: all its vertices at depth 4.
      const Facet* f = Facets(g)[0];
      // After projection the third component is -1 / depth, here -1 / 4. That value is linear
      // across the screen, so a plane can describe it.
      for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(f->vertex[k]->position[2], -0.25);
      EXPECT_DOUBLE_EQ(f->depthPlane[2], -0.25);
      // y = 1 at depth 4 lands on 25, a scale of 100. The rows run from -24 to 25, fifty of them,
      // with the lower bound -25 itself left out.
      EXPECT_EQ(f->firstRow, -24);  // y from -25 to 25
      EXPECT_EQ(f->lastRow, 25);
    }
  }
  EXPECT_EQ(kept, (std::set<std::uint32_t>{1, 5}));
}

TEST_F(FacetStagesTest, AFacetBehindTheNearPlaneIsCulledOrKeptHiddenForRays) {
  for (bool rayTraced : {false, true}) {
    gRenderScene.RayTracingActive = rayTraced;
    gRenderScene.counters = FrameCounters{};
    GroupRec* g = MakeGroup();
    AddCoord(g, 0, 0, -1);
    AddCoord(g, 1, 0, -1);
    // This corner is ahead of the eye but still nearer than the near plane, so the facet counts as
    // culled and not as partly clipped.
    AddCoord(g, 0, 1, 0.05);
    AddFacet(g, {0, 1, 2});
    ClipFacets(g);
    EXPECT_EQ(gRenderScene.counters.facetsCulled, 1u);
    ASSERT_EQ(g->facetCount, rayTraced ? 1u : 0u);
    if (rayTraced) {
      const Facet* f = Facets(g)[0];
      // The flag keeps the facet from being drawn while it stays in the group for the rays.
      EXPECT_TRUE(f->flags & kFacetHidden);
      EXPECT_EQ(FacetClippedCount(f), 1u);
    } else {
      // A group that loses its last facet must not keep an empty chunk.
      EXPECT_EQ(g->firstFacetChunk, nullptr);
    }
  }
}

TEST_F(FacetStagesTest, APartlyClippedQuadrilateralKeepsItsCountAndBecomesAPentagonOnScreen) {
  GroupRec* g = MakeGroup();
  // The third corner is behind the eye. The two sides that meet there are each cut at the near
  // plane, so one corner gives way to two: 4 - 1 + 2 = 5. The record keeps its four vertices, and
  // just the screen copy has five.
  const double q[4][3] = {{-1, -1, 2}, {1, -1, 2}, {1, 1, -3}, {-1, 1, 2}};
  AddQuad(g, q);
  ClipFacets(g);
  ASSERT_EQ(g->facetCount, 1u);
  EXPECT_EQ(FacetClippedCount(Facets(g)[0]), 1u);
  EXPECT_EQ(gRenderScene.counters.facetsPartlyClipped, 1u);
  // The screen facet is built from projected coordinates, so this has to come first.
  CalcPerspective(g);
  ScreenFacet s{};
  BuildScreenFacet(Facets(g)[0], &s, nullptr);
  EXPECT_EQ(s.count, 5);
}

TEST_F(FacetStagesTest, WithRaysAFacetGetsItsEyePlaneAndADegenerateOneIsDropped) {
  gRenderScene.RayTracingActive = true;
  GroupRec* g = MakeGroup();
  AddCoord(g, 0, 0, 5);
  AddCoord(g, 1, 0, 5);
  AddCoord(g, 0, 1, 5);
  AddCoord(g, 2, 0, 5);
  AddFacet(g, {0, 1, 2});  // normal +z: turned towards the eye
  AddFacet(g, {0, 1, 3});  // collinear
  ClipFacets(g);
  ASSERT_EQ(g->facetCount, 1u);
  const Facet* f = Facets(g)[0];
  EXPECT_DOUBLE_EQ(f->plane[0], 0);
  // The plane reads -z + 5: zero on the facet and +5 at the eye. The winding gives +z, so the
  // normal was turned round, which kFacetFlipped records.
  EXPECT_DOUBLE_EQ(f->plane[2], -1);
  EXPECT_DOUBLE_EQ(f->plane[3], 5);
  EXPECT_TRUE(f->flags & kFacetFlipped);
  // The normal runs along z alone, and the axis field holds 3 for it.
  EXPECT_EQ((f->flags & kFacetAxisMask) >> kFacetAxisShift, 3u);
}

// A quadrilateral whose first three vertices are collinear (a vertex in the
// middle of its first side) is a real face: it keeps a plane and is drawn.
TEST_F(FacetStagesTest, AQuadrilateralWithCollinearFirstVerticesIsKept) {
  for (bool rayTraced : {false, true}) {
    SCOPED_TRACE(rayTraced ? "ray traced" : "scan line");
    gRenderScene.RayTracingActive = rayTraced;
    GroupRec* g = MakeGroup();
    const double q[4][3] = {{-1, -1, 5}, {0, -1, 5}, {1, -1, 5}, {0, 1, 5}};
    AddQuad(g, q);
    RunStages(g);
    ASSERT_EQ(g->facetCount, 1u);
    const Facet* f = Facets(g)[0];
    EXPECT_FALSE(f->flags & (kFacetHidden | kFacetEdgeOn));
    // The facet lies at depth 5 throughout, so its depth plane must give -1 / 5 at any screen
    // point; (3, 7) is an arbitrary one.
    EXPECT_DOUBLE_EQ(f->depthPlane[0] * 3 + f->depthPlane[1] * 7 + f->depthPlane[2], -0.2);
    if (rayTraced) {
      EXPECT_DOUBLE_EQ(f->plane[2], -1);
      EXPECT_DOUBLE_EQ(f->plane[3], 5);
    }
  }
}

TEST_F(FacetStagesTest, AFacetOffTheFrameIsDroppedUnlessTheGroupDrawsOutlines) {
  for (bool outlined : {false, true}) {
    gRenderScene.counters = FrameCounters{};
    GroupRec* g = MakeGroup();
    if (outlined) g->flags |= kGroupOutlines;
    // At depth 5, x = 100 lands on 2000, far outside a frame that ends at 320.
    const double q[4][3] = {{100, 0, 5}, {101, 0, 5}, {101, 1, 5}, {100, 1, 5}};
    AddQuad(g, q);
    RunStages(g);
    EXPECT_EQ(gRenderScene.counters.facetsClipped, 1u);
    ASSERT_EQ(g->facetCount, outlined ? 1u : 0u);
    if (outlined) {
      // It stays because its edges may be needed for the outlines, but it must not be drawn.
      EXPECT_TRUE(Facets(g)[0]->flags & kFacetHidden);
    }
  }
}

TEST_F(FacetStagesTest, ALineShorterThanAHundredthGetsAFlatPlaneAtItsNearerEnd) {
  GroupRec* g = MakeGroup();
  AddCoord(g, 0, 0, 4);
  // On screen the line is 0.0004 / 5 * 100 = 0.008 long. A slope taken over so short a length
  // would be meaningless, so both slopes are 0 and the depth is that of the end at 4.
  AddCoord(g, 0.0004, 0, 5);
  Facet* line = AddFacet(g, {0, 1});
  // A line uses vertex slots 0 and 1; its half widths are kept under 2 and 3.
  SetFacetHalfWidth(line, 2, 1);
  SetFacetHalfWidth(line, 3, 1);
  RunStages(g);
  ASSERT_EQ(g->facetCount, 1u);
  const Facet* f = Facets(g)[0];
  EXPECT_EQ(f->depthPlane[0], 0);
  EXPECT_EQ(f->depthPlane[1], 0);
  EXPECT_DOUBLE_EQ(f->depthPlane[2], -0.25);
  EXPECT_EQ(gRenderScene.counters.facetsKeptByKind[1], 1u);
}

TEST_F(FacetStagesTest, BordersOfASingleTriangleBecomeThreeLines) {
  GroupRec* g = MakeGroup();
  g->flags |= kGroupOutlines;
  g->outline.flags = kOutlineBorders;
  g->outline.borderColour = ARGB{255, 1, 2, 3};
  g->outline.borderWidth = 1.5f;
  AddCoord(g, -1, -1, 5);
  AddCoord(g, 1, -1, 5);
  AddCoord(g, 0, 1, 5);
  AddFacet(g, {0, 1, 2});
  RunStages(g);
  // Edges are taken from the facets that the earlier stages left, so RunStages has to come first.
  BuildEdgeOutlines(g);
  ASSERT_EQ(g->facetCount, 4u);
  EXPECT_EQ(Lines(g), 3);
  std::set<std::pair<Coord*, Coord*>> edges;
  for (Facet* f : Facets(g)) {
    if (!(f->flags & kFacetOutline)) continue;
    EXPECT_EQ(FacetVertexCount(f), 2u);
    EXPECT_TRUE(SameColour(f->color, g->outline.borderColour));
    EXPECT_EQ(FacetHalfWidth(f, 2), 1.5f);
    EXPECT_FALSE(f->flags & kFacetExtendedEnds);
    // The lines are made after the other stages have run, so BuildEdgeOutlines has to give them
    // their rows itself.
    EXPECT_NE(f->firstRow, kNoRow);
    // Ordering the two ends makes an edge the same whichever way it runs, so three entries mean
    // three different edges.
    edges.insert(std::minmax(f->vertex[0], f->vertex[1]));
  }
  EXPECT_EQ(edges.size(), 3u);
  EXPECT_EQ(gRenderScene.counters.facetsKeptByKind[1], 3u);
}

TEST_F(FacetStagesTest, ASharedEdgeIsASilhouetteOnlyWhereTheFacetsTurnApart) {
  struct Case {
    const char* name;
    double third[3];  // the second triangle's free corner
    int lines;
  };
  // On screen the shared edge is the line x = 0 and the first triangle's free corner is at -20.
  // The second's is at 20 when flat. Folded, it lands on -0.5 / 4 * 100 = -12.5, on the same side,
  // so that triangle appears wound the other way.
  const Case cases[] = {{"both facing the camera", {1, 0, 5}, 0},
                        {"folded so one faces away", {-0.5, 0, 4}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GroupRec* g = MakeGroup();
    g->flags |= kGroupOutlines;
    g->outline.flags = kOutlineSilhouettes;
    g->outline.silhouetteColour = ARGB{255, 9, 9, 9};
    g->outline.silhouetteWidth = 2;
    AddCoord(g, -1, 0, 5);
    AddCoord(g, 0, -1, 5);
    AddCoord(g, 0, 1, 5);
    AddCoord(g, c.third[0], c.third[1], c.third[2]);
    AddFacet(g, {0, 1, 2});
    AddFacet(g, {2, 1, 3});  // the shared edge runs the other way
    RunStages(g);
    BuildEdgeOutlines(g);
    // The outer edges belong to one facet each but give no lines, as borders are not asked for.
    ASSERT_EQ(Lines(g), c.lines);
    for (Facet* f : Facets(g)) {
      if (!(f->flags & kFacetOutline)) continue;
      // Silhouettes have extended ends, unlike the borders in the test above.
      EXPECT_TRUE(f->flags & kFacetExtendedEnds);
      EXPECT_TRUE(SameColour(f->color, g->outline.silhouetteColour));
      EXPECT_EQ(std::minmax(f->vertex[0], f->vertex[1]), std::minmax(GetCoordIndex(g, 1), GetCoordIndex(g, 2)));
    }
  }
}

TEST_F(FacetStagesTest, WireframeAndThreeFacetEdges) {
  // Three triangles on the edge 0-1, and a fourth triangle with a model flag.
  GroupRec* g = MakeGroup();
  g->flags |= kGroupOutlines;
  AddCoord(g, 0, -1, 5);
  AddCoord(g, 0, 1, 5);
  AddCoord(g, -1, 0, 5);
  AddCoord(g, 1, 0, 5);
  AddCoord(g, 0.5, 0, 4);
  AddCoord(g, 2, 2, 5);
  AddFacet(g, {0, 1, 2});
  AddFacet(g, {1, 0, 3});
  AddFacet(g, {1, 0, 4});
  Facet* flagged = AddFacet(g, {3, 5, 1});
  // This flag does not keep edges out of the borders: 3-5 and 5-1 of this facet are among the
  // lines expected below.
  flagged->flags |= 0x10000;

  g->outline.flags = kOutlineBorders;
  RunStages(g);
  BuildEdgeOutlines(g);
  // Borders: the edge of three facets, and the edges of one facet only
  // (0-2, 2-1, 0-3, 1-4, 4-0, 3-5, 5-1); 1-3 is shared by two.
  EXPECT_EQ(Lines(g), 8);

  GroupRec* w = MakeGroup();
  w->flags |= kGroupOutlines;
  w->outline.flags = kOutlineWireframe;
  AddCoord(w, 1, 0, 5);
  AddCoord(w, 0, 1, 5);
  AddCoord(w, 2, 2, 5);
  AddCoord(w, -1, -1, 5);
  AddFacet(w, {0, 2, 1});
  Facet* marked = AddFacet(w, {0, 1, 3});
  // One marked facet is enough to suppress an edge: 0-1 is left out although the other triangle
  // shares it.
  marked->flags |= 0x20000;
  RunStages(w);
  BuildEdgeOutlines(w);
  // Every edge but those of the flagged facet: 0-2 and 2-1.
  EXPECT_EQ(Lines(w), 2);
}

TEST_F(FacetStagesTest, HiddenFacetsGiveTheirEdgesAndAreDroppedAfterwards) {
  GroupRec* g = MakeGroup();
  g->flags |= kGroupOutlines;
  g->outline.flags = kOutlineBorders;
  g->cullSide = 1;
  // The cube's six faces with cull side 1: hidden faces still close the edges.
  for (int i = 0; i < 8; ++i) {
    const bool right = i == 1 || i == 2 || i == 5 || i == 6, top = i == 2 || i == 3 || i == 6 || i == 7;
    AddCoord(g, right ? 1 : -1, top ? 1 : -1, i < 4 ? 4 : 6);
  }
  for (auto f : {std::array<std::uint32_t, 4>{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {0, 1, 5, 4},
                 {3, 7, 6, 2}}) {
    Facet t{};
    t.group = g;
    // The low bits hold the vertex count less one, so 3 stands for a quadrilateral.
    t.flags = 3;
    for (int k = 0; k < 4; ++k) t.vertex[k] = GetCoordIndex(g, f[k]);
    GetNewFacet(&t);
  }
  RunStages(g);
  // Without outlines the same cube is down to 1 or 5 faces at this point. Dropping the culled ones
  // early would leave edges with a single facet, and these would pass for borders.
  EXPECT_EQ(g->facetCount, 6u);  // kept hidden for their edges
  BuildEdgeOutlines(g);
  // A closed box has no border; the hidden faces are gone.
  EXPECT_EQ(Lines(g), 0);
  EXPECT_LE(g->facetCount, 5u);
  for (Facet* f : Facets(g)) EXPECT_FALSE(f->flags & kFacetHidden);
}

// Coordinates a damaged model can carry: the stages drop such facets, with
// no conversion out of range and nothing read past a record.
TEST_F(FacetStagesTest, FacetsOnDamagedCoordinatesAreDroppedQuietly) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // Runs with and without flat shading, since shading a facet early is one more place where bad
  // coordinates are used.
  for (int flat : {0, 1}) {
    GroupRec* g = MakeGroup();
    g->shadingMode = flat;
    g->flags |= kGroupOutlines | kGroupLightsLines;
    g->outline.flags = kOutlineBorders | kOutlineWireframe | kOutlineSilhouettes;
    AddCoord(g, nan, 0, 5);
    AddCoord(g, 1e300, 0, 5);
    AddCoord(g, 0, 1, 5);
    AddCoord(g, -inf, -1, 5);
    AddCoord(g, 0, 0, nan);
    AddFacet(g, {0, 1, 2});
    AddFacet(g, {1, 2, 3});
    AddFacet(g, {2, 3, 4, 0});
    // A line and a single point, so that records with fewer vertices meet the bad values as well.
    AddFacet(g, {4, 2});
    AddFacet(g, {4});
    RunStages(g);
    BuildEdgeOutlines(g);
    EXPECT_EQ(Error().kind, 0);
    // Whatever survives is taken on through the screen facet, its edges and each row of the frame.
    // No values are compared; the walk just has to finish without harm.
    for (Facet* f : Facets(g)) {
      ScreenFacet s{};
      const std::int32_t band[6] = {-240, -320, 240, 320, 640, 480};
      BuildScreenFacet(f, &s, band);
      CalcEdges(f, &s);
      std::int32_t a, b;
      for (std::int32_t r = -240; r < 240; ++r) SliceEdges(&s, r, &a, &b);
    }
  }
}

class FlareTest : public FacetStagesTest {
 protected:
  // Puts a light straight ahead at depth 10 with its flare still to be tested, listed as the
  // scene's one light. The flare covers -5 to 5 on screen in both directions.
  void SetUp() override {
    FacetStagesTest::SetUp();
    light_.flags = kLightFlarePending;
    light_.position[2] = 10;
    light_.flare = &flare_;
    flare_.screenBounds[0] = flare_.screenBounds[1] = -5;
    flare_.screenBounds[2] = flare_.screenBounds[3] = 5;
    gRenderScene.lights = &light_;
    gRenderScene.lightCount = 1;
    gRenderScene.FlareCount = 1;
  }
  // A wall from y = -10 to 10 at depth z. The group needs kGroupHiddenSurface to take part in
  // hiding flares.
  static GroupRec* Occluder(double left, double right, double z) {
    GroupRec* g = MakeGroup();
    g->flags |= kGroupHiddenSurface;
    const double q[4][3] = {{left, -10, z}, {right, -10, z}, {right, 10, z}, {left, 10, z}};
    AddQuad(g, q);
    return g;
  }
  LightRec light_;
  FlareRec flare_;
};

TEST_F(FlareTest, ALightBehindAFacetLeavesTheFlareList) {
  GroupRec* g = MakeGroup();
  g->flags |= kGroupHiddenSurface;
  AddCoord(g, -10, -10, 5);
  AddCoord(g, 10, -10, 5);
  AddCoord(g, 0, 10, 5);
  AddFacet(g, {0, 1, 2});
  // ClipFacets by itself does the flare test; the later stages are not needed for it.
  ClipFacets(g);
  // A hidden light loses its pending flag and lowers FlareCount together. The two must agree,
  // because the count says whether flares still need testing.
  EXPECT_FALSE(light_.flags & kLightFlarePending);
  EXPECT_TRUE(light_.state & kLightOccluded);
  EXPECT_EQ(gRenderScene.FlareCount, 0);
  EXPECT_EQ(gRenderScene.flareVisibilityList, nullptr);
  // Hiding a light does not use up the facet.
  EXPECT_EQ(g->facetCount, 1u);
}

TEST_F(FlareTest, AQuadrilateralWithCollinearFirstVerticesHidesTheLight) {
  GroupRec* g = MakeGroup();
  g->flags |= kGroupHiddenSurface;
  // The line of sight passes through (0, 0, 5), inside the triangle that the four corners form. A
  // normal taken from the first three would be zero and miss it.
  const double q[4][3] = {{-10, -10, 5}, {0, -10, 5}, {10, -10, 5}, {0, 10, 5}};
  AddQuad(g, q);
  ClipFacets(g);
  EXPECT_FALSE(light_.flags & kLightFlarePending);
  EXPECT_EQ(gRenderScene.FlareCount, 0);
}

TEST_F(FlareTest, ALightInFrontOfTheFacetOrExcludedFromTheGroupStays) {
  struct Case {
    const char* name;
    double z;
    bool excluded;
  };
  // The light is at depth 10, so a wall at 12 is behind it. The excluded wall at 5 is in the way
  // but belongs to a group this light does not act on.
  for (const Case& c : {Case{"in front", 12, false}, Case{"excluded", 5, true}}) {
    SCOPED_TRACE(c.name);
    light_.flags = kLightFlarePending;
    gRenderScene.FlareCount = 1;
    GroupRec* g = Occluder(-10, 10, c.z);
    if (c.excluded) {
      g->lightExclusion = static_cast<std::uint8_t*>(AllocateMemoryBlock(LightMaskSize()));
      std::memset(g->lightExclusion, 0, LightMaskSize());
      // Lights are numbered from the top bit of the first byte, so 0x80 is light 0.
      g->lightExclusion[0] = 0x80;  // light 0
    }
    ClipFacets(g);
    EXPECT_TRUE(light_.flags & kLightFlarePending);
    EXPECT_EQ(gRenderScene.FlareCount, 1);
  }
}

TEST_F(FlareTest, ALightWithASizeHalfCoveredKeepsHalfItsSamples) {
  // Two samples lie on each side of x = 0. The line to (-0.5, 0, 10) crosses depth 5 at x = -0.25,
  // within the first wall, which reaches from -10 to 0.
  float samples[4][3] = {{-0.5f, 0, 10}, {-0.5f, 0.5f, 10}, {0.5f, 0, 10}, {0.5f, 0.5f, 10}};
  light_.radius = 1;
  flare_.samples = samples;
  flare_.sampleCount = 4;
  flare_.visibleSamples = 4;
  GroupRec* g = Occluder(-10, 0, 5);  // covers x < 0 only
  ClipFacets(g);
  EXPECT_EQ(flare_.visibleSamples, 2);
  // A hidden sample is marked by NaN in its depth, so a later facet can tell that it has already
  // been counted off.
  EXPECT_TRUE(std::isnan(samples[0][2]));
  EXPECT_TRUE(std::isnan(samples[1][2]));
  EXPECT_EQ(samples[2][2], 10);
  EXPECT_TRUE(light_.flags & kLightFlarePending);
  // A light that is partly covered stays pending and joins this list.
  EXPECT_EQ(gRenderScene.flareVisibilityList, &light_);
  EXPECT_EQ(gRenderScene.FlareCount, 1);

  // The samples hidden before are not restored between groups: 4 - 2 - 2 = 0, and with none left
  // the light is treated like a hidden one.
  GroupRec* other = Occluder(0, 10, 5);  // and the other half
  ClipFacets(other);
  EXPECT_EQ(flare_.visibleSamples, 0);
  EXPECT_FALSE(light_.flags & kLightFlarePending);
  EXPECT_EQ(gRenderScene.FlareCount, 0);
}

TEST_F(FlareTest, AGroupThatCanNotBeSeenLosesItsFacetsOnlyWhileFlaresAreTested) {
  // At depth 5 the line to the light is at x = 500, clear of a group that ends at 310.
  light_.position[0] = 1000;  // its line of sight passes beside the group
  for (int flares : {1, 0}) {
    light_.flags = kLightFlarePending;
    gRenderScene.FlareCount = flares;
    GroupRec* g = Occluder(300, 310, 5);  // off the frame, not between eye and light
    ClipFacets(g);
    // The group as a whole is thrown out during the flare test. With no flares pending ClipFacets
    // makes no such test, and the facet is left for a later stage.
    EXPECT_EQ(g->facetCount, flares ? 0u : 1u);
    // The test needs the group's box, so it must have been computed on the way; without flares
    // nothing is asked of it.
    EXPECT_TRUE(g->flags & kGroupExtentsValid || !flares);
  }
}

TEST_F(FacetStagesTest, TheBoxOfAGroupIsTestedAgainstTheFrame) {
  GroupRec* g = MakeGroup();
  // The three least coordinates come first, then the three greatest.
  const float box[6] = {-1, -1, 4, 1, 1, 6};
  std::memcpy(g->extents, box, sizeof box);
  EXPECT_TRUE(CheckGroupExtents(g, nullptr));
  Matrix4 away = kIdentityMatrix4;
  // Row 3 of the matrix holds the translation. Even at the far depth 6 the box now starts at 99 /
  // 6 * 100 = 1650, beyond the frame.
  away.m[3][0] = 100;  // moved far to the right
  EXPECT_FALSE(CheckGroupExtents(g, &away));
  Matrix4 behind = kIdentityMatrix4;
  // Depths 4 to 6 become -16 to -14, all behind the eye.
  behind.m[3][2] = -20;
  EXPECT_FALSE(CheckGroupExtents(g, &behind));
  Matrix4 around = kIdentityMatrix4;
  around.m[3][2] = -5;  // the eye inside the box: its near faces are clipped, not lost
  EXPECT_TRUE(CheckGroupExtents(g, &around));
}

TEST_F(FacetStagesTest, GroupExtentsAreComputedOnceUntilTheCoordinatesMove) {
  GroupRec* g = MakeGroup();
  AddCoord(g, 1, -2, 3);
  AddCoord(g, -4, 5, 0.5);
  AddCoord(g, 0, 0, 9);
  CalcGroupExtents(g);
  EXPECT_EQ(std::vector<float>(g->extents, g->extents + 6), (std::vector<float>{-4, -2, 0.5f, 1, 5, 9}));
  // Moving a coordinate does not refresh the box: the next call still sees the valid flag and
  // keeps 1. Code that moves coordinates has to clear kGroupExtentsValid, as done below.
  GetCoordIndex(g, 0)->position[0] = 50;
  CalcGroupExtents(g);
  EXPECT_EQ(g->extents[3], 1);
  g->flags &= ~kGroupExtentsValid;
  CalcGroupExtents(g);
  EXPECT_EQ(g->extents[3], 50);
}

// Flat shading on the group's own block would shade each facet with what
// the facets before it left there: shading without a specular amount clears
// the amount in the block it is given.
TEST_F(FacetStagesTest, FlatShadingShadesEveryFacetOnAFreshCopyOfTheAttributes) {
  // With ambient light at 1 a facet keeps its own colour, so both facets must come out exactly as
  // they went in.
  for (float& c : gRenderScene.ambientColour) c = 1;
  GroupRec* g = MakeGroup();
  g->shadingMode = 1;
  g->attributeFlags = 0x80000000u;
  g->attributes.word[30] = 1;
  g->attributes.word[39] = 0.5f;
  const GroupAttributes before = g->attributes;
  AddCoord(g, -1, -1, 5);
  AddCoord(g, 1, -1, 5);
  AddCoord(g, 0, 1, 5);
  const ARGB colour{255, 200, 100, 50};
  AddFacet(g, {0, 2, 1}, colour);
  // Identical to the first, so any difference between the two comes from what shading the first
  // left behind.
  AddFacet(g, {0, 2, 1}, colour);
  ClipFacets(g);
  ASSERT_EQ(g->facetCount, 2u);
  for (Facet* f : Facets(g)) EXPECT_TRUE(SameColour(f->color, colour));
  // The group's own block must come through untouched, byte for byte.
  EXPECT_EQ(std::memcmp(&g->attributes, &before, sizeof before), 0);

  // A frame that writes a z-buffer shades nothing flat.
  for (float& c : gRenderScene.ambientColour) c = 0;
  gRenderScene.DepthOutput = true;
  GroupRec* depth = MakeGroup();
  depth->shadingMode = 1;
  AddCoord(depth, -1, -1, 5);
  AddCoord(depth, 1, -1, 5);
  AddCoord(depth, 0, 1, 5);
  AddFacet(depth, {0, 2, 1}, ARGB{255, 1, 2, 3});
  ClipFacets(depth);
  EXPECT_TRUE(SameColour(Facets(depth)[0]->color, ARGB{255, 1, 2, 3}));
}

}  // namespace

// The stages judge blocks of facets on the render threads and pack them on
// one: every thread count leaves the same facets, in the same order, with
// the same records and counts.
TEST_F(FacetStagesTest, ManyFacetsComeOutAlikeOnOneThreadAndOnSixteen) {
  // A group of many facets of every fate, in a repeating pattern: kept,
  // culled behind the near plane, partly clipped, off the frame, turned away
  // and degenerate.
  auto manyFacets = [](std::int32_t count) {
    GroupRec* g = MakeGroup();
    for (std::int32_t i = 0; i < count; ++i) {
      const double x = (i % 97) * 0.02 - 1, y = (i % 89) * 0.02 - 1;
      const double z[6] = {5, -1, 2, 5, 5, 5};
      // By kind: 0 is kept, 1 is behind the eye, 2 has its third corner at -3, 3 is moved by 40
      // and lands near 800 on screen, 4 is wound the other way, and 5 has no height.
      const int kind = i % 6;
      const double off = kind == 3 ? 40 : 0;
      const std::uint32_t base = std::uint32_t(4 * i);
      AddCoord(g, x + off, y, z[kind]);
      AddCoord(g, x + off + 0.1, y, z[kind]);
      AddCoord(g, x + off + 0.1, y + (kind == 5 ? 0 : 0.1), kind == 2 ? -3 : z[kind]);
      AddCoord(g, x + off, y + (kind == 5 ? 0 : 0.1), z[kind]);
      // Each facet has four coordinates of its own, so nothing is shared between the blocks the
      // threads work on.
      if (kind == 4)
        AddFacet(g, {base, base + 1, base + 2, base + 3});
      else
        AddFacet(g, {base, base + 3, base + 2, base + 1});
    }
    g->cullSide = 1;
    return g;
  };
  const std::int32_t saved = RendererPreferences().threadCount;
  constexpr std::int32_t kFacets = 70000;  // more than two blocks
  struct Outcome {
    std::vector<std::vector<unsigned char>> records;
    FrameCounters counters;
  };
  auto run = [&](std::int32_t threads, bool rayTraced) {
    RendererPreferences().threadCount = threads;
    gRenderScene.RayTracingActive = rayTraced;
    gRenderScene.counters = FrameCounters{};
    GroupRec* g = manyFacets(kFacets);
    RunStages(g);
    Outcome o;
    for (Facet* f : Facets(g)) {
      // The group's own pointers as coordinate numbers, so that two groups compare.
      std::vector<unsigned char> bytes(g->facetSize);
      std::memcpy(bytes.data(), f, g->facetSize);
      Facet* copy = reinterpret_cast<Facet*>(bytes.data());
      // The two runs build separate groups, so addresses differ even when the facets agree. The
      // group is cleared and each vertex becomes its coordinate number plus one, which leaves 0
      // for an empty slot.
      copy->group = nullptr;
      for (Coord*& v : copy->vertex) v = reinterpret_cast<Coord*>(std::uintptr_t(v ? GetIndexCoord(g, v) + 1 : 0));
      o.records.push_back(std::move(bytes));
    }
    o.counters = gRenderScene.counters;
    return o;
  };
  for (bool rayTraced : {false, true}) {
    SCOPED_TRACE(rayTraced ? "ray traced" : "scan line");
    const Outcome one = run(1, rayTraced), many = run(16, rayTraced);
    // Put back before the checks, because a failing ASSERT leaves the test at once and would pass
    // 16 threads on to later tests.
    RendererPreferences().threadCount = saved;
    EXPECT_EQ(Error().kind, 0);
    // Every fate occurs, and the kept facets are some but not all.
    EXPECT_GT(one.counters.facetsCulled, 0u);
    EXPECT_GT(one.counters.facetsClipped, 0u);
    EXPECT_GT(one.counters.facetsPartlyClipped, 0u);
    EXPECT_GT(one.records.size(), 0u);
    EXPECT_LT(one.records.size(), std::size_t(kFacets));
    ASSERT_EQ(many.records.size(), one.records.size());
    // Compared in order, so facets that are right but packed in another sequence fail too.
    EXPECT_TRUE(many.records == one.records);
    EXPECT_EQ(std::memcmp(&many.counters, &one.counters, sizeof one.counters), 0);
  }
}
