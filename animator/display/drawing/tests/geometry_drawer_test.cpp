/*
 * Checks what the drawer sends to an engine that records the calls made to it, so results are read
 * from lists of draws, vertices, normals and colours. The drawer's second constructor argument
 * picks the path: true hands over index arrays in batches, false sends vertices one at a time. A
 * pass returns true when it ran to its end and false when an interrupt stopped it; the drawer then
 * holds the place where the next call goes on. Deadlines are tested on a clock that moves only
 * when told to.
 */
#include "animator/display/drawing/geometry_drawer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "animator/display/drawing/engine_guards.h"
#include "base/ticks.h"
#include "recording_engine.h"

namespace {

using drawer_test::RecordingEngine;

// A virtual clock the interrupts read.
std::uint64_t gNow = 0;
// Puts a clock that stands still in place of the tick source for the life of the object. The sleep
// callback moves the time on instead of waiting. The destructor must put the old source back, or
// later tests would run on a frozen clock.
struct VirtualClock {
  VirtualClock() {
    gNow = 1000ull * 16666667ull;
    previous = FWSetTickSource({[] { return gNow; }, [](std::uint64_t ns) { gNow += ns; }});
  }
  ~VirtualClock() { FWSetTickSource(previous); }
  // One tick is 16666667 ns, a sixtieth of a second, so 6 ticks add 100000002 ns.
  void AdvanceTicks(int n) { gNow += std::uint64_t(n) * 16666667ull; }
  FWTickSource previous;
};

// Stops every drawing it is asked about.
struct StopAlways : DisplayDrawInterrupt {
  // A deadline this far in the past counts as due at the first poll, so a test needs no clock to
  // get its stop.
  StopAlways() : DisplayDrawInterrupt(0) { deadline = -1000000; }
  bool ShouldInterrupt() override {
    ++asked;
    return true;
  }
  int asked = 0;
};

// Makes count points in rows of 50, all in z = 0: number 1024 lies at (24, 20). Up to 50 points
// share one line, so triangles built on Grid(3) have no area, which is enough for tests that count
// calls but not for those that need a computed normal.
std::unique_ptr<CVertexListVec<Fxyz>> Grid(int count) {
  auto list = std::make_unique<CVertexListVec<Fxyz>>();
  for (int i = 0; i < count; ++i) {
    const double p[3] = {double(i % 50), double(i / 50), 0};
    list->PushBack(p);
  }
  return list;
}

TEST(GeometryDrawerTest, SegmentBufferFlushesFullBatchesAndTheRest) {
  RecordingEngine engine;
  GeometryDrawer drawer(&engine, true);
  auto vertices = Grid(3001);
  EdgeTable edges;
  // A chain of 3000 segments over 3001 points, to be cut as 1024 + 1024 + 952.
  for (int i = 0; i < 3000; ++i) edges.push_back({i, i + 1, -1, -1, -1});
  drawer.vertices = vertices.get();
  drawer.edges = &edges;
  EXPECT_TRUE(drawer.DrawWireShape());
  ASSERT_EQ(engine.draws.size(), 3u);
  EXPECT_EQ(engine.draws[0].count, 1024);
  EXPECT_EQ(engine.draws[1].count, 1024);
  EXPECT_EQ(engine.draws[2].count, 952);
  for (const auto& d : engine.draws) EXPECT_EQ(d.kind, 2);
  // Segments are copied into the batch as two vertices each and numbered from 0 again after every
  // flush, so the last index is 1903 and not a number from the vertex list.
  EXPECT_EQ(engine.draws[2].indices.back(), 2u * 952 - 1);

  // Without arrays the same segments go vertex by vertex in one primitive.
  RecordingEngine immediate;
  GeometryDrawer direct(&immediate, false);
  direct.vertices = vertices.get();
  direct.edges = &edges;
  EXPECT_TRUE(direct.DrawWireShape());
  EXPECT_EQ(immediate.vertices.size(), 6000u);
  EXPECT_EQ(immediate.primitives, std::vector<int>{2});
}

// A full batch is flushed and only then is the interrupt asked. Point 1024, for which there was no
// room, is not yet drawn, so it is the one to resume with; otherwise it would be lost or drawn
// twice.
TEST(GeometryDrawerTest, InterruptedBatchResumesWithTheElementThatDidNotFit) {
  RecordingEngine engine;
  GeometryDrawer drawer(&engine, true);
  auto vertices = Grid(1500);
  drawer.vertices = vertices.get();
  StopAlways stop;
  drawer.interrupt = &stop;
  EXPECT_FALSE(drawer.Draw(1));
  ASSERT_EQ(engine.draws.size(), 1u);
  EXPECT_EQ(engine.draws[0].count, 1024);
  EXPECT_EQ(drawer.resumeIndex, 1024);
  drawer.interrupt = nullptr;
  EXPECT_TRUE(drawer.Draw(1));
  ASSERT_EQ(engine.draws.size(), 2u);
  // The remaining 1500 - 1024 points. Their indices point straight into the vertex list, so they
  // start at 1024, and a finished pass sets the resume index back to 0 for the next full drawing.
  EXPECT_EQ(engine.draws[1].count, 476);
  EXPECT_EQ(engine.draws[1].indices.front(), 1024u);
  EXPECT_EQ(drawer.resumeIndex, 0);
}

// The interrupt is asked after 200 elements and not before the first, so even one that stops each
// time lets the drawing advance: 200, then 400, then all 450 points over three calls. The engine's
// list grows across the calls, so the counts are running totals.
TEST(GeometryDrawerTest, ImmediatePassesCheckEveryTwoHundredElements) {
  RecordingEngine engine;
  GeometryDrawer drawer(&engine, false);
  auto vertices = Grid(450);
  drawer.vertices = vertices.get();
  StopAlways stop;
  drawer.interrupt = &stop;
  EXPECT_FALSE(drawer.Draw(1));
  EXPECT_EQ(engine.vertices.size(), 200u);
  EXPECT_FALSE(drawer.Draw(1));
  EXPECT_EQ(engine.vertices.size(), 400u);
  EXPECT_TRUE(drawer.Draw(1));
  EXPECT_EQ(engine.vertices.size(), 450u);
}

// Two quads folded along the edge (1, 2): polygon 0 faces +z, polygon 1
// faces +z or -z as asked.
struct Fold {
  explicit Fold(bool secondBack) {
    const double p[6][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 0}};
    for (const auto& q : p) vertices.PushBack(q);
    PolygonSetAddPolygon(&polygons, 0, 1, 2, 3);
    PolygonSetAddPolygon(&polygons, 1, 4, 5, 2);
    // The fold exists only in these normals: the positions stay flat in z = 0. The two quads have
    // 8 sides between them, and since (1, 2) is shared, the table holds 7 edges.
    polygons.normals = {{0, 0, 1}, {0, 0, secondBack ? -1.0f : 1.0f}};
    edges = PolygonSetBuildEdges(polygons);
  }
  CVertexListVec<Fxyz> vertices;
  PolygonSet polygons;
  std::unique_ptr<EdgeTable> edges;
};

