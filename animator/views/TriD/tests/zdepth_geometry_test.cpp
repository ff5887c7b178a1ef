// Primitive assembly of the z-buffer engine: strips, loops and fans as
// streams, array drawing with index lists, culling and the vertex fetch.
#include <gtest/gtest.h>

#include <vector>

#include "zdepth_test_support.h"

namespace {

using namespace trid_test;

// Pixel of world point (x, y) under the pixel camera of a 160 x 120 port.
int Px(float x) { return int(x) + 80; }
int Py(float y) { return 60 - int(y); }

// Lit at the pixel or one of its eight neighbours.
bool LitNear(const ZEngine& z, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (z.Lit(x + dx, y + dy)) return true;
  return false;
}

TEST(ZDepthGeometry, LineStripOfFiveVerticesIsFourConnectedSegments) {
  ZEngine z;
  z.Begin();
  const float points[5][2] = {{-60, 0}, {-30, 30}, {0, 0}, {30, 30}, {60, 0}};
  z.engine.BeginPrimitive(6);
  for (const auto& p : points) z.engine.Vertex3(p[0], p[1], 0);
  z.engine.EndPrimitive();
  z.End();
  for (int i = 0; i < 4; ++i) {
    const float mx = (points[i][0] + points[i + 1][0]) / 2, my = (points[i][1] + points[i + 1][1]) / 2;
    EXPECT_TRUE(LitNear(z, Px(mx), Py(my))) << "segment " << i;
  }
}

// Lines are independent pairs: nothing joins the end of one to the start
// of the next (the outlines of a mesh are sent so, polygon after polygon).
TEST(ZDepthGeometry, LinesArePairsNeverJoinedToTheNext) {
  for (bool arrays : {false, true}) {
    SCOPED_TRACE(arrays ? "arrays" : "immediate");
    ZEngine z;
    z.Begin();
    const float xyz[4][3] = {{-60, -30, 0}, {-20, -30, 0}, {20, 30, 0}, {60, 30, 0}};
    if (arrays) {
      const std::uint32_t pairs[4] = {0, 1, 2, 3};
      z.engine.ResetArrays();
      z.engine.SetVertexArrayC(4, &xyz[0][0]);
      z.engine.DrawArrayPrimitives(2, 2, pairs);
      z.engine.EndArrays(0);
    } else {
      z.engine.BeginPrimitive(2);
      for (const auto& p : xyz) z.engine.Vertex3(p[0], p[1], p[2]);
      z.engine.EndPrimitive();
    }
    z.End();
    EXPECT_TRUE(LitNear(z, Px(-40), Py(-30)));
    EXPECT_TRUE(LitNear(z, Px(40), Py(30)));
    // The middle of (-20, -30) to (20, 30) is the origin.
    EXPECT_FALSE(LitNear(z, Px(0), Py(0)));
  }
}

TEST(ZDepthGeometry, SixVertexLoopIsOneClosedOutline) {
  ZEngine z;
  z.Begin();
  const float points[6][2] = {{-40, 0}, {-20, 35}, {20, 35}, {40, 0}, {20, -35}, {-20, -35}};
  z.engine.BeginPrimitive(5);
  for (const auto& p : points) z.engine.Vertex3(p[0], p[1], 0);
  z.engine.EndPrimitive();
  z.End();
  for (int i = 0; i < 6; ++i) {
    const auto& a = points[i];
    const auto& b = points[(i + 1) % 6];
    EXPECT_TRUE(LitNear(z, Px((a[0] + b[0]) / 2), Py((a[1] + b[1]) / 2))) << "edge " << i;
  }
  EXPECT_FALSE(z.Lit(Px(0), Py(0)));  // an outline, not a fill
}

// Strips and fans against the same triangles given one by one, with back
// faces culled: every triangle of the strip must keep the clockwise winding.
struct StripCase {
  const char* name;
  int kind;
  std::vector<std::array<float, 2>> vertices;
  std::vector<std::array<int, 3>> triangles;  // the same surface, clockwise on the screen
};

TEST(ZDepthGeometry, StripsAndFansCoverTheirTriangles) {
  const std::vector<StripCase> cases = {
      {"triangle strip", 7, {{-60, 30}, {-60, -30}, {-20, 30}, {-20, -30}, {20, 30}, {20, -30}},
       {{0, 2, 1}, {1, 2, 3}, {2, 4, 3}, {3, 4, 5}}},
      {"quad strip", 8, {{-60, -30}, {-60, 30}, {-20, -30}, {-20, 30}, {20, -30}, {20, 30}},
       {{0, 2, 3}, {0, 3, 1}, {2, 4, 5}, {2, 5, 3}}},
      {"fan", 9, {{0, 0}, {-40, 30}, {0, 45}, {40, 30}, {40, -30}},
       {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}},
  };
  for (const StripCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool arrays : {false, true}) {
      SCOPED_TRACE(arrays ? "arrays" : "immediate");
      ZEngine strip, separate;
      strip.Begin();
      std::vector<float> xyz;
      for (const auto& v : c.vertices) xyz.insert(xyz.end(), {v[0], v[1], 0.0f});
      if (c.kind == 7) {
        // Given as a strip of the usual winding: the first triangle is
        // anticlockwise in the world (clockwise on the screen).
        std::swap(xyz[0], xyz[3]), std::swap(xyz[1], xyz[4]);
        std::swap(xyz[6], xyz[9]), std::swap(xyz[7], xyz[10]);
        std::swap(xyz[12], xyz[15]), std::swap(xyz[13], xyz[16]);
      }
      if (arrays) {
        strip.engine.ResetArrays();
        strip.engine.SetVertexArrayC(int(c.vertices.size()), xyz.data());
        strip.engine.DrawArrayPrimitives(c.kind, 0, nullptr);
        strip.engine.EndArrays(0);
      } else {
        strip.engine.BeginPrimitive(c.kind);
        for (std::size_t i = 0; i < xyz.size(); i += 3) strip.engine.Vertex3(xyz[i], xyz[i + 1], xyz[i + 2]);
        strip.engine.EndPrimitive();
      }
      strip.End();

      separate.Begin();
      separate.engine.SetCullMode(0);
      separate.engine.BeginPrimitive(3);
      for (const auto& t : c.triangles)
        for (int i : t) separate.engine.Vertex3(c.vertices[i][0], c.vertices[i][1], 0);
      separate.engine.EndPrimitive();
      separate.End();
      EXPECT_GT(strip.CountLit(), 2000);
      EXPECT_TRUE(SamePicture(strip, separate));
    }
  }
}

