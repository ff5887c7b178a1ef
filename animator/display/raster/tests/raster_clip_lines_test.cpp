// Near-plane clipping, the per-pixel fill, thin lines and one-pixel points.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "raster_test_support.h"

namespace {

using namespace raster_test;

// Perspective with the near plane at 1: window = centre + 10 x / z.
void Perspective(Frame& f) { ZRasterSetProjection(f.context, 1.0f, 10.0f, 1.0f, 8.0f, 8.0f, 1.0f, 1.0f); }

TEST(RasterNearClip, PrimitivesAreCutAtTheNearPlane) {
  struct Case {
    const char* what;
    TriD_ZPolygon polygon;
    bool drawn;
    int count, onPlane;  // vertices after clipping, and how many lie on the plane
  } cases[] = {
      {"triangle, none hidden", Polygon({{-1, -1, 2}, {1, -1, 2}, {0, 1, 2}}), true, 3, 0},
      {"triangle, one hidden", Polygon({{-1, -1, 0.5f}, {1, -1, 2}, {0, 1, 2}}), true, 4, 2},
      {"triangle, two hidden", Polygon({{-1, -1, 0.5f}, {1, -1, 0.5f}, {0, 1, 2}}), true, 3, 2},
      {"quad, one hidden", Polygon({{-1, -1, 2}, {1, -1, 0.5f}, {1, 1, 2}, {-1, 1, 2}}), true, 5, 2},
      {"quad, two hidden", Polygon({{-1, -1, 0.5f}, {1, -1, 0.5f}, {1, 1, 2}, {-1, 1, 2}}), true, 4, 2},
      {"quad, three hidden", Polygon({{-1, -1, 0.5f}, {1, -1, 0.5f}, {1, 1, 2}, {-1, 1, 0.5f}}), true, 3, 2},
      {"line, one end hidden", Polygon({{-1, 0, 0.5f}, {1, 0, 2}}), true, 2, 1},
      {"point hidden", Polygon({{0, 0, 0.5f}}), false, 1, 0},
      {"all hidden", Polygon({{-1, -1, 0.5f}, {1, -1, 0.2f}, {0, 1, -3}}), false, 3, 0},
  };
  for (Case& c : cases) {
    Frame f(16, 16);
    Perspective(f);
    EXPECT_EQ(ZRasterDrawPolygonClipped(f.context, &c.polygon), c.drawn) << c.what;
    EXPECT_EQ(f.CountLit() > 0, c.drawn) << c.what;
    EXPECT_EQ(c.polygon.vertexCount, c.count) << c.what;
    int onPlane = 0;
    for (int i = 0; c.drawn && i < c.polygon.vertexCount; ++i) {
      const TriD_ZVertex& v = c.polygon.vertices[i];
      EXPECT_GE(v.eye[2], 1.0f) << c.what;
      if (v.eye[2] == 1.0f) {
        ++onPlane;
        EXPECT_EQ(v.depth, -1.0) << c.what;
      }
    }
    EXPECT_EQ(onPlane, c.onPlane) << c.what;
  }
}

// Texture coordinates move with the cut, so a quad crossing the near plane
// shows the texels of the same quad cut beforehand.
TEST(RasterNearClip, TexturesKeepTheirPlaceAtTheCut) {
  std::vector<std::uint8_t> stripes(16 * 4);
  for (int i = 0; i < 16; ++i) {
    stripes[i * 4] = std::uint8_t(i * 16), stripes[i * 4 + 1] = std::uint8_t(255 - i * 16);
    stripes[i * 4 + 3] = 255;
  }
  auto draw = [&](Frame& f, TriD_ZPolygon p) {
    Perspective(f);
    TriD_ZTextureUnit unit;
    ZRasterInitTextureUnit(&unit);
    unit.texels = stripes.data();
    unit.rowBytes = 16 * 4;
    unit.crop.Set(0, 0, 16, 1);
    unit.addressing = kZTexNoRangeTest | kZTexClampU | kZTexClampV;
    ZRasterBindTextureUnits(f.context, &unit, 1, 1);
    return ZRasterDrawPolygonClipped(f.context, &p);
  };
  // A floor running from z 0.5 (texture s 0) to z 3 (s 15); the plane z = 1
  // cuts it at s = 3.
  TriD_ZPolygon crossing = Polygon({{-1, 0.5f, 0.5f}, {1, 0.5f, 0.5f}, {1, 0.5f, 3}, {-1, 0.5f, 3}});
  crossing.vertices[2].texture[0][0] = crossing.vertices[3].texture[0][0] = 15;
  TriD_ZPolygon cut = crossing;
  for (int i : {0, 1}) {
    TriD_ZVertex& v = cut.vertices[i];
    const float t = (3.0f - 1.0f) / (3.0f - 0.5f);  // from the far end
    v.eye[2] = 1.0f;
    v.eye[0] = crossing.vertices[3 - i].eye[0];
    v.texture[0][0] = 15.0f - 15.0f * t;
  }
  Frame a(16, 16), b(16, 16);
  ASSERT_TRUE(draw(a, crossing));
  ASSERT_TRUE(draw(b, cut));
  ASSERT_GT(b.CountLit(), 20);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(a.At(x, y), b.At(x, y)) << x << ", " << y;
}

// A pixel hidden by a nearer one keeps its colour and depth, and the pixels
// after it are shaded as if it were not there.
TEST(RasterPerPixel, HiddenPixelsStillAdvanceTheInterpolants) {
  auto gradient = [] {
    TriD_ZPolygon p = Polygon({{0, 0, 0.5f}, {15, 0, 0.5f}, {15, 4, 0.5f}, {0, 4, 0.5f}});
    p.vertices[1].rgba[0] = p.vertices[2].rgba[0] = 0.0f;
    return p;
  };
  auto setUp = [](Frame& f) {
    ZRasterSetShading(f.context, 1, 0, 0, 1);
    ZRasterSetInterpolation(f.context, 0, 1);
  };
  Frame plain(16, 6), blocked(16, 6);
  setUp(plain), setUp(blocked);
  EXPECT_TRUE(Draw(plain, gradient()));
  EXPECT_TRUE(Draw(blocked, Polygon({{5, 0, 0.1f}, {8, 0, 0.1f}, {8, 4, 0.1f}, {5, 4, 0.1f}}, {0, 0, 1, 1})));
  EXPECT_TRUE(Draw(blocked, gradient()));
  for (int x = 1; x <= 15; ++x) {
    const bool hidden = x >= 6 && x <= 8;
    EXPECT_EQ(blocked.At(x, 2), hidden ? (Rgba{0, 0, 255, 255}) : plain.At(x, 2)) << x;
    EXPECT_EQ(blocked.DepthAt(x, 2), hidden ? 0.1f : 0.5f) << x;
  }
  EXPECT_GT(plain.At(1, 2).r, plain.At(14, 2).r + 200);
}

std::set<std::pair<int, int>> LitPixels(const Frame& f) {
  std::set<std::pair<int, int>> lit;
  for (int y = 0; y < f.Height(); ++y)
    for (int x = 0; x < f.Width(); ++x)
      if (f.At(x, y).r) lit.insert({x, y});
  return lit;
}

TEST(RasterThinLine, Pixels) {
  using Pixels = std::set<std::pair<int, int>>;
  struct Case {
    const char* what;
    std::array<float, 3> from, to;
    Pixels expected;
  } cases[] = {
      {"horizontal", {2.7f, 3.5f, 0}, {6.2f, 3.1f, 0}, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}},
      {"vertical", {4.5f, 7.9f, 0}, {4.1f, 5.0f, 0}, {{4, 5}, {4, 6}, {4, 7}}},
      {"shallow",
       {0.2f, 0.2f, 0},
       {10.7f, 3.9f, 0},
       {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 2}, {7, 3}, {8, 3}, {9, 3}, {10, 3}}},
      {"steep, leftwards", {3.5f, 0.5f, 0}, {1.5f, 4.5f, 0}, {{3, 0}, {2, 1}, {2, 2}, {1, 3}, {1, 4}}},
      {"a single pixel", {5.1f, 5.1f, 0}, {5.9f, 5.8f, 0}, {{5, 5}}},
      {"cut by the clip rectangle", {-20, 2, 0}, {20, 2, 0}, {}},
  };
  for (int x = 0; x < 16; ++x) cases[5].expected.insert({x, 2});
  for (const Case& c : cases) {
    Frame f(16, 16);
    EXPECT_TRUE(Draw(f, Polygon({c.from, c.to}))) << c.what;
    EXPECT_EQ(LitPixels(f), c.expected) << c.what;
    EXPECT_TRUE(f.UntouchedOutside(IntRect().Set(0, 0, 16, 16), 0));
  }
}

