// Hostile use of the z-buffer engine: numbers that are no numbers, counts
// beyond an int, arrays of mixed layouts, text far outside the port, and a
// clone given state.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "animator/views/TriD/trid_texture.h"
#include "zdepth_test_support.h"

namespace {

using namespace trid_test;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(ZDepthHostile, TextFarOutsideThePortDrawsNothing) {
  // Window positions in space 1, world positions in space 2 (one unit a
  // pixel, so the same numbers are as far off).
  const float where[][2] = {{kNaN, 10},   {10, kNaN},     {kInf, 10},     {10, -kInf},     {3e9f, 10},
                            {-3e9f, 10},  {10, 3e9f},     {10, -3e9f},    {2147483520.0f, 10}, {1e30f, -1e30f}};
  for (int space : {1, 2}) {
    ZEngine z(60, 40);
    z.Begin();
    z.engine.SetCoordinateSpace(space);
    for (const auto& p : where) {
      SCOPED_TRACE(testing::Message() << "space " << space << " at " << p[0] << ", " << p[1]);
      z.engine.DrawText("Hello", 5, p[0], p[1], 0);
      z.engine.DrawTextVertical("Hello", 5, p[0], p[1], 0);
    }
    z.End();
    EXPECT_EQ(z.CountLit(), 0) << "space " << space;
    // The same engine still writes a string placed on the port.
    z.Begin();
    z.engine.SetCoordinateSpace(space);
    z.engine.DrawText("Hello", 5, space == 1 ? 5.0f : -25.0f, space == 1 ? 30.0f : -10.0f, 0);
    z.End();
    EXPECT_GT(z.CountLit(), 0) << "space " << space;
  }
}

TEST(ZDepthHostile, VerticesWithoutANumberAreNeverPicked) {
  struct Case {
    int kind, count;
    Fxyz vertices[3];
  };
  const Case cases[] = {
      {1, 1, {{kNaN, 0, 0}}},
      {1, 1, {{0, kInf, 0}}},
      {2, 2, {{kNaN, 0, 0}, {0, kNaN, 0}}},
      {2, 2, {{-kInf, 0, 0}, {kInf, 0, 0}}},
      {3, 3, {{kNaN, -10, 0}, {0, 10, 0}, {10, -10, 0}}},
  };
  for (int perspective : {0, 1}) {
    ZEngine z(40, 30);
    TriD_CameraRecord camera = PixelCamera(40, 30);
    camera.perspective = perspective;
    z.engine.SetCamera(camera);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "perspective " << perspective << " kind " << c.kind << " first "
                                      << c.vertices[0].x << ", " << c.vertices[0].y);
      Fxyz hit{7, 7, 7};
      float depth = 7;
      z.engine.BeginPick(c.kind);
      for (int i = 0; i < c.count; ++i) z.engine.VertexVector(c.vertices[i]);
      EXPECT_FALSE(z.engine.EndPickPoint({20, 15}, hit, depth));
      EXPECT_EQ(hit.x, 7.0f);  // a miss leaves the answers alone
      z.engine.BeginPick(c.kind);
      for (int i = 0; i < c.count; ++i) z.engine.VertexVector(c.vertices[i]);
      EXPECT_FALSE(z.engine.EndPickRect(FWRect(-1000, -1000, 1000, 1000)));
    }
  }
}