TEST(ZDepthGeometry, BackFacesAreTheAnticlockwiseOnes) {
  struct Case {
    int cullMode;
    bool clockwiseDrawn, anticlockwiseDrawn;
  } cases[] = {{0, true, true}, {1, true, false}, {2, false, true}};
  // What is clockwise in the world seen from the camera is clockwise on the
  // screen.
  for (const Case& c : cases) {
    ZEngine z;
    z.Begin();
    z.engine.SetCullMode(c.cullMode);
    z.engine.BeginPrimitive(3);
    // Left clockwise, right anticlockwise.
    z.engine.Vertex3(-60, -20, 0), z.engine.Vertex3(-40, 20, 0), z.engine.Vertex3(-20, -20, 0);
    z.engine.Vertex3(20, -20, 0), z.engine.Vertex3(60, -20, 0), z.engine.Vertex3(40, 20, 0);
    z.engine.EndPrimitive();
    z.End();
    EXPECT_EQ(z.Lit(Px(-40), Py(0)), c.clockwiseDrawn) << "cull mode " << c.cullMode;
    EXPECT_EQ(z.Lit(Px(40), Py(0)), c.anticlockwiseDrawn) << "cull mode " << c.cullMode;
  }
}

TEST(ZDepthGeometry, IndexListsAreChecked) {
  const float xyz[] = {-40, -20, 0, -20, 20, 0, 0, -20, 0, 20, -20, 0, 40, 20, 0};
  // The second triangle names element 7 of five.
  const std::uint32_t indices[] = {0, 1, 2, 3, 4, 7};
  ZEngine z;
  z.Begin();
  z.engine.ResetArrays();
  z.engine.SetVertexArrayC(5, xyz);
  z.engine.DrawArrayPrimitives(3, 2, indices);
  z.engine.DrawArrayPrimitives(3, -1, indices);
  z.engine.EndArrays(0);
  z.End();
  EXPECT_TRUE(z.Lit(Px(-20), Py(-10)));
  EXPECT_FALSE(z.Lit(Px(25), Py(0)));
}

