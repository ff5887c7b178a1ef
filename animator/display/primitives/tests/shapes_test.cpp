// The icon and handle shapes: their mesh sizes, where their vertices lie,
// what their setters rewrite, and how they draw into and pick from a view.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "animator/display/drawing/region.h"
#include "animator/display/drawing/view_geometry.h"
#include "animator/display/primitives/handle_shapes.h"
#include "animator/display/primitives/primitive_shapes.h"
#include "animator/display/primitives/tests/pixel_view.h"
#include "animator/views/TriD/trid_port.h"
#include "animator/views/TriD/trid_zdepth.h"
#include "framework/draw/image_buffer.h"

namespace {

ViewRecord PixelView() { return pixel_view::PixelView(160, 120); }
FWPoint Window(double x, double y) { return pixel_view::WindowPoint(160, 120, x, y); }
// The size must match the one in PixelView and Window above, or the points tested would not be the
// ones drawn.
struct Screen : pixel_view::Screen {
  Screen() : pixel_view::Screen(160, 120) {}
};

// Whether the window point differs from the background corner.
bool Drawn(Screen& s, FWPoint p) {
  // The top left pixel stands for the background, so a test must keep its shapes away from that
  // corner.
  const std::uint8_t* base = s.image.GetPixels();
  const std::int32_t row = s.image.GetRowBytes();
  // Window points count v down the rows and h along them, with four bytes to a pixel.
  const std::uint8_t* at = base + p.v * row + p.h * 4;
  return std::memcmp(at, base, 4) != 0;
}

std::array<double, 3> At(const VertexList* list, std::int32_t i) {
  double v[4];
  list->Get(i, v);
  return {v[0], v[1], v[2]};
}

// The tolerance takes up the rounding of sines and cosines stored as floats; the text says which
// point failed.
void ExpectNear(const std::array<double, 3>& got, const std::array<double, 3>& want, const std::string& what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-5) << what << " component " << i;
}

// A shape may have no list at all, and that counts as zero, as the unset ellipse and the three
// circles expect.
std::int32_t Vertices(const DisplayPrimitive& p) { return p.vertices ? p.vertices->Count() : 0; }
std::int32_t Polygons(const DisplayPrimitive& p) { return p.polygons ? p.polygons->PolygonCount() : 0; }

