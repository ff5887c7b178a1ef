// Damaged input: coordinates and colours out of every range, empty ports,
// long unit lists.  Run under the sanitizers: nothing may crash, nothing may
// be undefined, and nothing outside the clip rectangle may change.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "animator/scene/material_attributes.h"
#include "raster_test_support.h"

namespace {

using namespace raster_test;

const float kNaN = std::nanf("");
// Values as awkward as the format allows: 1e30 and 3e38 are finite but overflow once squared,
// 1e-30 underflows to 0, and as a depth 0 and -2 put the vertex at or behind the eye.
const float kBad[] = {kNaN, kInfinity, -kInfinity, 1e30f, -1e30f, 3e38f, 0.0f, 1e-30f, -2.0f};

// One row of settings that Hostile::Set hands to the context. The field what only labels failures.
struct Mode {
  const char* what;
  int perPixel, smooth, flat, unit, normals, colours, textured, blend;
  bool perspective;
};

// HugeButFiniteCoordinatesStillCoverTheView relies on row 0 being untextured, unblended and
// without perspective, and ColoursOutOfRange goes on drawing in whatever the last row has set.
const Mode kModes[] = {
    {"flat", 0, 0, 1, 1, 0, 0, 0, 0, false},
    {"flat lit, alpha blend", 0, 0, 1, 0, 1, 1, 0, 2, false},
    {"smooth, add", 0, 1, 0, 0, 1, 1, 0, 1, true},
    {"per pixel", 1, 0, 0, 0, 1, 1, 0, 0, true},
    {"textured flat", 0, 0, 1, 1, 0, 0, 1, 0, false},
    {"textured smooth", 0, 1, 0, 0, 1, 1, 1, 2, true},
    {"textured per pixel", 1, 0, 0, 0, 1, 1, 1, 1, true},
};

// A context in a mode with a light, fog and one texture unit, a clip
// rectangle inside the port and the colour image cleared to zero bytes.
class Hostile : public ::testing::Test {
 protected:
  // Rebuilds the state for every mode, since the tests reuse one context. The image is cleared
  // with the clip opened to the whole buffer and only then is the clip narrowed, so that Untouched
  // compares against zeros everywhere outside it.
  void Set(const Mode& m) {
    TriD_ZRaster* c = f_.context;
    ZRasterSetShading(c, m.perPixel, m.smooth, m.flat, m.unit);
    ZRasterSetInterpolation(c, m.normals, m.colours);
    c->blendMode = m.blend;
    if (m.perspective)
      ZRasterSetProjection(c, 0.1f, 8.0f, 1.0f, 0.0f, 0.0f, 1.0f, -1.0f);
    else
      ZRasterSetProjection(c, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    // Puts eye coordinate 0 at column and row 8, the middle of the 16 by 16 image, so the clip
    // edges -5 and 5 fall at 3 and 13, the latter exclusive.
    ZRasterSetOrigin(c, 8, 8);
    light_ = Light(kZLightSpot | kZLightAttenuated, {1, 2, -3});
    light_.radiusMode = 1, light_.radius = 2.0f, light_.range = 50.0f;
    light_.innerCone = 30, light_.outerCone = 60, light_.coneExponent = 0.5f;
    ZRasterSetLights(c, 1, &light_);
    const float origin[3] = {0, 0, 0};
    ZRasterSetFog(c, 3, Packed(40, 80, 120), origin, 1.0f, 30.0f, 0.0f, 1.0f);
    // The four values 0, 60, 120 and 180 are the bytes of a single pixel, hence rows of 4 bytes
    // and a 1 by 1 crop below. A sample taken outside that crop leaves the array.
    for (int i = 0; i < 4; ++i) texels_[i] = std::uint8_t(60 * i);
    ZRasterInitTextureUnit(&unit_);
    unit_.texels = texels_;
    unit_.rowBytes = 4;
    unit_.crop.Set(0, 0, 1, 1);
    unit_.addressing = kZTexRepeatU | kZTexMirrorU | kZTexClampV;
    unit_.blendMode = 0x8000 | (11 << 8);
    // Untextured modes pass a null list together with a count of 1, so binding must go by the
    // pointer and not by the count alone.
    ZRasterBindTextureUnits(c, m.textured ? &unit_ : nullptr, 1, 0);
    c->clip = c->buffer;
    f_.Clear(0);
    c->clip = IntRect().Set(-5, -5, 5, 5);  // image columns and rows 3 .. 12
  }
  ::testing::AssertionResult Untouched() const { return f_.UntouchedOutside(IntRect().Set(3, 3, 13, 13), 0); }
  // Sends the same polygon through both entry points. Each gets its own copy, as the calls take a
  // non-const polygon and may write to it. The clipped call stands first in the return so that ||
  // cannot skip it when the plain one has drawn.
  bool DrawBoth(const TriD_ZPolygon& p) {
    TriD_ZPolygon a = p, b = p;
    const bool drawn = ZRasterDrawPolygon(f_.context, &a);
    return ZRasterDrawPolygonClipped(f_.context, &b) || drawn;
  }

  Frame f_{16, 16};
  TriD_ZLight light_;
  TriD_ZTextureUnit unit_;
  std::uint8_t texels_[4];
};

// Tries each bad value in each vertex slot for points, lines, triangles and quads: 9 values, 4
// slots, 4 counts and 3 sizes make 1296 / 3 * 3 / 3 = 432 polygons per mode, each drawn both ways.
TEST_F(Hostile, VerticesOutOfRange) {
  for (const Mode& m : kModes) {
    Set(m);
    for (float bad : kBad) {
      for (int slot = 0; slot < 4; ++slot) {
        for (int count = 1; count <= 4; ++count) {
          TriD_ZPolygon p = Polygon({{-3, -3, 2}, {4, -2, 3}, {3, 4, 2}, {-2, 3, 1}}, {0.8f, 0.4f, 0.2f, 0.7f});
          p.vertexCount = count;
          for (int i = 0; i < 4; ++i) p.vertices[i].normal[2] = -1.0f, p.vertices[i].texture[0][0] = float(i);
          // A slot past the count leaves the primitive undamaged, so ordinary ones are drawn among
          // the bad.
          if (slot < count) {
            float* eye = p.vertices[slot].eye;
            // Slots 0, 1 and 2 spoil x, y and z in turn; slot 3 spoils all three at once.
            eye[slot % 3] = bad;
            if (slot == 3) eye[0] = eye[1] = eye[2] = bad;
          }
          // With half sizes of 1e30 a point or wide line reaches far past the view, so its extent
          // has to be cut to the clip before it becomes pixel indices.
          for (float size : {0.5f, 2.5f, 1e30f}) {
            f_.context->halfLineWidth = f_.context->halfPointSize = size;
            DrawBoth(p);
          }
        }
      }
    }
    // Checked once per mode, before the next Set clears the image; stray pixels from any draw in
    // the mode would still be there.
    ASSERT_TRUE(Untouched()) << m.what;
  }
}

TEST_F(Hostile, HugeButFiniteCoordinatesStillCoverTheView) {
  Set(kModes[0]);
  // Without light and fog the primitive keeps its own colour, so full red can be expected in every
  // covered pixel.
  ZRasterSetLights(f_.context, 0, nullptr);
  ZRasterSetFog(f_.context, 0, 0, nullptr, 0.0f, 0.0f, 0.0f, 0.0f);
  // A triangle far larger than the view covers all of the clip rectangle.
  EXPECT_TRUE(Draw(f_, Polygon({{-1e30f, -1e30f, 1}, {1e30f, -1e30f, 1}, {0, 1e30f, 1}})));
  for (int y = 3; y < 13; ++y)
    for (int x = 3; x < 13; ++x) ASSERT_EQ(f_.At(x, y).r, 255) << x << ", " << y;
  EXPECT_TRUE(Untouched());
  // A primitive with a vertex that does not project to a finite point is dropped.
  f_.Clear(0);
  EXPECT_FALSE(Draw(f_, Polygon({{-3, -3, 1}, {3, -3, 1}, {0, kNaN, 1}})));
  EXPECT_FALSE(Draw(f_, Polygon({{-3, -3, 1}, {kInfinity, 3, 1}})));
  EXPECT_EQ(f_.CountLit(), 0);
}

TEST_F(Hostile, ColoursOutOfRange) {
  for (const Mode& m : kModes) {
    Set(m);
    for (float value : {5.0f, -3.0f, kNaN, kInfinity}) {
      // The negated second component gives both signs in one colour, for example 5, -5, 5, 5.
      TriD_ZPolygon p = Polygon({{-3, -3, 2}, {4, -2, 3}, {3, 4, 2}}, {value, -value, value, value});
      for (int i = 0; i < 3; ++i) p.vertices[i].normal[2] = -1.0f, p.vertices[i].texture[0][0] = value;
      DrawBoth(p);
      for (int count = 1; count <= 2; ++count) {
        TriD_ZPolygon q = p;
        q.vertexCount = count;
        DrawBoth(q);
      }
    }
    ASSERT_TRUE(Untouched()) << m.what;
  }
  // Material, light and fog values out of range.
  MaterialAttributes material;
  InitMaterialAttributes(&material);
  material.real14 = -kInfinity;                              // shininess
  material.reals50[0] = kNaN;                                // diffuse exponent
  material.reals50[1] = 0.0f;                                // highlight intensity
  material.reals92[5] = kNaN;                                // translucency edge exponent
  material.colour80 = Atlas::ColorARGB{255, 255, 255, 255};  // translucency
  // The context is still in the last mode of the loop, textured and shaded per pixel, when these
  // values are set.
  ZRasterSetMaterial(f_.context, &material);
  light_.radius = kNaN, light_.innerCone = kInfinity, light_.intensity = 1e38f;
  ZRasterSetLights(f_.context, 1, &light_);
  const float origin[3] = {kNaN, 0, 0};
  // Far minus near is infinite here, so the range is not one of the tiny ones that turn fog off.
  ZRasterSetFog(f_.context, 2, 0, origin, -kInfinity, 1e38f, kNaN, 2.0f);
  DrawBoth(Polygon({{-3, -3, 2}, {4, -2, 3}, {3, 4, 2}}));
  EXPECT_TRUE(Untouched());
}

// Components beyond 0..1 are held there (NaN as 0) before they become bytes.
TEST(RasterHostile, ColoursAreHeldToBytes) {
  Frame f(8, 8);
  const float nan = std::nanf("");
  for (int smooth : {0, 1}) {
    ZRasterSetShading(f.context, 0, smooth, 0, 1);
    TriD_ZPolygon p = Polygon({{0, 0, 0}, {7, 0, 0}, {7, 7, 0}}, {5.0f, -3.0f, nan, 1.0f});
    // Both 1.2 and 5 lie above 1, so any blend of them is still held to 255.
    p.vertices[1].rgba[0] = 1.2f;  // smooth: colours that differ
    EXPECT_TRUE(ZRasterDrawPolygon(f.context, &p));
    EXPECT_EQ(f.At(6, 3), (Rgba{255, 0, 0, 255})) << smooth;
    TriD_ZPolygon point = Polygon({{2, 5, -1}}, {-0.5f, 7.0f, 0.5f, 9.0f});
    EXPECT_TRUE(ZRasterDrawPolygon(f.context, &point));
    // -0.5 is held to 0 and 7 to 1, giving bytes 0 and 255; 0.5 * 255 = 127.5 is cut to 127, not
    // rounded up.
    EXPECT_EQ(f.At(2, 5), (Rgba{0, 255, 127, 255})) << smooth;
  }
}

TEST(RasterHostile, EmptyPorts) {
  // The whole image is these four bytes although the port claims rows of 64, so a write for a port
  // without pixels shows up here or runs off the array.
  std::uint8_t pixel[4] = {};
  // No width and no height, then width 4 without height, then an inverted rectangle whose width
  // and height come out as -7.
  for (IntRect port : {IntRect().Set(5, 5, 5, 5), IntRect().Set(5, 5, 9, 5), IntRect().Set(9, 9, 2, 2)}) {
    TriD_ZRaster* c = ZRasterCreate(port, pixel, 64);
    ZRasterClearDepthAndColour(c, kInfinity, Packed(1, 2, 3));
    ZRasterClearDepthPattern(c, 0.0f, kZRasterCheckerboard);
    EXPECT_TRUE(ZRasterEnableBackingStore(c));
    ZRasterSaveBackingStore(c);
    ZRasterRestoreBackingStore(c);
    EXPECT_TRUE(ZRasterEnableAccumulation(c));
    ZRasterClearAccumulation(c);
    ZRasterAccumulate(c, 1.0f);
    ZRasterReturnAccumulation(c);
    ZRasterResetRowLocks(c);
    ZRasterSetOrigin(c, 3, 3);
    for (int count = 1; count <= 4; ++count) {
      TriD_ZPolygon p = Polygon({{0, 0, 0}, {9, 0, 0}, {9, 9, 0}, {0, 9, 0}});
      p.vertexCount = count;
      EXPECT_FALSE(ZRasterDrawPolygon(c, &p));
    }
    ZRasterDestroy(c);
    EXPECT_EQ(pixel[0], 0);
  }
  // Rows shorter than the port are refused; calls without a context do nothing.
  EXPECT_THROW(ZRasterCreate(IntRect().Set(0, 0, 8, 8), pixel, 4), std::invalid_argument);
  TriD_ZPolygon p = Polygon({{0, 0, 0}});
  EXPECT_FALSE(ZRasterDrawPolygon(nullptr, &p));
  ZRasterClearDepth(nullptr, 0.0f);
  ZRasterSetLights(nullptr, 1, nullptr);
}

TEST(RasterHostile, BadVertexCounts) {
  Frame f(8, 8);
  // Counts below one and counts too large must be refused before any vertex is read; 1000 would
  // run far past the polygon.
  for (int count : {0, -1, 6, 1000}) {
    TriD_ZPolygon p = Polygon({{0, 0, 0}, {7, 0, 0}, {7, 7, 0}});
    p.vertexCount = count;
    EXPECT_FALSE(ZRasterDrawPolygon(f.context, &p)) << count;
    EXPECT_FALSE(ZRasterDrawPolygonClipped(f.context, &p)) << count;
  }
  EXPECT_EQ(f.CountLit(), 0);
}

// The rasteriser interpolates eight units: a longer list is used up to
// there, and the units after it are left alone.
TEST(RasterHostile, SixtyFourUnits) {
  Frame f(16, 16);
  // Two rows of two pixels, all opaque green, so the expected colour does not depend on which
  // texel is sampled.
  const std::uint8_t texel[16] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
  std::vector<TriD_ZTextureUnit> units(64);
  for (TriD_ZTextureUnit& u : units) {
    ZRasterInitTextureUnit(&u);
    u.texels = texel, u.rowBytes = 8, u.crop.Set(1, 1, 2, 2);  // a pending crop to the last texel
    u.addressing = kZTexRepeatU | kZTexRepeatV;
    // 77 is a marker: drawing replaces it in the units it uses, which the last two checks compare
    // for units 7 and 8.
    u.mapPerPixel = 77;
  }
  ZRasterBindTextureUnits(f.context, units.data(), 64, 1);
  // Binding applies the pending crop and resets its left edge to 0, so the value 1 left in unit 8
  // shows that binding stopped after eight units.
  EXPECT_EQ(units[7].crop.left, 0);
  EXPECT_EQ(units[8].crop.left, 1);
  for (int perPixel : {0, 1}) {
    ZRasterSetShading(f.context, perPixel, 0, 1, 1);
    EXPECT_TRUE(Draw(f, Polygon({{1, 1, 0}, {14, 1, 0}, {14, 14, 0}, {1, 14, 0}})));
    EXPECT_TRUE(Draw(f, Polygon({{3, 3, 0}})));
    EXPECT_TRUE(Draw(f, Polygon({{2, 9, 0}, {12, 5, 0}})));
  }
  EXPECT_EQ(f.At(8, 8), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(units[7].mapPerPixel, 1);
  EXPECT_EQ(units[8].mapPerPixel, 77);
}

}  // namespace