TEST(ZDepthGeometry, ImmediateVerticesOutsideAFrameAreNotDrawn) {
  ZEngine z;
  z.Begin();
  z.End();
  z.engine.BeginPrimitive(3);
  z.engine.Vertex3(-40, -20, 0), z.engine.Vertex3(0, -20, 0), z.engine.Vertex3(-20, 20, 0);
  z.engine.EndPrimitive();
  z.engine.RedisplayFrame();
  EXPECT_EQ(z.CountLit(), 0);
}

// Per-vertex attributes: a single normal reaches every vertex, a texture
// coordinate given once reaches only the first, and interleaved format 0
// reads every vertex from the first position.
TEST(ZDepthGeometry, VertexAttributes) {
  // A white ambient light shows the colours as they are.
  SetSceneAmbient({1, 1, 1, -1});
  ZEngine z;
  z.engine.SetShadingMode(2);
  z.engine.SetColorMaterialEnabled(true);
  z.Begin();
  // Colours per vertex: smooth shading blends them.
  z.engine.BeginPrimitive(3);
  z.engine.SetColor4(1, 0, 0, 1), z.engine.Vertex3(-60, -40, 0);
  z.engine.SetColor4(0, 0, 1, 1), z.engine.Vertex3(0, 50, 0);
  z.engine.SetColor4(0, 1, 0, 1), z.engine.Vertex3(60, -40, 0);
  z.engine.EndPrimitive();
  z.End();
  const std::uint32_t left = z.At(Px(-50), Py(-35)), right = z.At(Px(50), Py(-35));
  EXPECT_GT((left >> 16) & 255, (right >> 16) & 255);
  EXPECT_GT((right >> 8) & 255, (left >> 8) & 255);

  ZEngine interleaved;
  interleaved.Begin();
  const float one[3] = {10, 10, 0};
  interleaved.engine.ResetArrays();
  interleaved.engine.SetInterleavedArray(0, 3, one);
  interleaved.engine.DrawArrayPrimitives(1, 0, nullptr);
  interleaved.engine.EndArrays(0);
  interleaved.End();
  EXPECT_EQ(interleaved.CountLit(), 1);
  EXPECT_TRUE(interleaved.Lit(Px(10), Py(10)));
  SetSceneAmbient({0, 0, 0, 1});
}

TEST(ZDepthGeometry, InterleavedFormatsReadTheirOffsets) {
  // Format 5: colour, normal, position; format 2: colour, position.
  const float format5[] = {0, 1, 0, 1, 0, 0, 1, -30, -20, 0, 0, 1, 0, 1, 0, 0, 1, 0, 30, 0,
                           0, 1, 0, 1, 0, 0, 1, 30, -20, 0};
  const float format2[] = {0, 0, 1, 1, -30, -20, 0, 0, 0, 1, 1, 0, 30, 0, 0, 0, 1, 1, 30, -20, 0};
  struct Case {
    int format;
    const float* data;
    std::uint32_t colour;
  } cases[] = {{5, format5, 0x00FF00}, {2, format2, 0x0000FF}};
  SetSceneAmbient({1, 1, 1, -1});
  for (const Case& c : cases) {
    ZEngine z;
    z.engine.SetShadingMode(1);
    z.engine.SetColorMaterialEnabled(true);
    z.engine.SetShadingMode(0);
    z.engine.SetShadingMode(2);
    z.Begin();
    z.engine.ResetArrays();
    z.engine.SetInterleavedArray(c.format, 3, c.data);
    z.engine.DrawArrayPrimitives(3, 0, nullptr);
    z.engine.EndArrays(0);
    z.End();
    EXPECT_EQ(z.At(Px(0), Py(0)), c.colour) << "format " << c.format;
  }
  SetSceneAmbient({0, 0, 0, 1});
}

TEST(ZDepthGeometry, PenSizes) {
  ZEngine z;
  z.Begin();
  z.engine.SetPointSize(5);
  z.engine.BeginPrimitive(2);
  z.engine.Vertex3(-50, 0, 0), z.engine.Vertex3(50, 0, 0);
  z.engine.EndPrimitive();
  z.engine.BeginPrimitive(1);
  z.engine.Vertex3(0, 30, 0);
  z.engine.EndPrimitive();
  z.End();
  // The point is 5 pixels across; the line stays one pixel thick.
  int lineRows = 0, pointColumns = 0;
  for (int y = 0; y < 120; ++y) lineRows += z.Lit(Px(-30), y);
  for (int x = 0; x < 160; ++x) pointColumns += z.Lit(x, Py(30));
  EXPECT_EQ(lineRows, 1);
  EXPECT_EQ(pointColumns, 5);
}

}  // namespace