TEST(GeometryDrawerTest, SilhouetteStyleDrawsSharedEdgesBetweenFrontAndBack) {
  for (bool secondBack : {false, true}) {
    Fold fold(secondBack);
    RecordingEngine engine;
    engine.cullMode = 2;
    std::vector<int> cullDuring;
    // Stands in for the engine's facing test, calling a normal that points to -z culled when asked
    // with mode 1. It also notes the engine's own cull mode at that moment, which must be 0 while
    // the drawer sorts front from back.
    engine.culled = [&](const Engine3D::Fxyz&, const Engine3D::Fxyz& n, int mode) {
      cullDuring.push_back(engine.cullMode);
      return mode == 1 && n.z < 0;
    };
    GeometryDrawer drawer(&engine, false);
    drawer.vertices = &fold.vertices;
    drawer.polygons = &fold.polygons;
    drawer.edges = fold.edges.get();
    EXPECT_TRUE(drawer.Draw(2));
    // Six border edges always; the shared edge only across the fold.
    EXPECT_EQ(engine.vertices.size(), secondBack ? 14u : 12u);
    for (int mode : cullDuring) EXPECT_EQ(mode, 0);
    EXPECT_EQ(engine.cullMode, 2);  // restored
  }
  // Without an edge table: back-face culling on and polygon outlines.
  Fold fold(false);
  RecordingEngine engine;
  engine.cullMode = 0;
  int cullSeen = -1;
  engine.culled = [&](const Engine3D::Fxyz&, const Engine3D::Fxyz&, int) {
    cullSeen = engine.cullMode;
    return false;
  };
  GeometryDrawer drawer(&engine, false);
  drawer.vertices = &fold.vertices;
  drawer.polygons = &fold.polygons;
  EXPECT_TRUE(drawer.Draw(2));
  EXPECT_EQ(cullSeen, 1);
  // Each quad draws its own 4 sides, 2 x 4 x 2 vertices, so the shared edge is sent twice here,
  // unlike with the table.
  EXPECT_EQ(engine.vertices.size(), 16u);
  EXPECT_EQ(engine.cullMode, 0);
}

