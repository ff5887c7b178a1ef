// Picking through the z-buffer engine and its hit and face testers.
#include <gtest/gtest.h>

#include <cmath>

#include "zdepth_test_support.h"

namespace {

using namespace trid_test;

// World (x, y) is window (x + 80, 60 - y) under the pixel camera.
Fpoint2 Window(float x, float y) {
  Fpoint2 p;
  p.Set(x + 80, 60 - y);
  return p;
}

bool PickPoint(TriD_Engine& e, int kind, std::initializer_list<Fxyz> vertices, Fpoint2 at, Fxyz* hit = nullptr,
               float* depth = nullptr) {
  e.BeginPick(kind);
  for (const Fxyz& v : vertices) e.VertexVector(v);
  Fxyz h;
  float d = -1;
  const bool result = e.EndPickPoint(at, h, d);
  if (hit) *hit = h;
  if (depth) *depth = d;
  return result;
}

TEST(ZDepthPick, OrthographicCases) {
  ZEngine z;
  TriD_Engine& e = z.engine;
  e.BeginHitTest();
  struct Case {
    const char* name;
    int kind;
    std::initializer_list<Fxyz> vertices;
    Fpoint2 at;
    bool hit;
  } cases[] = {
      {"point 2 px away", 1, {{10, 10, 0}}, Window(12, 10), true},
      {"point 2.5 px away", 1, {{10, 10, 0}}, Window(12.5f, 10), false},
      {"line, near its middle", 2, {{-20, 0, 0}, {20, 0, 0}}, Window(3, 3), true},
      {"line, beyond an end though the end is near", 2, {{-20, 0, 0}, {20, 0, 0}}, Window(21.5f, 0), false},
      {"triangle inside", 3, {{-20, -10, 0}, {0, 20, 0}, {20, -10, 0}}, Window(0, 0), true},
      {"triangle outside", 3, {{-20, -10, 0}, {0, 20, 0}, {20, -10, 0}}, Window(15, 15), false},
      {"quad inside", 4, {{-5, -5, 0}, {-5, 5, 0}, {5, 5, 0}, {5, -5, 0}}, Window(4, -4), true},
  };
  for (const Case& c : cases) EXPECT_EQ(PickPoint(e, c.kind, c.vertices, c.at), c.hit) << c.name;

  // The hit point and its depth: the plane of a sloping triangle.
  Fxyz hit;
  float depth = 0;
  ASSERT_TRUE(PickPoint(e, 3, {{-20, -20, 0}, {0, 20, 4}, {20, -20, 0}}, Window(0, 0), &hit, &depth));
  EXPECT_NEAR(hit.x, 0, 1e-3f);
  EXPECT_NEAR(hit.y, 0, 1e-3f);
  EXPECT_NEAR(hit.z, 2, 1e-3f);
  EXPECT_NEAR(depth, 10 - 2, 1e-3f);  // eye distance from the camera at z = 10

  // Five vertices: the fifth alone is tested.
  e.BeginPick(1);
  for (float x : {-50.0f, -40.0f, -30.0f, -20.0f, 30.0f}) e.Vertex3(x, 0, 0);
  EXPECT_TRUE(e.EndPickPoint(Window(30, 0), hit, depth));
  e.BeginPick(1);
  for (float x : {-50.0f, -40.0f, -30.0f, -20.0f, 30.0f}) e.Vertex3(x, 0, 0);
  EXPECT_FALSE(e.EndPickPoint(Window(-50, 0), hit, depth));
  // A hundred vertices in one pick.
  e.BeginPick(4);
  for (int i = 0; i < 100; ++i) e.Vertex3(float(i % 7), float(i % 5), 0);
  e.EndPickPoint(Window(0, 0), hit, depth);

  // Rectangles: every vertex must be inside.
  const FWRect rect(80 - 25, 60 - 25, 80 + 5, 60 + 25);
  e.BeginPick(3);
  e.Vertex3(-20, -10, 0), e.Vertex3(0, 20, 0), e.Vertex3(20, -10, 0);
  EXPECT_FALSE(e.EndPickRect(rect));
  e.BeginPick(3);
  e.Vertex3(-20, -10, 0), e.Vertex3(0, 20, 0), e.Vertex3(2, -10, 0);
  EXPECT_TRUE(e.EndPickRect(rect));
  EXPECT_FALSE(e.EndHitTest());
}

// A picked primitive inside a frame is tested, not drawn.
TEST(ZDepthPick, PickInAFrameDrawsNothing) {
  ZEngine z;
  z.Begin();
  Fxyz hit;
  float depth;
  EXPECT_TRUE(PickPoint(z.engine, 3, {{-20, -10, 0}, {0, 20, 0}, {20, -10, 0}}, Window(0, 0), &hit, &depth));
  z.End();
  EXPECT_EQ(z.CountLit(), 0);
}

// A port wider than its square view window: what is hit is what is drawn.
TEST(ZDepthPick, PerspectivePickFollowsTheDrawing) {
  ZEngine z(200, 100);
  TriD_CameraRecord c;
  c.position = {0, 0, 5};
  c.direction = {0, 0, -1};
  c.perspective = 1;
  c.SetFrustum(-1, 1, -1, 1, 0.1f, 50);
  z.engine.SetCamera(c);
  const Fxyz a{0.5f, 0.2f, 0}, b{1.5f, 0.4f, 0}, d{0.9f, 1.2f, 0};
  z.Begin();
  z.engine.SetCullMode(0);
  z.engine.BeginPrimitive(3);
  z.engine.VertexVector(a), z.engine.VertexVector(b), z.engine.VertexVector(d);
  z.engine.EndPrimitive();
  z.End();
  Fpoint2 pa, pb, pd;
  ASSERT_TRUE(z.engine.Project(a, pa) && z.engine.Project(b, pb) && z.engine.Project(d, pd));
  Fpoint2 centre;
  centre.Set((pa.x + pb.x + pd.x) / 3, (pa.y + pb.y + pd.y) / 3);
  ASSERT_TRUE(z.Lit(int(centre.x), int(centre.y)));
  Fpoint2 mirror;
  mirror.Set(200 - centre.x, centre.y);
  ASSERT_FALSE(z.Lit(int(mirror.x), int(mirror.y)));

  z.engine.BeginHitTest();
  Fxyz hit;
  float depth;
  EXPECT_TRUE(PickPoint(z.engine, 3, {a, b, d}, centre, &hit, &depth));
  EXPECT_NEAR(hit.z, 0.0f, 1e-3f);
  EXPECT_NEAR(depth, 5.0f, 1e-3f);
  EXPECT_FALSE(PickPoint(z.engine, 3, {a, b, d}, mirror));
  Fpoint2 nearVertex = pb;
  nearVertex.Offset(2, 0);
  EXPECT_TRUE(PickPoint(z.engine, 1, {b}, nearVertex));
  nearVertex.Offset(1, 0);
  EXPECT_FALSE(PickPoint(z.engine, 1, {b}, nearVertex));
  z.engine.EndHitTest();
}

TEST(ZDepthPick, FaceTests) {
  TriD_CameraRecord ortho = PixelCamera(160, 120);
  TriD_CameraRecord perspective = ortho;
  perspective.perspective = 1;
  perspective.SetFrustum(-1, 1, -1, 1, 0.1f, 50);
  TriD_FaceTester tester;
  ZEngine z;
  struct Case {
    bool perspective;
    Fxyz point, normal;
    int mode;
    bool culled;
  } cases[] = {
      {false, {0, 0, 0}, {0, 0, 1}, 1, false},  // faces the camera
      {false, {0, 0, 0}, {0, 0, -1}, 1, true},
      {false, {0, 0, 0}, {0, 0, -1}, 2, false},
      {false, {0, 0, 0}, {0, 0, 1}, 2, true},
      {false, {0, 0, 0}, {0, 0, -1}, 0, false},
      // Perspective: a face seen edge-on in the centre is seen from the
      // side off-axis.
      {true, {3, 0, 0}, {1, 0, 0}, 1, true},
      {true, {3, 0, 0}, {-1, 0, 0}, 1, false},
  };
  for (const Case& c : cases) {
    const TriD_CameraRecord& camera = c.perspective ? perspective : ortho;
    tester.SetCamera(camera);
    z.engine.SetCamera(camera);
    EXPECT_EQ(tester.IsCulled(c.mode, c.point, c.normal), c.culled);
    EXPECT_EQ(z.engine.IsFaceCulledForMode(c.point, c.normal, c.mode), c.culled);
  }
}

}  // namespace