std::unique_ptr<ImageBuffer> Quadrants() {
  auto image = std::make_unique<ImageBuffer>(FWRect(0, 0, 4, 4), 32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      image->Row32(y)[x] = x < 2 ? (y < 2 ? 0xFFFF0000u : 0xFF00FF00u) : (y < 2 ? 0xFF0000FFu : 0xFFFFFF00u);
  return image;
}

// A quad with unit 0's coordinates in three floats per element or in four,
// while unit 1 always has four: the pictures agree.
TEST(ZDepthHostile, EachTextureUnitReadsItsOwnLayout) {
  TriD_Texture texture;
  texture.SetImage(TriD_ImageSource(), Quadrants());
  texture.combineMode = 3;
  const std::vector<float> positions = {-15, -15, 0, -15, 15, 0, 15, 15, 0, 15, -15, 0};
  // Three floats a coordinate, and the same coordinates in four.
  const std::vector<float> three = {0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0};
  const std::vector<float> four = {0, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0};
  ZEngine mixed(40, 40), same(40, 40);
  for (ZEngine* z : {&mixed, &same}) {
    z->engine.CreateTexture(&texture);
    z->engine.SetTexturingEnabled(true);
    z->engine.BindTextureUnit(0, &texture);
    z->engine.BindTextureUnit(1, &texture);
    z->Begin();
    z->engine.ResetArrays();
    z->engine.SetVertexArrayC(4, positions.data());
    if (z == &mixed)
      z->engine.SetTexCoordArrayC(0, 4, three.data());
    else
      z->engine.SetTexCoordArrayA(0, 4, four.data());
    z->engine.SetTexCoordArrayA(1, 4, four.data());
    const std::uint32_t quad[4] = {0, 1, 2, 3};
    z->engine.DrawArrayPrimitives(4, 1, quad);
    z->engine.EndArrays(2);
    z->End();
  }
  EXPECT_GT(same.CountLit(), 600);
  EXPECT_TRUE(SamePicture(mixed, same));
}

TEST(ZDepthHostile, IndexCountsBeyondAnIntDrawNothing) {
  struct Case {
    int kind, n;
  };
  // Each takes more indices than an int counts.
  const Case cases[] = {{2, 0x40000000}, {3, 0x2AAAAAAB}, {4, 0x20000000}, {5, 0x7FFFFFFF},
                        {6, 0x7FFFFFFF}, {7, 0x7FFFFFFE}, {8, 0x3FFFFFFF}, {9, 0x7FFFFFFF}};
  const std::vector<float> positions = {-15, -15, 0, 0, 15, 0, 15, -15, 0, -15, 15, 0};
  const std::uint32_t indices[4] = {0, 1, 2, 3};
  ZEngine z(40, 40);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " n " << c.n);
    z.Begin();
    z.engine.ResetArrays();
    z.engine.SetVertexArrayC(4, positions.data());
    z.engine.DrawArrayPrimitives(c.kind, c.n, indices);
    z.engine.EndArrays(0);
    z.End();
    EXPECT_EQ(z.CountLit(), 0);
  }
}

// A clone keeps textures prepared; the camera and model matrix a caller
// gives it along the way are kept, not drawn with.
TEST(ZDepthHostile, CloneTakesCameraAndModelMatrix) {
  TriD_Texture texture;
  texture.SetImage(TriD_ImageSource(), Quadrants());
  ZEngine z(40, 30);
  z.engine.CreateTexture(&texture);
  std::unique_ptr<TriD_Engine> clone(z.engine.Clone());
  const TriD_CameraRecord camera = PixelCamera(40, 30);
  clone->SetCamera(camera);
  Fmat44 m;
  m.SetIdentity();
  clone->SetModelMatrixAuto(m);
  EXPECT_EQ(clone->GetCamera().nearPlane, camera.nearPlane);
  EXPECT_TRUE(clone->HasTexture(&texture));
}

// Four strip vertices make two triangles; an array of three elements given
// with them, before or after, leaves only the first.
TEST(ZDepthHostile, ArraysOfDifferentLengthsReadNothingPastTheShortest) {
  const std::vector<float> positions = {-15, -15, 0, -15, 15, 0, 15, -15, 0, 15, 15, 0};
  const std::vector<float> normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  const std::vector<std::uint8_t> colours = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  TriD_LightRecord headlight;  // lit white, so every drawn pixel shows
  ZEngine first(40, 40);
  first.engine.SetShadingMode(2);
  first.engine.AddLight(&headlight);
  first.Begin();
  first.engine.ResetArrays();
  first.engine.SetVertexArrayC(4, positions.data());
  first.engine.SetNormalArrayC(4, normals.data());  // reads three: the strip's first triangle
  const std::uint32_t one[3] = {0, 1, 2};
  first.engine.DrawArrayPrimitives(3, 1, one);
  first.engine.EndArrays(0);
  first.End();
  ASSERT_GT(first.CountLit(), 300);

  enum Short { kNormalsAfter, kNormalsBefore, kColoursAfter };
  for (Short which : {kNormalsAfter, kNormalsBefore, kColoursAfter}) {
    for (bool indexed : {false, true}) {
      SCOPED_TRACE(testing::Message() << "case " << which << " indexed " << indexed);
      ZEngine z(40, 40);
      z.engine.SetShadingMode(2);
      z.engine.AddLight(&headlight);
      z.engine.SetColorMaterialEnabled(true);
      z.Begin();
      z.engine.ResetArrays();
      if (which == kNormalsBefore) z.engine.SetNormalArrayC(3, normals.data());
      z.engine.SetVertexArrayC(4, positions.data());
      if (which == kNormalsAfter) z.engine.SetNormalArrayC(3, normals.data());
      if (which == kColoursAfter) {
        z.engine.SetNormalArrayC(4, normals.data());
        z.engine.SetColorArray(3, colours.data());
      }
      const std::uint32_t strip[4] = {0, 1, 2, 3};
      z.engine.DrawArrayPrimitives(7, 2, indexed ? strip : nullptr);
      z.engine.EndArrays(0);
      z.End();
      EXPECT_EQ(z.CountLit(), first.CountLit());
    }
  }
}