TEST(GeometryDrawerTest, PolygonStrideSelectsPolygons) {
  auto vertices = Grid(3);
  PolygonSet polygons;
  for (int i = 0; i < 10; ++i) PolygonSetAddPolygon(&polygons, 0, 1, 2, -1);
  // Marks polygons 4 and 7, which a stride of -1 selects. A stride of 3 ignores the marks and
  // takes polygons 0, 3, 6 and 9, and 0 takes all ten.
  polygons.SetFlagBit(4, 0);
  polygons.SetFlagBit(7, 0);
  struct Case {
    int stride;
    int drawn;
  } cases[] = {{0, 10}, {3, 4}, {-1, 2}};
  for (const Case& c : cases) {
    RecordingEngine engine;
    GeometryDrawer drawer(&engine, true);
    drawer.vertices = vertices.get();
    drawer.polygons = &polygons;
    drawer.polygonStride = c.stride;
    EXPECT_TRUE(drawer.Draw(8));
    ASSERT_EQ(engine.draws.size(), 1u) << c.stride;
    EXPECT_EQ(engine.draws[0].count, c.drawn) << c.stride;
  }
}

// Style 7 shades each polygon with one normal even though the drawer has vertex normals. They are
// taken away only for the pass, so the pointer must be back afterwards or a later style 8 drawing
// would lose its smooth shading.
TEST(GeometryDrawerTest, StyleSevenWithholdsVertexNormalsAndRestoresThem) {
  auto vertices = Grid(4);
  CVertexListVec<Fxyz> normals(4);
  PolygonSet polygons;
  PolygonSetAddPolygon(&polygons, 0, 1, 2, 3);
  PolygonSetAddPolygon(&polygons, 0, 1, 2, -1);
  RecordingEngine engine;
  GeometryDrawer drawer(&engine, false);
  drawer.vertices = vertices.get();
  drawer.normals = &normals;
  drawer.polygons = &polygons;
  EXPECT_TRUE(drawer.Draw(7));
  EXPECT_EQ(engine.normalCalls, 2);  // one polygon normal each, no vertex normals
  EXPECT_EQ(drawer.normals, &normals);
  EXPECT_EQ(engine.shadingMode, 1);  // restored

  RecordingEngine smooth;
  GeometryDrawer other(&smooth, false);
  other.vertices = vertices.get();
  other.normals = &normals;
  other.polygons = &polygons;
  EXPECT_TRUE(other.Draw(8));
  // The quad sends 4 normals and the triangle 3, against one for each polygon in style 7.
  EXPECT_EQ(smooth.normalCalls, 7);  // every vertex its normal
}

