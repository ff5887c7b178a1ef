/*
 * Checks picking, drawing, extents and screen sizing of DisplayPrimitive against an engine that
 * renders into a 160 by 120 image in memory. PixelView fixes a mapping of one pixel to one unit,
 * Window turns world points into pointer positions by the same rule, and Screen supplies the
 * engine and drawer that the calls need. Picks return the polygon's index plus one, with 0 for a
 * miss, so expected values are one higher than the order in which polygons were added. Several
 * tests also check that engine state, such as the cull mode, is unchanged after a call.
 */
#include "animator/display/primitives/display_primitive.h"

#include <gtest/gtest.h>

#include <cmath>

#include "animator/display/drawing/engine_guards.h"
#include "animator/display/drawing/region.h"
#include "animator/display/drawing/view_geometry.h"
#include "animator/display/primitives/tests/pixel_view.h"
#include "animator/views/TriD/trid_port.h"
#include "animator/views/TriD/trid_zdepth.h"
#include "base/math/matrix.h"
#include "framework/draw/image_buffer.h"
#include "framework/tests/golden_image.h"

namespace {

// Kind 3 at one pixel per unit: world (x, y) is window (x + 80, 60 - y).
ViewRecord PixelView() {
  ViewRecord v;
  v.Init();
  v.SetRects(FWRect(0, 0, 160, 120), FWRect(0, 0, 160, 120), 2);
  // The origin is the world position of the window's top left corner with y negated: world (-80,
  // 60) lands on window (0, 0).
  v.SetOriginAndScale(-80, -60, 1);
  return v;
}

FWPoint Window(double x, double y) { return FWPoint(std::int16_t(std::lround(60 - y)), std::int16_t(std::lround(x + 80))); }

// A point, a segment, a triangle and a quad.
struct TestPrimitive : DisplayPrimitive {
  TestPrimitive() : DisplayPrimitive(8, false) {
    auto list = std::make_unique<CVertexListVec<Fxyzw>>();
    const double p[][3] = {{-40, 20, 0},                                      // 0 point
                           {-20, -30, 0}, {20, -30, 0},                       // 1, 2 segment
                           {0, 0, 0},     {0, 30, 0},   {30, 0, 0},           // 3-5 triangle
                           {40, 0, 0},    {40, 20, 0},  {60, 20, 0}, {60, 0, 0}};  // 6-9 quad
    for (const auto& q : p) list->PushBack(q);
    polygons = std::make_unique<PolygonSet>();
    // Unused corner slots hold -1, so the four calls make polygons of one, two, three and four
    // corners.
    PolygonSetAddPolygon(polygons.get(), 0, -1, -1, -1);
    PolygonSetAddPolygon(polygons.get(), 1, 2, -1, -1);
    PolygonSetAddPolygon(polygons.get(), 3, 4, 5, -1);
    PolygonSetAddPolygon(polygons.get(), 6, 7, 8, 9);
    // Has to run before the list is moved into the member, because the pointer is null afterwards.
    polygons->ComputeNormals(*list, nullptr);
    vertices = std::move(list);
    // The vertices were assigned directly, so the bounds have to be filled in by hand.
    PrimitiveBounds(vertices.get(), boundsMin, boundsMax);
  }
};

// A fresh target for each test: every member is built on the address of the one before it.
struct Screen {
  Screen() : image(FWRect(0, 0, 160, 120), 32), port(&image), engine(&port), drawer(&engine, true) {
    engine.SetClearColor({0, 0, 0, 1});
    engine.SetShadingMode(0);
  }
  // The declaration order matters. Members are constructed from top to bottom and destroyed in
  // reverse, so the image outlives the port, the port the engine, and the engine the drawer.
  ImageBuffer image;
  Engine3D::TriD_OffscreenPort port;
  Engine3D::TriD_ZDepth engine;
  GeometryDrawer drawer;
};

TEST(DisplayPrimitiveTest, PointAndSegmentPickTolerances) {
  Screen s;
  ViewRecord view = PixelView();
  TestPrimitive primitive;
  struct Case {
    double x, y;
    std::int32_t want;
  } cases[] = {
      {-38, 20, 1},  {-37.5, 20, 0},  // the point: 2 px hits, 2.5 px misses
      {0, -27, 2},   {0, -26, 0},     // the segment: 3 px hits, 4 px misses
      {10, 10, 3},   {50, 10, 4},   {-70, -50, 0},
  };
  for (const Case& c : cases) {
    // Half pixels need the drawer's float form.
    s.engine.SetCullMode(1);
    // PickPolygon is called directly here, so the camera, vertices and polygons that HitTestPoint
    // gets from its arguments and its object must be set first.
    SetEngineCameraFromView(view, &s.engine);
    s.engine.BeginHitTest();
    s.drawer.vertices = primitive.vertices.get();
    s.drawer.polygons = primitive.polygons.get();
    // The case (-37.5, 20) becomes window (42.5, 40), 2.5 pixels right of the point at (40, 40), a
    // distance that whole pixel coordinates could not express.
    const std::int32_t hit = s.drawer.PickPolygon(float(c.x + 80), float(60 - c.y), nullptr);
    s.engine.EndHitTest();
    EXPECT_EQ(hit, c.want) << c.x << ", " << c.y;
  }
  EXPECT_EQ(primitive.HitTestPoint(&view, &s.drawer, nullptr, Window(10, 10)), 3);
  // The loop left the cull mode at 1, so this shows that HitTestPoint leaves it as it found it.
  EXPECT_EQ(s.engine.GetCullMode(), 1);
}

TEST(DisplayPrimitiveTest, NearerTriangleWinsAndTiesGoToTheEarlier) {
  Screen s;
  ViewRecord view = PixelView();
  DisplayPrimitive primitive(8, false);
  auto list = std::make_unique<CVertexListVec<Cxyz>>();
  // The view looks down +z, so the smaller z is nearer. The far triangle is added first, so a pick
  // that merely took the first hit would return 1.
  const double far = 5, near = 2;
  const double p[][3] = {{0, 0, far}, {0, 30, far}, {30, 0, far}, {0, 0, near}, {0, 30, near}, {30, 0, near}};
  for (const auto& q : p) list->PushBack(q);
  primitive.polygons = std::make_unique<PolygonSet>();
  PolygonSetAddPolygon(primitive.polygons.get(), 0, 1, 2, -1);
  PolygonSetAddPolygon(primitive.polygons.get(), 3, 4, 5, -1);
  primitive.polygons->ComputeNormals(*list, nullptr);
  primitive.vertices = std::move(list);
  EXPECT_EQ(primitive.HitTestPoint(&view, &s.drawer, nullptr, Window(5, 5)), 2);
  // The same depth: the earlier one.
  primitive.vertices->Transform([] {
    Atlas::Matrix4 flatten;
    // Scaling z by 0 brings depths 5 and 2 both to 0 while x and y stay, which turns the two
    // triangles into an exact tie.
    flatten.m[2][2] = 0;
    return flatten;
  }());
  EXPECT_EQ(primitive.HitTestPoint(&view, &s.drawer, nullptr, Window(5, 5)), 1);
}

TEST(DisplayPrimitiveTest, CullWhenPickingSkipsBackFaces) {
  Screen s;
  ViewRecord view = PixelView();
  TestPrimitive front;
  TestPrimitive back;
  back.polygons->FlipAll();
  for (TestPrimitive* p : {&front, &back}) p->cullWhenPicking = true;
  const std::int32_t a = front.HitTestPoint(&view, &s.drawer, nullptr, Window(10, 10));
  const std::int32_t b = back.HitTestPoint(&view, &s.drawer, nullptr, Window(10, 10));
  // Exactly one of the two windings faces the viewer.
  EXPECT_EQ(a + b, 3);
  // With the flag off the same flipped triangle is found again, so the miss came from culling and
  // not from the flip itself.
  back.cullWhenPicking = false;
  EXPECT_EQ(back.HitTestPoint(&view, &s.drawer, nullptr, Window(10, 10)), 3);
}

// A camera 100 units before the plane z = 0, looking down +z with y up, at
// a focal length of 100 pixels: world (x, y) lies at window
// (x + 80, 60 - y), as in the pixel view, which sees the same way.
ViewRecord PixelCameraView() {
  ViewRecord v = PixelView();
  v.kind = 7;
  // In a camera view these values are the window centre and the focal length, not a world origin
  // and scale. At depth 100 a focal length of 100 gives one pixel a unit: x = 10 lands at 80 + 10
  // * 100 / 100 = 90.
  v.SetOriginAndScale(80, 60, 100);
  Atlas::Matrix4 placement;
  Atlas::MatrixTranslate(placement, 0, 0, 100);
  v.SetCameraTransform(pixel_view::CameraMatrix(placement));
  return v;
}

// Picks find what is drawn under the pointer, and the faces the view keeps,
// in the camera view as in the front view; nothing is found where a
// mirrored picture would put the polygons.
TEST(DisplayPrimitiveTest, CameraViewsPickWhatTheFrontViewPicksAtTheSamePoints) {
  TestPrimitive primitive;
  struct Case {
    double x, y;
    std::int32_t want;
  } cases[] = {{10, 10, 3}, {50, 10, 4}, {-10, 10, 0}, {-50, 10, 0}};
  for (bool culled : {false, true}) {
    TestPrimitive* faces = &primitive;
    TestPrimitive flipped;
    flipped.polygons->FlipAll();
    // With the cull on, the winding the front view keeps.
    if (culled) {
      Screen s;
      ViewRecord front = PixelView();
      flipped.cullWhenPicking = primitive.cullWhenPicking = true;
      // Asks the front view which winding survives culling instead of assuming one; both views are
      // then held to that choice.
      if (primitive.HitTestPoint(&front, &s.drawer, nullptr, Window(10, 10)) != 3) faces = &flipped;
    }
    for (ViewRecord view : {PixelView(), PixelCameraView()})
      for (const Case& c : cases) {
        // A new engine for each pick keeps state left by one view or case from affecting the next.
        Screen s;
        double px, py;
        const double p[3] = {c.x, c.y, 0};
        // The projection is checked on its own first, so a wrong mapping can be told apart from a
        // wrong pick.
        view.PointToWindow(&px, &py, p);
        EXPECT_NEAR(px, c.x + 80, 1e-9) << "kind " << view.kind;
        EXPECT_NEAR(py, 60 - c.y, 1e-9) << "kind " << view.kind;
        // Points (-10, 10) and (-50, 10) mirror the two hits, so a picture flipped in x would
        // return 3 and 4 there instead of 0.
        EXPECT_EQ(faces->HitTestPoint(&view, &s.drawer, nullptr, Window(c.x, c.y)), c.want)
            << "kind " << view.kind << (culled ? " culled" : "") << " at " << c.x << ", " << c.y;
      }
  }
}

TEST(DisplayPrimitiveTest, IntersectsRectMarksTheMetPolygons) {
  Screen s;
  ViewRecord view = PixelView();
  TestPrimitive primitive;
  primitive.polygons->SetFlagBit(0, 0);  // the point starts selected
  // The rectangle spans 75 to 142 across and 20 to 65 down. The triangle and quad lie inside it,
  // the point at (40, 40) is to its left and the segment at height 90 is below.
  const FWPoint topLeft = Window(-5, 40), bottomRight = Window(62, -5);
  EXPECT_TRUE(primitive.IntersectsRect(&view, &s.drawer, nullptr,
                                       FWRect(topLeft.h, topLeft.v, bottomRight.h, bottomRight.v)));
  // The first entry is 0 although that bit was set beforehand: the call clears the bit of polygons
  // it misses as well as setting it for those it meets.
  const std::uint32_t want[4] = {0, 0, 1, 1};
  for (int p = 0; p < 4; ++p) EXPECT_EQ(primitive.polygons->attributes[std::size_t(p)] & 1u, want[p]) << p;
  EXPECT_FALSE(primitive.IntersectsRect(&view, &s.drawer, nullptr, FWRect(150, 2, 158, 8)));
}

TEST(DisplayPrimitiveTest, PickDepthIsTheHitsViewDepth) {
  Screen s;
  ViewRecord view = PixelView();
  TestPrimitive primitive;
  Atlas::Matrix4 lift;
  // The lift makes a hit's depth differ from 0, the value returned for a miss.
  Atlas::MatrixTranslate(lift, 0, 0, 7.5);
  EXPECT_FLOAT_EQ(primitive.PickDepth(&view, &s.drawer, lift, Window(10, 10)), 7.5f);
  EXPECT_EQ(primitive.PickDepth(&view, &s.drawer, lift, Window(-70, -50)), 0.0f);
}

TEST(DisplayPrimitiveTest, ScreenSizeScalesAboutTheOrigin) {
  ViewRecord view = PixelView();
  view.scale = 2;
  DisplayPrimitive sized(true);
  Atlas::Matrix4 m;
  Atlas::MatrixTranslate(m, 3, 4, 5);
  EXPECT_TRUE(sized.ApplyScreenSize(view, &m));
  // The factor is 20 / scale, here 20 / 2 = 10.
  EXPECT_EQ(m.m[0][0], 10.0);
  EXPECT_EQ(m.m[2][2], 10.0);
  EXPECT_EQ(m.m[3][0], 3.0);  // the origin stays

  // A camera view with the anchor at view depth 0: the orthographic factor.
  ViewRecord camera = view;
  camera.kind = 7;
  Atlas::Matrix4 placement;
  Atlas::MatrixTranslate(placement, 0, 0, -5);
  camera.SetCameraTransform(placement);
  Atlas::Matrix4 at;
  Atlas::MatrixTranslate(at, 0, 0, 5);
  // The anchor's depth is 5 - 5 = 0. Multiplying by it would shrink the shape to nothing, so the
  // factor falls back to 20 / 2 = 10.
  EXPECT_EQ(ScreenSizeFactor(camera, at, 20, 0, 0, 0), 10.0f);
  // An anchor 2 units further along z has depth 2, and the factor is 20 * 2 / 2 = 20.
  EXPECT_EQ(ScreenSizeFactor(camera, at, 20, 0, 0, 2), 20.0f);

  // A factor of exactly 1 leaves the matrix.
  view.scale = 20;
  Atlas::Matrix4 same = m;
  EXPECT_FALSE(sized.ApplyScreenSize(view, &same));
  EXPECT_TRUE(same.Equals(m));
  DisplayPrimitive plain(false);
  EXPECT_FALSE(plain.ApplyScreenSize(PixelView(), &same));

  sized.SetAnchorOnAxis(3.0f, 1);
  EXPECT_EQ(sized.screenAnchor[1], 3.0f);
  // Axis 3 is outside 0 to 2, and the y anchor set before must survive the call.
  sized.SetAnchorOnAxis(9.0f, 3);
  EXPECT_EQ(sized.screenAnchor[1], 3.0f);
}

TEST(DisplayPrimitiveTest, AddToExtentTakesEveryCornerOfATurnedBox) {
  DisplayPrimitive cube(false);
  auto list = std::make_unique<CVertexListVec<Fxyzw>>();
  // Just two opposite corners are stored. Turned by 45 degrees they both land at x = 0, so the
  // expected x of 0.7071 can come only from the other corners of the bounding box, such as (0.5,
  // -0.5).
  const double a[3] = {-0.5, -0.5, -0.5}, b[3] = {0.5, 0.5, 0.5};
  list->PushBack(a);
  list->PushBack(b);
  cube.vertices = std::move(list);
  PrimitiveBounds(cube.vertices.get(), cube.boundsMin, cube.boundsMax);
  Atlas::Matrix4 turn;
  Atlas::MatrixRotateZ(turn, M_PI / 4);
  ViewRecord view = PixelView();
  RegionBox extent;
  RegionInit(&extent, 0);
  cube.AddToExtent(&view, nullptr, &turn, &extent);
  double box[6];
  RegionGetBoxDoubles(extent, box);
  EXPECT_NEAR(box[0], -0.7071, 1e-4);
  EXPECT_NEAR(box[1], -0.7071, 1e-4);
  EXPECT_NEAR(box[3], 0.7071, 1e-4);
  EXPECT_NEAR(box[4], 0.7071, 1e-4);
  EXPECT_NEAR(box[5], 0.5, 1e-6);

  DisplayPrimitive empty(false);
  RegionBox untouched;
  RegionInit(&untouched, 0);
  empty.AddToExtent(&view, nullptr, &turn, &untouched);
  // A primitive without vertices adds nothing, and the region keeps kind -1.
  EXPECT_EQ(untouched.kind, -1);
}

// Stops every drawing at its first check.
struct StopAlways : DisplayDrawInterrupt {
  StopAlways() : DisplayDrawInterrupt(0) { deadline = -1000000; }
  bool ShouldInterrupt() override { return true; }
};

TEST(DisplayPrimitiveTest, DrawKeepsTheModelMatrixWithoutATransformAndRestoresCulling) {
  Screen s;
  ViewRecord view = PixelView();
  SetEngineCameraFromView(view, &s.engine);
  TestPrimitive primitive;
  Engine3D::Fmat44 marker;
  marker.Translate(1, 2, 3);
  // A recognisable matrix is loaded first; since Draw gets a null transform, the y translation of
  // 2 must still be there afterwards.
  s.engine.SetModelMatrix(marker, 0);
  s.engine.SetCullMode(2);
  const std::uint8_t white[4] = {0, 255, 255, 255};
  s.engine.BeginSceneClear();
  EXPECT_TRUE(primitive.Draw(&view, &s.drawer, nullptr, white));
  EXPECT_EQ(s.engine.GetModelMatrix().m[13], 2.0f);
  EXPECT_EQ(s.engine.GetCullMode(), 2);

  // Interrupted: many points drawn in batches, stopped after the first.
  DisplayPrimitive many(1, false);
  auto list = std::make_unique<CVertexListVec<Fxyz>>();
  // A grid of 100 columns and 30 rows, all inside the window: i = 250 gives (0, -13).
  for (int i = 0; i < 3000; ++i) {
    const double p[3] = {double(i % 100) - 50, double(i / 100) - 15, 0};
    list->PushBack(p);
  }
  many.vertices = std::move(list);
  StopAlways stop;
  s.drawer.interrupt = &stop;
  // An interrupted draw returns false, and must still put the cull mode back on that early way
  // out.
  EXPECT_FALSE(many.Draw(&view, &s.drawer, nullptr, white));
  EXPECT_EQ(s.engine.GetCullMode(), 2);
  // The drawer holds a plain pointer to a local object, so it is cleared before the draw that has
  // to run to its end.
  s.drawer.interrupt = nullptr;
  EXPECT_TRUE(many.Draw(&view, &s.drawer, nullptr, white));
  s.engine.EndScene();
  EXPECT_EQ(s.engine.GetCullMode(), 2);
}

// A lit cube, as wires and shaded, against golden pictures.
::testing::AssertionResult DrawsCube(std::uint32_t mode, const char* golden) {
  Screen s;
  ViewRecord view = PixelView();
  view.kind = 7;
  view.SetOriginAndScale(80, 60, 150);
  Atlas::Matrix4 camera;
  // Rotations and translations do not commute, so the order of these four calls is part of what
  // the golden pictures record.
  Atlas::MatrixRotateY(camera, 0.6);
  Atlas::MatrixRotateX(camera, M_PI + 0.5);
  Atlas::MatrixRotateZ(camera, M_PI);
  Atlas::MatrixTranslate(camera, 0, 0, 6);
  view.SetCameraTransform(pixel_view::CameraMatrix(camera));
  RegionBox region;
  RegionSetUnitBox(&region, 1);
  view.SetEngineCameraForRegion(&s.engine, region);

  DisplayPrimitive cube(mode, false);
  auto list = std::make_unique<CVertexListVec<Fxyzw>>();
  for (int c = 0; c < 8; ++c) {
    // Bits 0, 1 and 2 of the index choose the sign of x, y and z: corner 5 is (1, -1, 1).
    const double p[3] = {(c & 1) ? 1.0 : -1.0, (c & 2) ? 1.0 : -1.0, (c & 4) ? 1.0 : -1.0};
    list->PushBack(p);
  }
  cube.polygons = std::make_unique<PolygonSet>();
  // Each face lists its corners so that the right-hand rule gives an outward normal; {1, 3, 7, 5}
  // is the x = 1 side. Reordering one would turn its normal inward and change the shading.
  const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& f : faces) PolygonSetAddPolygon(cube.polygons.get(), f[0], f[1], f[2], f[3]);
  cube.polygons->ComputeNormals(*list, nullptr);
  cube.vertices = std::move(list);
  cube.edges = PolygonSetBuildEdges(*cube.polygons);