// At a cut the line's depth, colour and alpha are those of the line there.
TEST(RasterThinLine, CutAtTheClipRectangleInterpolates) {
  Frame f(16, 8);
  ZRasterSetShading(f.context, 0, 1, 0, 1);
  ZRasterSetInterpolation(f.context, 0, 1);
  f.context->blendMode = 2;
  TriD_ZPolygon p = Polygon({{-10, 2, 0}, {10, 2, 1}});
  p.vertices[0].rgba[0] = p.vertices[0].rgba[3] = 0.0f;  // red and alpha rise from 0 to 1
  EXPECT_TRUE(ZRasterDrawPolygon(f.context, &p));
  EXPECT_FLOAT_EQ(f.DepthAt(0, 2), 0.5f);
  EXPECT_EQ(f.At(0, 2).r, 63);  // red 0.5 at alpha 0.5
  EXPECT_EQ(f.At(10, 2).r, 255);
  EXPECT_FLOAT_EQ(f.DepthAt(10, 2), 1.0f);
  EXPECT_EQ(LitPixels(f).size(), 11u);
}

TEST(RasterPoint, ClipEdgesCullingAndDepth) {
  struct Case {
    const char* what;
    float x, y;
    int cullEnabled, cullSide;
    bool drawn;
  } cases[] = {
      {"inside", 15.99f, 5, 0, 0, true},
      {"on the right edge", 16, 5, 0, 0, false},
      {"on the bottom edge", 5, 16, 0, 0, false},
      {"left of the left edge", -0.01f, 5, 0, 0, false},
      // Without a normal a point counts as facing away ((0, 0, 1)).
      {"no normal, cull mode 1", 5, 5, 1, 1, false},
      {"no normal, cull mode 2", 5, 5, 1, 0, true},
  };
  for (const Case& c : cases) {
    Frame f(16, 16);
    ZRasterSetCulling(f.context, c.cullEnabled, c.cullSide);
    EXPECT_EQ(Draw(f, Polygon({{c.x, c.y, 0}})), c.drawn || c.cullEnabled) << c.what;
    EXPECT_EQ(f.CountLit(), c.drawn ? 1 : 0) << c.what;
  }
  // With a normal towards the viewer, cull mode 1 keeps it.
  Frame f(16, 16);
  ZRasterSetCulling(f.context, 1, 1);
  ZRasterSetInterpolation(f.context, 1, 0);
  ZRasterSetShading(f.context, 0, 0, 1, 1);  // lit without lights: the colour itself
  TriD_ZPolygon p = Polygon({{5, 5, 0}});
  p.vertices[0].normal[2] = -1.0f;
  EXPECT_TRUE(ZRasterDrawPolygon(f.context, &p));
  EXPECT_EQ(f.CountLit(), 1);
  // A point behind it fails the depth test and leaves its row unlocked.
  p = Polygon({{5, 5, 1}}, {0, 1, 0, 1});
  p.vertices[0].normal[2] = -1.0f;
  EXPECT_TRUE(ZRasterDrawPolygon(f.context, &p));
  EXPECT_EQ(f.At(5, 5).r, 255);
  EXPECT_EQ(f.context->rowLocks[5], 0);
}

}  // namespace