TEST(GeometryDrawerTest, AnyColourByteChangeStartsABatch) {
  auto vertices = Grid(3);
  PolygonSet polygons;
  PolygonSetAddPolygon(&polygons, 0, 1, 2, -1);
  PolygonSetAddPolygon(&polygons, 0, 1, 2, -1);
  PolygonSetAddPolygon(&polygons, 0, 1, 2, -1);
  // The first byte is not drawn and red is the second, yet batches are split by comparing all
  // four. Polygon 0 therefore stands alone although it looks the same as the others, while 1 and 2
  // share a batch.
  polygons.colours[0] = {1, 10, 20, 30};
  polygons.colours[1] = {2, 10, 20, 30};  // differs in the byte not drawn
  polygons.colours[2] = {2, 10, 20, 30};
  RecordingEngine engine;
  GeometryDrawer drawer(&engine, true);
  drawer.vertices = vertices.get();
  drawer.polygons = &polygons;
  drawer.perPolygonColours = true;
  EXPECT_TRUE(drawer.Draw(8));
  ASSERT_EQ(engine.draws.size(), 2u);
  EXPECT_EQ(engine.draws[0].count, 1);
  EXPECT_EQ(engine.draws[1].count, 2);
  ASSERT_GE(engine.colours.size(), 2u);
  EXPECT_NEAR(engine.colours.back().r, 10 / 255.0f, 1e-6);
}

TEST(GeometryDrawerTest, OutlinesOfTrianglesQuadsAndPoints) {
  auto vertices = Grid(4);
  PolygonSet polygons;
  // An index of -1 marks an unused corner, so this polygon is a single point and goes out as kind
  // 1. The triangle after it needs lines, kind 2, which forces a second batch.
  PolygonSetAddPolygon(&polygons, 3, -1, -1, -1);
  PolygonSetAddPolygon(&polygons, 0, 1, 2, -1);
  RecordingEngine engine;
  GeometryDrawer drawer(&engine, true);
  drawer.vertices = vertices.get();
  drawer.polygons = &polygons;
  EXPECT_TRUE(drawer.Draw(3));
  ASSERT_EQ(engine.draws.size(), 2u);
  EXPECT_EQ(engine.draws[0].kind, 1);
  EXPECT_EQ(engine.draws[1].kind, 2);
  // The outline closes on its first corner: three segments, six indices.
  EXPECT_EQ(engine.draws[1].indices, (std::vector<std::uint32_t>{0, 1, 1, 2, 2, 0}));

  RecordingEngine direct;
  GeometryDrawer immediate(&direct, false);
  immediate.vertices = vertices.get();
  PolygonSet quad;
  PolygonSetAddPolygon(&quad, 0, 1, 2, 3);
  immediate.polygons = &quad;
  EXPECT_TRUE(immediate.Draw(3));
  EXPECT_EQ(direct.vertices.size(), 8u);
}