TEST(ZDepthHostile, UnknownInterleavedFormatIsOnlyStored) {
  // Format 7 first, so its stride of twelve floats is the one in force.
  std::vector<float> wide(36, 0.0f);
  const float corners[3][3] = {{-15, -15, 0}, {0, 15, 0}, {15, -15, 0}};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) wide[std::size_t(i * 12 + 9 + k)] = corners[i][k];
  const std::vector<float> narrow = {-15, -15, 0, 0, 15, 0, 15, -15, 0};
  ZEngine z(40, 40);
  z.Begin();
  z.engine.ResetArrays();
  z.engine.SetInterleavedArray(7, 3, wide.data());
  z.engine.DrawArrayPrimitives(3, 0, nullptr);
  z.engine.EndArrays(0);
  z.End();
  ASSERT_GT(z.CountLit(), 100);
  for (int format : {8, 99, -1}) {
    SCOPED_TRACE(format);
    z.Begin();
    z.engine.ResetArrays();
    z.engine.SetInterleavedArray(format, 3, narrow.data());
    z.engine.DrawArrayPrimitives(3, 0, nullptr);
    z.engine.EndArrays(0);
    z.End();
    EXPECT_EQ(z.CountLit(), 0);
  }
}

// Colours read from scenes may hold numbers that are no numbers: each
// channel becomes a byte all the same (none, or the whole of it).
TEST(ZDepthHostile, ColoursWithoutANumberPackToBytes) {
  struct Case {
    float value;
    std::uint32_t byte;
  };
  const Case cases[] = {{kNaN, 0}, {-kNaN, 0}, {kInf, 255}, {-kInf, 0}, {0.5f, 127}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(PackRasterColour({c.value, c.value, c.value, c.value}), c.byte * 0x01010101u);
    TriD_LightRecord light;
    light.type = 1;
    light.colour = {c.value, 0.0f, c.value, 1.0f};
    ZEngine z(8, 8);
    z.engine.SetShadingMode(2);
    z.engine.AddLight(&light);
    z.Begin();
    z.engine.BeginPrimitive(3);
    z.engine.Vertex3(-3, -3, 0), z.engine.Vertex3(0, 3, 0), z.engine.Vertex3(3, -3, 0);
    z.engine.EndPrimitive();
    z.End();
    ASSERT_EQ(z.engine.PackedLightCount(), 1);
    EXPECT_EQ(z.engine.PackedLights()[0].colour.red, c.byte);
    EXPECT_EQ(z.engine.PackedLights()[0].colour.blue, c.byte);
  }
}

}  // namespace

namespace {

// A damaged normal on a lit line: drawn or not, but no undefined colour.
TEST(ZDepthHostile, ALitLineWithADamagedNormalDrawsNoUndefinedColour) {
  using namespace trid_test;
  TriD_LightRecord light;
  light.type = 2;
  light.position = {0, 0, 50};
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const float normals[][3] = {{nan, 0, 0}, {inf, 0, 0}, {0, 0, 0}, {1e30f, 1e30f, 1e30f}, {1e-30f, 0, 0}};
  for (const auto& n : normals) {
    ZEngine z;
    z.engine.SetShadingMode(1);
    z.engine.AddLight(&light);
    z.Begin();
    z.engine.BeginPrimitive(2);
    z.engine.Normal3(n[0], n[1], n[2]);
    z.engine.Vertex3(-20, 0, 0), z.engine.Vertex3(20, 0, 0);
    z.engine.EndPrimitive();
    z.End();
    EXPECT_EQ(z.At(0, 0), 0u);  // the background stays as cleared
  }
}

}  // namespace