TEST(ShapesTest, VertexAndPolygonCounts) {
  // The two ellipse factories capture these by reference, so they must outlive the loop that calls
  // them.
  const double origin[3] = {0, 0, 0}, radii[3] = {1, 2, 3};
  struct Row {
    const char* name;
    std::function<std::unique_ptr<DisplayPrimitive>()> make;
    // The numbers follow from the grids. A sphere of n steps has n * (n + 1) vertices and n * n
    // polygons: 20 gives 420 and 400, 40 gives 1640 and 1600. A cube has 6 faces with 4 vertices
    // of their own, so 24.
    std::int32_t vertices, polygons;
  };
  const Row rows[] = {
      {"flat coin", [] { return std::make_unique<DisplayPCoin>(2, 2, true); }, 60, 59},
      {"band coin", [] { return std::make_unique<DisplayPCoin>(8, 0, false); }, 120, 59},
      {"cone", [] { return std::make_unique<DisplayPCone>(8); }, 22, 20},
      {"cross", [] { return std::make_unique<DisplayPCross>(2); }, 6, 3},
      {"cube", [] { return std::make_unique<DisplayPCube>(8); }, 24, 6},
      {"disk", [] { return std::make_unique<DisplayPDisk>(8); }, 41, 40},
      {"dome", [] { return std::make_unique<DisplayPDome>(8, 1); }, 484, 400},
      {"ellipse",
       [&] {
         auto e = std::make_unique<DisplayPEllipse>(2);
         e->SetEllipsoid(origin, radii);
         return e;
       },
       75, 72},
      {"half ellipse",
       [&] {
         auto e = std::make_unique<DisplayPEllipse>(2);
         e->SetHalfEllipsoid(origin, radii);
         return e;
       },
       51, 48},
      {"unset ellipse", [] { return std::make_unique<DisplayPEllipse>(2); }, 0, 0},
      {"extent", [] { return std::make_unique<DisplayPExtent>(2); }, 24, 6},
      {"fence", [] { return std::make_unique<DisplayPFence>(2001); }, 40, 0},
      {"globe", [] { return std::make_unique<DisplayPGlobe>(8); }, 336, 240},
      {"line", [] { return std::make_unique<DisplayPLine>(2); }, 2, 1},
      {"pointer", [] { return std::make_unique<DisplayPPointer>(8); }, 22, 20},
      {"pyramid", [] { return std::make_unique<DisplayPPyramid>(2); }, 12, 4},
      {"ring", [] { return std::make_unique<DisplayPRing>(8, 2); }, 160, 160},
      {"segment", [] { return std::make_unique<DisplayPSegment>(2); }, 2, 1},
      {"sphere", [] { return std::make_unique<DisplayPSphere>(8); }, 420, 400},
      {"sphere of 40", [] { return std::make_unique<DisplayPSphere>(8, 40); }, 1640, 1600},
      {"spike", [] { return std::make_unique<DisplayPSpike>(8); }, 12, 4},
      {"tent", [] { return std::make_unique<DisplayPTent>(2002); }, 41, 36},
      {"three circles", [] { return std::make_unique<DisplayPTriLobe>(2000); }, 0, 0},
      {"volume", [] { return std::make_unique<DisplayPVolume>(8); }, 202, 210},
  };
  for (const Row& row : rows) {
    auto p = row.make();
    EXPECT_EQ(Vertices(*p), row.vertices) << row.name;
    EXPECT_EQ(Polygons(*p), row.polygons) << row.name;
    // Every index names a vertex of the list.
    if (!p->polygons) continue;
    for (const auto& polygon : p->polygons->indices)
      for (std::int32_t i : polygon) EXPECT_LT(i, Vertices(*p)) << row.name;
  }
  DisplayPCone cone(8);
  // Cone and pointer hold a second mesh beside the plain one, with 31 vertices instead of 22 for
  // the same 20 polygons.
  EXPECT_EQ(cone.shadedVertices->Count(), 31);
  DisplayPPointer pointer(8);
  EXPECT_EQ(pointer.shadedVertices->Count(), 31);
  EXPECT_EQ(pointer.shadedPolygons->PolygonCount(), 20);
  DisplayPTriLobe lobes(2000);
  // The three circles have no vertices or polygons in the common lists, so the table shows 0 for
  // both; their points are in these two lists.
  EXPECT_EQ(lobes.circleA->Count(), 34);
  EXPECT_EQ(lobes.circleB->Count(), 17);
}