// A lit outline (style 6) is lit by a normal of its own: the vertex
// normals when there are some, else its polygon's (an edge's first face's),
// sent before its lines.
TEST(GeometryDrawerTest, LitOutlinesWithoutVertexNormalsAreLitByTheirPolygonsNormal) {
  auto vertices = std::make_unique<CVertexListVec<Fxyz>>();
  // The origin and one point on each axis, so that the two triangles have area and their computed
  // normals lie along z and y.
  for (const auto& p : {std::array<double, 3>{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}) vertices->PushBack(p.data());
  PolygonSet polygons;
  PolygonSetAddPolygonWithNormal(&polygons, 0, 1, 2, -1, *vertices);  // in z = 0
  PolygonSetAddPolygonWithNormal(&polygons, 0, 3, 1, -1, *vertices);  // in y = 0
  for (int style : {3, 6}) {
    SCOPED_TRACE(style);
    RecordingEngine engine;
    GeometryDrawer drawer(&engine, false);
    drawer.vertices = vertices.get();
    drawer.polygons = &polygons;
    EXPECT_TRUE(drawer.Draw(style));
    ASSERT_EQ(engine.vertices.size(), 12u);
    ASSERT_EQ(engine.normalsSent.size(), 2u);
    // The first number of each pair is how many vertices had been sent before the normal. Polygon
    // 0's comes before everything, polygon 1's after the 3 segments, or 6 vertices, of polygon 0.
    EXPECT_EQ(engine.normalsSent[0].first, 0u);
    EXPECT_EQ(engine.normalsSent[1].first, 6u);
    const Engine3D::Fxyz& a = engine.normalsSent[0].second;
    const Engine3D::Fxyz& b = engine.normalsSent[1].second;
    // Only the axis of the normal matters here, so its sign is dropped.
    EXPECT_FLOAT_EQ(std::abs(a.z), 1.0f);
    EXPECT_FLOAT_EQ(std::abs(b.y), 1.0f);
  }
  // With an edge table the edges take their first face's normal; an edge
  // without a face gets none.
  EdgeTable edges(3);
  // The third and fourth numbers are the faces on either side. Edge 0 has both faces and takes the
  // normal of polygon 0, edge 1 has polygon 1 alone, and edge 2 has none, so 6 vertices come with
  // only 2 normals.
  edges[0] = {0, 1, 0, 1, -1};
  edges[1] = {0, 3, 1, -1, -1};
  edges[2] = {2, 3, -1, -1, -1};
  {
    RecordingEngine engine;
    GeometryDrawer drawer(&engine, false);
    drawer.vertices = vertices.get();
    drawer.polygons = &polygons;
    drawer.edges = &edges;
    engine.cullMode = 0;
    EXPECT_TRUE(drawer.Draw(6));
    ASSERT_EQ(engine.vertices.size(), 6u);
    ASSERT_EQ(engine.normalsSent.size(), 2u);
    EXPECT_EQ(engine.normalsSent[0].first, 0u);
    EXPECT_FLOAT_EQ(std::abs(engine.normalsSent[0].second.z), 1.0f);
    EXPECT_EQ(engine.normalsSent[1].first, 2u);
    EXPECT_FLOAT_EQ(std::abs(engine.normalsSent[1].second.y), 1.0f);
  }
  auto vertexNormals = std::make_unique<CVertexListVec<Fxyz>>();
  for (int i = 0; i < 4; ++i) vertexNormals->PushBack(std::array<double, 3>{0, 0, 1}.data());
  RecordingEngine engine;
  GeometryDrawer drawer(&engine, false);
  drawer.vertices = vertices.get();
  drawer.normals = vertexNormals.get();
  drawer.polygons = &polygons;
  EXPECT_TRUE(drawer.Draw(6));
  EXPECT_EQ(engine.normalsSent.size(), engine.vertices.size());  // one per vertex, none per polygon
}

TEST(GeometryDrawerTest, BatchesChangeKindAndImmediateColoursSwitchPrimitives) {
  auto vertices = Grid(4);
  PolygonSet polygons;
  PolygonSetAddPolygon(&polygons, 0, 1, 2, -1);
  PolygonSetAddPolygon(&polygons, 0, 1, 2, -1);
  PolygonSetAddPolygon(&polygons, 0, 1, 2, 3);
  RecordingEngine engine;
  GeometryDrawer drawer(&engine, true);
  drawer.vertices = vertices.get();
  drawer.polygons = &polygons;
  EXPECT_TRUE(drawer.Draw(8));
  // The two triangles share a batch; the quad has another vertex count and needs its own.
  ASSERT_EQ(engine.draws.size(), 2u);
  EXPECT_EQ(engine.draws[0].kind, 3);
  EXPECT_EQ(engine.draws[0].count, 2);
  EXPECT_EQ(engine.draws[1].kind, 4);

  // Immediate drawing ends the running primitive for a new colour and for a
  // new vertex count.
  polygons.colours[1] = {0, 1, 2, 3};
  RecordingEngine direct;
  GeometryDrawer immediate(&direct, false);
  immediate.vertices = vertices.get();
  immediate.polygons = &polygons;
  immediate.perPolygonColours = true;
  EXPECT_TRUE(immediate.Draw(8));
  // The triangles no longer share a primitive, because a colour change ends the running one; the
  // quad would start a new one in any case.
  EXPECT_EQ(direct.primitives, (std::vector<int>{3, 3, 4}));
  EXPECT_EQ(direct.colours.size(), 3u);  // white, the second polygon's, white again
}

// An engine that replays its cached drawing.
struct ReplayingEngine : RecordingEngine {
  // False tells the drawer that the engine has replayed its stored list. The drawer must then send
  // no vertices and leave out the matching end call, which is why the ends are counted.
  bool BeginDisplayList(int) override { return false; }
  void EndDisplayList(int) override { ++ends; }
  int ends = 0;
};

TEST(GeometryDrawerTest, AReplayedDisplayListDrawsNothingMore) {
  auto vertices = Grid(10);
  ReplayingEngine engine;
  GeometryDrawer drawer(&engine, false);
  drawer.vertices = vertices.get();
  drawer.displayList = 7;
  EXPECT_TRUE(drawer.Draw(1));
  EXPECT_TRUE(engine.vertices.empty());
  EXPECT_EQ(engine.ends, 0);
}

TEST(GeometryDrawerTest, VertexNormalsSkipBackFacingVertices) {
  CVertexListVec<Fxyz> vertices, normals;
  const double p[2][3] = {{0, 0, 0}, {1, 0, 0}}, n[2][3] = {{0, 0, 1}, {0, 0, -1}};
  for (int i = 0; i < 2; ++i) vertices.PushBack(p[i]), normals.PushBack(n[i]);
  RecordingEngine engine;
  engine.culled = [](const Engine3D::Fxyz&, const Engine3D::Fxyz& normal, int) { return normal.z < 0; };
  GeometryDrawer drawer(&engine, false);
  drawer.vertices = &vertices;
  drawer.normals = &normals;
  EXPECT_TRUE(drawer.DrawNormals(2));
  ASSERT_EQ(engine.vertices.size(), 2u);
  // The line runs from the vertex along its normal by the length passed in: (0, 0, 0) to (0, 0,
  // 2). The second vertex, whose normal points to -z, sends nothing.
  EXPECT_EQ(engine.vertices[1].z, 2.0f);
  EXPECT_EQ(engine.shadingMode, 1);
}

TEST(GeometryDrawerTest, RegionOutlineAndEdgeSegments) {
  RegionBox box;
  box.kind = 3;
  RecordingEngine engine;
  GeometryDrawer drawer(&engine, false);
  drawer.region = &box;
  EXPECT_TRUE(drawer.DrawWireShape());
  EXPECT_EQ(engine.vertices.size(), 30u);  // 15 segments

  auto vertices = Grid(3);
  // The first entry names no vertices and must be passed over rather than looked up, which leaves
  // 2 segments and 4 vertices.
  EdgeTable edges = {{-1, -1, -1, -1, -1}, {0, 1, -1, -1, -1}, {1, 2, -1, -1, -1}};
  RecordingEngine wires;
  GeometryDrawer edgeDrawer(&wires, false);
  edgeDrawer.vertices = vertices.get();
  edgeDrawer.edges = &edges;
  EXPECT_TRUE(edgeDrawer.DrawWireShape());
  EXPECT_EQ(wires.vertices.size(), 4u);
}

// This pass asks before its first normal, unlike the point pass, which draws 200 elements first.
// Nothing may reach the engine when the answer is to stop, and a second call without the interrupt
// draws both lines from the beginning.
TEST(GeometryDrawerTest, DrawNormalsStopsAtOnceWhenTheInterruptIsDue) {
  auto vertices = Grid(2);
  CVertexListVec<Fxyz> normals;
  const double up[3] = {0, 0, 1};
  normals.PushBack(up);
  normals.PushBack(up);
  RecordingEngine engine;
  engine.cullMode = 0;
  GeometryDrawer drawer(&engine, false);
  drawer.vertices = vertices.get();
  drawer.normals = &normals;
  StopAlways stop;
  drawer.interrupt = &stop;
  EXPECT_FALSE(drawer.DrawNormals(2));
  EXPECT_TRUE(engine.vertices.empty());
  drawer.interrupt = nullptr;
  EXPECT_TRUE(drawer.DrawNormals(2));
  ASSERT_EQ(engine.vertices.size(), 4u);
  EXPECT_EQ(engine.vertices[1].z, 2.0f);
}

TEST(GeometryDrawerTest, GuardsRestoreTheEngineWhenAPassThrows) {
  auto vertices = Grid(3);
  // The list is empty, so the very first vertex throws, after the primitive has been opened.
  VertexColorList tooShort;  // every colour lookup throws
  RecordingEngine engine;
  // Values other than the usual ones, so that putting back the old state can be told from
  // resetting to a default.
  engine.cullMode = 2, engine.shadingMode = 3;
  GeometryDrawer drawer(&engine, false);
  drawer.vertices = vertices.get();
  drawer.colours = &tooShort;
  EXPECT_THROW(drawer.Draw(1), std::out_of_range);
  EXPECT_EQ(engine.cullMode, 2);
  EXPECT_EQ(engine.shadingMode, 3);
  EXPECT_EQ(engine.calls.back(), "end");  // the open primitive was closed
  {
    DepthFunctionGuard depth(&engine, 1);
    LineWidthGuard width(&engine, 3.0f);
    ShadingModeGuard shading(&engine, 0);
    EXPECT_EQ(engine.depthFunction, 1);
    EXPECT_EQ(engine.lineWidth, 3.0f);
  }
  // The guards have left their scope. Depth function and line width return to what the engine
  // started with, shading to the 3 set above.
  EXPECT_EQ(engine.depthFunction, 6);
  EXPECT_EQ(engine.lineWidth, 1.0f);
  EXPECT_EQ(engine.shadingMode, 3);
}

// A polygon naming a vertex the list does not hold: drawing and picking
// refuse it with std::out_of_range instead of reading past the list, and the
// engine's state comes back either way.
TEST(GeometryDrawerTest, PolygonIndicesOutsideTheVertexListThrow) {
  auto vertices = Grid(3);
  PolygonSet polygons;
  PolygonSetAddPolygon(&polygons, 0, 1, 2, -1);
  // Vertex 400 is far outside a list of 3. The valid triangle before it gets the pass under way,
  // so the exception arrives with engine state already changed.
  PolygonSetAddPolygon(&polygons, 0, 1, 400, -1);
  std::vector<std::uint8_t> shades(3, 255);
  struct Case {
    std::int32_t style;
    bool arrays, shaded;
  };
  for (const Case& c : {Case{3, false, false}, Case{7, false, false}, Case{8, false, false}, Case{8, false, true},
                        Case{7, true, true}}) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << " arrays " << c.arrays << " shaded " << c.shaded);
    RecordingEngine engine;
    engine.cullMode = 2;
    GeometryDrawer drawer(&engine, c.arrays);
    drawer.vertices = vertices.get();
    drawer.polygons = &polygons;
    if (c.shaded) drawer.shadeBytes = shades.data();
    EXPECT_THROW(drawer.Draw(c.style), std::out_of_range);
    EXPECT_EQ(engine.cullMode, 2);
    // A shader material pass begun is ended.
    const auto begun = std::count(engine.calls.begin(), engine.calls.end(), "material");
    EXPECT_EQ(std::count(engine.calls.begin(), engine.calls.end(), "material end"), begun);
  }
  RecordingEngine engine;
  engine.cullMode = 0;
  GeometryDrawer drawer(&engine, false);
  drawer.vertices = vertices.get();
  drawer.polygons = &polygons;
  EXPECT_THROW(drawer.PickPolygon(1, 1, nullptr), std::out_of_range);
  EXPECT_THROW(drawer.SelectPolygonsInRect(0, 0, 10, 10, false), std::out_of_range);
}