  Engine3D::TriD_LightRecord light;  // at the camera
  // The light is a local known to the engine by address and is destroyed before the Screen, so it
  // must be removed before returning.
  s.engine.AddLight(&light);
  s.engine.SetLightEnabled(&light, true);
  s.engine.BeginSceneClear();
  Engine3D::SetSceneAmbient({0.3f, 0.3f, 0.3f, 1});
  const std::uint8_t orange[4] = {0, 255, 160, 40};
  Atlas::Matrix4 identity;
  // The result is kept rather than returned at once, so that the scene is ended and the lights and
  // ambient are reset even after an interruption.
  const bool done = cube.Draw(&view, &s.drawer, &identity, orange);
  s.engine.EndScene();
  s.engine.RemoveAllLights();
  // The ambient is set by a free function without an engine argument, so it would outlast this
  // Screen and tint later tests.
  Engine3D::SetSceneAmbient({0, 0, 0, 1});
  if (!done) return ::testing::AssertionFailure() << "interrupted";
  return MatchesGolden(golden, s.image.GetPixels(), 160, 120, s.image.GetRowBytes(), 2);
}

TEST(DisplayPrimitiveTest, WireAndShadedCubeMatchTheirPictures) {
  // Both calls use the same mesh, camera and light; just the draw mode and the picture differ.
  EXPECT_TRUE(DrawsCube(2003, "primitive_cube_wire"));
  EXPECT_TRUE(DrawsCube(8, "primitive_cube_shaded"));
}

}  // namespace