TEST(ShapesTest, WhereTheVerticesLie) {
  DisplayPCoin coin(2, 2, true);
  // An arc from 0 to 360 degrees ends where it began, so the last of the 60 vertices falls on the
  // first.
  coin.SetGeometry(6, 0.001, 0, 360);
  ExpectNear(At(coin.vertices.get(), 59), At(coin.vertices.get(), 0), "a full circle closes");
  ExpectNear(At(coin.vertices.get(), 0), {0, 6, 0}, "coin start");

  DisplayPCone cone(8);
  ExpectNear(At(cone.vertices.get(), 21), {0, 0, 1}, "cone tip");
  EXPECT_NEAR(At(cone.vertices.get(), 1)[1], 0.25, 1e-6) << "base radius";
  // A negative length points the tip down the axis. The base radius is a quarter of the length's
  // magnitude in both checks: 0.25 for length 1 and 0.5 for length -2.
  cone.SetGeometry(0, -2, 2);
  ExpectNear(At(cone.vertices.get(), 21), {0, 0, -2}, "reversed tip");
  EXPECT_NEAR(At(cone.vertices.get(), 1)[1], 0.5, 1e-6) << "the radius stays positive";
  // Vertex 30 is the last of the 31 in the second mesh, and it must follow the tip of the first.
  ExpectNear(At(cone.shadedVertices.get(), 30), {0, 0, -2}, "both meshes rewritten");

  DisplayPDome dome(8, 1);
  EXPECT_NEAR(dome.boundsMax[1], 0.5, 1e-6);
  EXPECT_NEAR(dome.boundsMin[1], 0.0, 1e-6) << "a hemisphere by default";
  // A sweep of 180 degrees carries the surface past the half ball, whose y stops at 0, down to the
  // opposite pole.
  dome.SetGeometry(0.5, 180);
  ExpectNear(At(dome.vertices.get(), 120), {0, -0.5, 0}, "the last row at the pole at -y");

  DisplayPPointer pointer(8);
  // The pointer lies the other way round from the cone: its tip stays at the origin and a longer
  // length moves the cap away along the negative axis.
  pointer.SetGeometry(0.5, 1, 2);
  ExpectNear(At(pointer.vertices.get(), 0), {0, 0, -1}, "cap at -length before the shift");
  ExpectNear(At(pointer.vertices.get(), 21), {0, 0, 0}, "tip at the origin");

  DisplayPVolume capsule(8);
  capsule.SetShape(-1, 3);
  for (std::int32_t i = 0; i < 202; ++i) {
    const auto v = At(capsule.vertices.get(), i);
    // The distance is taken from the z axis, so the length of 3 may still spread the points along
    // z.
    EXPECT_NEAR(std::hypot(v[0], v[1]), 0, 1e-6) << "radius -1 is 0: every point on the axis, " << i;
  }
}

TEST(ShapesTest, ExtentsIncludeTheCentreOfCentredShapes) {
  ViewRecord view = PixelView();
  struct Row {
    const char* name;
    std::function<std::unique_ptr<DisplayPrimitive>()> make;
  };
  const Row rows[] = {
      {"cube",
       [] {
         auto c = std::make_unique<DisplayPCube>(8);
         // Turned off so that the size 1 below is in world units and the extent does not depend on
         // the view's scale.
         c->screenSized = false;
         c->SetCenterAndSize(1, 0, 0, 1);
         return c;
       }},
      {"cross",
       [] {
         auto c = std::make_unique<DisplayPCross>(2);
         c->screenSized = false;
         c->SetCenterAndSize(1, 0, 0, 1);
         return c;
       }},
      {"sphere",
       [] {
         auto s = std::make_unique<DisplayPSphere>(8);
         s->screenSized = false;
         s->SetCenterAndDiameter(1, 0, 0, 1);
         return s;
       }},
  };
  for (const Row& row : rows) {
    auto p = row.make();
    // No transform and the identity must give the same box. The cast gives both entries one type,
    // which the braced list needs.
    for (const Atlas::Matrix4* t : {static_cast<const Atlas::Matrix4*>(nullptr), &Atlas::kIdentityMatrix4}) {
      RegionBox extent;
      RegionInit(&extent, 0);
      p->AddToExtent(&view, nullptr, t, &extent);
      double box[6];
      RegionGetBoxDoubles(extent, box);
      // The ball's longitudes miss its widest points by a little.
      EXPECT_NEAR(box[0], 0.5, 5e-3) << row.name;
      // Centre 1 and size 1 reach from 0.5 to 1.5; a box that forgot the centre would reach from
      // -0.5 to 0.5.
      EXPECT_NEAR(box[3], 1.5, 5e-3) << row.name;
    }
  }
}