// Normals and vertices of unequal length: only vertices with both are drawn.
TEST(GeometryDrawerTest, VertexNormalsLongerThanTheVerticesStopAtTheLastVertex) {
  auto vertices = Grid(2);
  CVertexListVec<Fxyz> normals;
  const double up[3] = {0, 0, 1};
  for (int i = 0; i < 5; ++i) normals.PushBack(up);
  RecordingEngine engine;
  engine.cullMode = 0;
  GeometryDrawer drawer(&engine, false);
  drawer.vertices = vertices.get();
  drawer.normals = &normals;
  EXPECT_TRUE(drawer.DrawNormals(2));
  EXPECT_EQ(engine.vertices.size(), 4u);
}

TEST(GeometryDrawerTest, ProjectionSettersFillTheLastRecordAndTheTexturedPassDrawsThem) {
  auto vertices = Grid(3);
  PolygonSet polygons;
  PolygonSetAddPolygon(&polygons, 0, 1, 2, -1);
  RecordingEngine engine;
  GeometryDrawer drawer(&engine, true);
  drawer.vertices = vertices.get();
  drawer.polygons = &polygons;
  // The returned 1 is the new number of records, not an index: the setter below fills
  // projections[0], the last one.
  EXPECT_EQ(drawer.AppendProjection(), 1);
  drawer.SetCylindricalProjection(Atlas::Matrix4{}, 7, 2, 3);
  EXPECT_EQ(drawer.projections[0].kind, 3);
  EXPECT_EQ(drawer.projections[0].parameters[2], 1.0f);
  EXPECT_TRUE(drawer.Draw(8));
  ASSERT_EQ(engine.draws.size(), 1u);
  EXPECT_EQ(engine.texCoords.size(), 1u);
  // With true the projections outlive the reset; a plain Reset drops them too.
  drawer.ResetKeepProjections(true);
  EXPECT_EQ(drawer.ProjectionCount(), 1);
  drawer.Reset();
  EXPECT_EQ(drawer.ProjectionCount(), 0);
}

TEST(DisplayDrawInterruptTest, TheBaseNeverStopsAndMovesItsDeadline) {
  VirtualClock clock;
  DisplayDrawInterrupt interrupt(5);
  const std::int32_t first = interrupt.deadline;
  EXPECT_FALSE(interrupt.Poll());
  EXPECT_EQ(interrupt.deadline, first);  // not yet due: not asked
  clock.AdvanceTicks(6);
  EXPECT_FALSE(interrupt.Poll());
  // The new deadline counts from the time of the poll: set at tick t it was t + 5, and polled at t
  // + 6 it becomes t + 11. Adding the interval to the old deadline would give only first + 5.
  EXPECT_EQ(interrupt.deadline, first + 6);  // now + interval

  // With an interval of 0 the deadline is the current tick, and a deadline has passed only when
  // the clock is beyond it. A poll therefore quiets it until the next tick, so it is due at most
  // once per tick.
  DisplayDrawInterrupt eager(0);
  clock.AdvanceTicks(1);
  EXPECT_TRUE(eager.DeadlinePassed());
  EXPECT_FALSE(eager.Poll());
  EXPECT_FALSE(eager.DeadlinePassed());
  clock.AdvanceTicks(1);
  EXPECT_TRUE(eager.DeadlinePassed());
}

TEST(DisplayDrawInterruptTest, ScopeInstallsAndRestores) {
  RecordingEngine engine;
  GeometryDrawer drawer(&engine);
  StopAlways a, b;
  drawer.interrupt = &a;
  {
    DrawInterruptScope scope(&drawer, &b);
    EXPECT_EQ(drawer.interrupt, &b);
    // False means stop: the answer comes from b, which stands in for a only until the scope
    // closes.
    EXPECT_FALSE(drawer.CheckInterrupt());
  }
  EXPECT_EQ(drawer.interrupt, &a);
}

}  // namespace