TEST(ShapesTest, ACubeWithACentreDrawsAndPicksThere) {
  Screen s;
  ViewRecord view = PixelView();
  DisplayPCube cube(2);
  cube.screenSized = false;
  // The cube covers x 15 to 25, clear of the origin, so a pick or a drawing that ignored the
  // centre would be caught at x 0 or 5.
  cube.SetCenterAndSize(20, 0, 0, 10);
  EXPECT_GT(cube.HitTestPoint(&view, &s.drawer, nullptr, Window(20, 0)), 0);
  EXPECT_EQ(cube.HitTestPoint(&view, &s.drawer, nullptr, Window(0, 0)), 0);
  const std::uint8_t white[4] = {0, 255, 255, 255};
  // Drawing needs the camera set in the engine before the scene is begun, whereas the picks above
  // are given the view directly.
  SetEngineCameraFromView(view, &s.engine);
  s.engine.BeginSceneClear();
  cube.Draw(&view, &s.drawer, nullptr, white);
  s.engine.EndScene();
  EXPECT_TRUE(Drawn(s, Window(25, 0))) << "the right edge of the moved cube";
  EXPECT_FALSE(Drawn(s, Window(5, 0))) << "where the cube would be without its centre";
}

TEST(ShapesTest, DiskNormalsFollowTheDiskAxis) {
  // Indexed by orientation: 0 faces along z, 1 along x and 2 along y.
  const std::array<float, 3> want[3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
  for (std::int32_t orientation = 0; orientation < 3; ++orientation) {
    DisplayPDisk disk(8);
    disk.SetGeometry(2, 0.5, orientation);
    const auto centre = At(disk.vertices.get(), 0);
    // Picks the component along the disk's own axis, where the offset of 2 passed to SetGeometry
    // must appear.
    EXPECT_NEAR(centre[orientation == 0 ? 2 : orientation == 1 ? 0 : 1], 2, 1e-6) << orientation;
    for (const Fxyz& n : disk.polygons->normals) {
      EXPECT_EQ(n.x, want[orientation][0]) << orientation;
      EXPECT_EQ(n.y, want[orientation][1]) << orientation;
      EXPECT_EQ(n.z, want[orientation][2]) << orientation;
    }
    EXPECT_EQ(disk.screenAnchor[2], 2.0f) << "anchored on z whatever the orientation";
  }
}

TEST(ShapesTest, SettersRewriteOnlyWhatChanged) {
  DisplayPPointer pointer(8);
  pointer.SetGeometry(0, 2, 2);
  // These pointers are only compared, never read through, because a rebuild replaces the sets they
  // came from.
  const PolygonSet* kept = pointer.polygons.get();
  const PolygonSet* keptShaded = pointer.shadedPolygons.get();
  // Only the length changes, from 2 to 3. The directions of the faces depend on the axis too, and
  // the call further down changes that from 2 to 0.
  pointer.SetGeometry(0, 3, 2);
  EXPECT_EQ(pointer.polygons.get(), kept) << "a new length keeps both sets";
  EXPECT_EQ(pointer.shadedPolygons.get(), keptShaded);
  pointer.SetGeometry(0, 3, 0);
  EXPECT_NE(pointer.polygons.get(), kept) << "a new axis rebuilds them";

  DisplayPSphere sphere(8);
  sphere.SetDiameter(4);
  const auto before = At(sphere.vertices.get(), 7);
  // The diameter is the same 4, so only the centre is new. It is kept beside the mesh and not
  // worked into the vertices, which is why vertex 7 stays put.
  sphere.SetCenterAndDiameter(3, 0, 0, 4);
  ExpectNear(At(sphere.vertices.get(), 7), before, "a new centre moves no vertex");
  EXPECT_EQ(sphere.centre[0], 3.0f);

  DisplayPLine line(2);
  // Axis 3 is none of 0, 1 and 2. The box is emptied but no vertex is written, so the end keeps
  // its first place (0, 0, 1).
  line.SetLength(5, 3);
  EXPECT_EQ(line.boundsMax[0], 0);
  EXPECT_EQ(line.boundsMax[2], 0) << "an unknown axis leaves a degenerate box";
  ExpectNear(At(line.vertices.get(), 1), {0, 0, 1}, "and vertex 1 where it was");
  // A valid axis after the unknown one must work as usual, so the earlier call may not leave the
  // line stuck.
  line.SetLength(4, 1);
  ExpectNear(At(line.vertices.get(), 1), {0, 4, 0}, "line along y");
  EXPECT_EQ(line.boundsMax[1], 4.0f);
}

TEST(ShapesTest, SharedAndOwnVertices) {
  DisplayPPyramid pyramid(2);
  DisplayPSpike spike(8);
  spike.SetShape(0, 0, 2, 1, 0);
  // Each triangle has three vertices of its own, so triangle k uses 3k to 3k + 2, and four
  // triangles use up all 12.
  for (DisplayPrimitive* p : {static_cast<DisplayPrimitive*>(&pyramid), static_cast<DisplayPrimitive*>(&spike)})
    for (std::int32_t k = 0; k < 4; ++k)
      EXPECT_EQ(p->polygons->indices[std::size_t(k)], (std::vector<std::int32_t>{3 * k, 3 * k + 1, 3 * k + 2}));
  DisplayPTent tent(2002);
  EXPECT_EQ(tent.polygons->indices[0], (std::vector<std::int32_t>{0, 1, 2}));
  EXPECT_EQ(tent.polygons->indices[1], (std::vector<std::int32_t>{0, 2, 3}));
  // The tent's triangles fan out from vertex 0. A quarter has 9 triangles over 10 rim vertices, so
  // the first ends at vertex 10 and triangle 9 starts the next one at 11; 1 + 4 x 10 makes the 41
  // vertices.
  EXPECT_EQ(tent.polygons->indices[9], (std::vector<std::int32_t>{0, 11, 12})) << "the next quarter";

  DisplayPRing ring(8, 2);
  // The last quarter of the set is the face between circles 1 and 3.
  for (std::int32_t k = 0; k < 40; ++k) {
    // The ring has four circles of 40 vertices, so circle 1 starts at 40 and circle 3 at 120. The
    // remainder closes the face: at k = 39 the polygon starts from 40 and 120 again.
    const auto& q = ring.polygons->indices[std::size_t(120 + k)];
    EXPECT_EQ(q[0], 40 + (k + 1) % 40);
    EXPECT_EQ(q[1], 120 + (k + 1) % 40);
  }
}

TEST(ShapesTest, ASpikeShowsOnlyWhileItsStartLiesBeforeItsTip) {
  Screen s;
  ViewRecord view = PixelView();
  DisplayPSpike spike(8);
  EXPECT_FALSE(spike.visible) << "hidden from the start";
  // The first three numbers give the direction and the tip, here (0, 40, 0), and the last is where
  // the spike starts. Start 0 lies before the tip's distance of 40, so it shows.
  spike.SetShape(0, 40, 0, 20, 0);
  ASSERT_TRUE(spike.visible);
  ExpectNear(At(spike.vertices.get(), 0), {0, 40, 0}, "the tip turned onto the direction");
  EXPECT_NEAR(spike.boundsMax[1], 40, 1e-4) << "bounds kept while visible";
  RegionBox extent;
  RegionInit(&extent, 0);
  spike.AddToExtent(&view, nullptr, nullptr, &extent);
  double box[6];
  RegionGetBoxDoubles(extent, box);
  EXPECT_NEAR(box[4], 40, 1e-4);
  EXPECT_GT(spike.HitTestPoint(&view, &s.drawer, nullptr, Window(0, 20)), 0);

  // A start of 40 equals the distance to the tip, which leaves no length to show. Equality already
  // hides the spike.
  spike.SetShape(0, 40, 0, 20, 40);
  EXPECT_FALSE(spike.visible);
  EXPECT_EQ(spike.HitTestPoint(&view, &s.drawer, nullptr, Window(0, 20)), 0);
  const std::uint8_t white[4] = {0, 255, 255, 255};
  // Drawing a hidden spike succeeds, so a caller that stops at the first failure goes on to its
  // other shapes.
  EXPECT_TRUE(spike.Draw(&view, &s.drawer, nullptr, white));
  RegionBox none;
  RegionInit(&none, 0);
  spike.AddToExtent(&view, nullptr, nullptr, &none);
  // The kind stays -1 as long as nothing has been added to the region.
  EXPECT_EQ(none.kind, -1) << "a hidden spike adds nothing";

  // This direction is exactly opposite to +z, where a cross product with that axis is zero and
  // gives no axis to turn about. The tip must still land on it.
  spike.SetShape(0, 0, -30, 10, 0);
  EXPECT_TRUE(spike.visible) << "shown again";
  ExpectNear(At(spike.vertices.get(), 0), {0, 0, -30}, "straight down -z");
}

TEST(ShapesTest, LinePicksWithinThreePixels) {
  Screen s;
  ViewRecord view = PixelView();
  DisplayPLine line(2);
  line.SetLength(40, 0);
  // The line runs along x from 0 to 40, so the click's y is its distance in pixels. Three still
  // hits and four misses.
  EXPECT_EQ(line.HitTestPoint(&view, &s.drawer, nullptr, Window(20, 3)), 1);
  EXPECT_EQ(line.HitTestPoint(&view, &s.drawer, nullptr, Window(20, 4)), 0);
  DisplayPSegment segment(2);
  // An upright segment at x -30, so here the distance is counted in x: -33 is three pixels away
  // and -34 four.
  segment.SetEnds(-30, -20, 0, -30, 20, 0);
  EXPECT_EQ(segment.HitTestPoint(&view, &s.drawer, nullptr, Window(-33, 0)), 1);
  EXPECT_EQ(segment.HitTestPoint(&view, &s.drawer, nullptr, Window(-34, 0)), 0);
}

TEST(ShapesTest, AFlatBoxIsPickedOnItsOutline) {
  Screen s;
  ViewRecord view = PixelView();
  DisplayPExtent box(2);
  // With the same y in both corners the box has no thickness there, and the faces seen from above
  // have no area to click on. The outline is what a click near y = 0 can find.
  box.SetBox(0, 0, 0, 40, 0, 20);  // flat across y: an outline in the xz plane
  // Seen from the top view along z the flat box is a line at y = 0.
  EXPECT_EQ(box.HitTestPoint(&view, &s.drawer, nullptr, Window(10, 2)), 1);
  EXPECT_EQ(box.HitTestPoint(&view, &s.drawer, nullptr, Window(10, 6)), 0);
  DisplayPExtent solid(8);
  solid.SetBox(0, 0, 0, 40, 20, 10);
  // The point is 5 pixels from the nearest edges, further than the three pixels a line allows, so
  // the hit has to come from a face.
  EXPECT_GT(solid.HitTestPoint(&view, &s.drawer, nullptr, Window(5, 5)), 0) << "a solid box by its faces";
}

TEST(ShapesTest, ThreeCirclesAreNeverPickedAndAddNoExtent) {
  Screen s;
  ViewRecord view = PixelView();
  DisplayPTriLobe lobes(2000);
  lobes.SetRadius(30);
  // The shape does keep its own bounds, although it adds nothing to an extent below.
  EXPECT_NEAR(lobes.boundsMax[0], 30, 1e-4);
  // The point lies right on a circle that the end of this test finds drawn, so the miss does not
  // come from clicking beside it.
  EXPECT_EQ(lobes.HitTestPoint(&view, &s.drawer, nullptr, Window(0, 30)), 0);
  RegionBox extent;
  RegionInit(&extent, 0);
  lobes.AddToExtent(&view, nullptr, nullptr, &extent);
  EXPECT_EQ(extent.kind, -1);
  const std::uint8_t white[4] = {0, 255, 255, 255};
  SetEngineCameraFromView(view, &s.engine);
  s.engine.BeginSceneClear();
  EXPECT_TRUE(lobes.Draw(&view, &s.drawer, nullptr, white));
  s.engine.EndScene();
  EXPECT_TRUE(Drawn(s, Window(0, 30))) << "the z circle drawn";
  // The point is about 21 units from the centre, inside the circle of radius 30, so it stays empty
  // only if the circle is an outline. It also avoids the two axes, where the other circles appear
  // edge on.
  EXPECT_FALSE(Drawn(s, Window(15, 15)));
}

}  // namespace
