// Texture units: addressing, binding, the range test and the textured fills.
#include <gtest/gtest.h>

#include <vector>

#include "raster_test_support.h"

namespace {

using namespace raster_test;

// Texels red = 10 x column + row (row 0 the bottom row), green = 200,
// blue = 0, alpha = 255.
struct Texture {
  // Bytes run red, green, blue, alpha, and row 0 comes first in memory. The red value has to stay
  // within a byte: on the largest texture here, 16 x 16, the top right texel holds 10 x 15 + 15 =
  // 165.
  Texture(int width, int height, std::uint8_t alpha = 255) : width(width), height(height), texels(width * height * 4) {
    for (int row = 0; row < height; ++row)
      for (int column = 0; column < width; ++column) {
        std::uint8_t* t = &texels[(row * width + column) * 4];
        t[0] = std::uint8_t(10 * column + row), t[1] = 200, t[2] = 0, t[3] = alpha;
      }
  }
  // The unit points into this texture's own bytes, so the texture must outlive it, and a later
  // write to texels shows through the unit without building it again.
  TriD_ZTextureUnit Unit(std::uint32_t addressing) {
    TriD_ZTextureUnit u;
    ZRasterInitTextureUnit(&u);
    u.texels = texels.data();
    u.rowBytes = width * 4;
    u.crop.Set(0, 0, width, height);
    u.addressing = addressing;
    u.sampler = kZTexAlpha;
    u.projection = 1;
    return u;
  }
  int width, height;
  std::vector<std::uint8_t> texels;
};

// The texel column and row a sample at (u, v) read: -1 for none.
std::pair<int, int> Sampled(const TriD_ZTextureUnit& unit, float u, float v) {
  // The sample comes back as alpha, red, green, blue. Alpha 0 is taken as no texel, so this helper
  // needs a texture whose texels are not transparent.
  float r[4];
  ZRasterSampleUnit(&unit, r, u, v);
  if (r[0] == 0.0f) return {-1, -1};
  // Adding 0.5 before the cut restores the exact byte. Red 31 then splits into column 3, row 1,
  // which is unambiguous while the texture has at most ten rows.
  const int red = int(r[1] * 255.0f + 0.5f);
  return {red / 10, red % 10};
}

TEST(RasterTexture, Addressing) {
  // Width and height differ so that a mix-up of the two axes shows in the results.
  Texture t(4, 3);
  struct Case {
    std::uint32_t flags;
    // Coordinates count texels, not fractions of the texture. With width 4, repeating takes u = 5
    // to column 1 and u = -1 to column 3; mirroring runs back from the edge, so u = 4 reads column
    // 3 and u = 7 column 0. A float as large as 1e30 is a whole multiple of 4, hence column 0.
    float u, v;
    int column, row;
  } cases[] = {
      {0, 0.0f, 0.0f, 0, 2},  // texel rows are read from the top: v 0 is row height - 1
      {0, 3.0f, 2.0f, 3, 0},
      {0, 1.49f, 0.5f, 1, 1},  // nearest; halves away from zero
      {0, -0.5f, 0.0f, -1, -1},
      {0, -1.0f, 0.0f, -1, -1},
      {0, 4.0f, 0.0f, -1, -1},
      {kZTexRepeatU, -1.0f, 0.0f, 3, 2},
      {kZTexRepeatU, 5.0f, 0.0f, 1, 2},
      {kZTexClampU, -1.0f, 0.0f, 0, 2},
      {kZTexClampU, 9.0f, 0.0f, 3, 2},
      {kZTexRepeatU | kZTexMirrorU, 4.0f, 0.0f, 3, 2},
      {kZTexRepeatU | kZTexMirrorU, 5.0f, 0.0f, 2, 2},
      {kZTexRepeatU | kZTexMirrorU, 6.0f, 0.0f, 1, 2},
      {kZTexRepeatU | kZTexMirrorU, 7.0f, 0.0f, 0, 2},
      {kZTexRepeatU | kZTexMirrorU, -1.0f, 0.0f, 0, 2},
      {kZTexRepeatV, 0.0f, 3.0f, 0, 2},
      {kZTexClampV, 0.0f, -5.0f, 0, 2},
      {kZTexRepeatV | kZTexMirrorV, 0.0f, 4.0f, 0, 1},
      {kZTexRepeatU, std::nanf(""), 0.0f, -1, -1},
      {kZTexRepeatU | kZTexRepeatV, kInfinity, 0.0f, -1, -1},
      {kZTexRepeatU, 1e30f, 0.0f, 0, 2},
  };
  for (const Case& c : cases) {
    const TriD_ZTextureUnit unit = t.Unit(c.flags);
    EXPECT_EQ(Sampled(unit, c.u, c.v), std::make_pair(c.column, c.row)) << c.flags << " " << c.u << " " << c.v;
  }
}

TEST(RasterTexture, SampleAlphaIsTheOpacityTimesTheTexelAlpha) {
  Texture t(1, 1, 128);
  TriD_ZTextureUnit unit = t.Unit(0);
  unit.opacity = 0.5f;
  float r[4];
  ZRasterSampleUnit(&unit, r, 0.0f, 0.0f);
  // Half of 128 / 255 is about 0.251. The green checked next is the plain 200 / 255: the colour is
  // not multiplied by the alpha.
  EXPECT_FLOAT_EQ(r[0], 0.5f * 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(r[2], 200.0f / 255.0f);
  // Rows shorter than the unit's width, or no texels: nothing to sample.
  unit.rowBytes = 3;
  ZRasterSampleUnit(&unit, r, 0.0f, 0.0f);
  EXPECT_EQ(r[0], 0.0f);
  // The row length goes back to the 4 bytes that one texel needs, so the null pointer is the sole
  // reason left for an empty sample.
  unit.rowBytes = 4, unit.texels = nullptr;
  ZRasterSampleUnit(&unit, r, 0.0f, 0.0f);
  EXPECT_EQ(r[0], 0.0f);
}

TEST(RasterTexture, BindingAppliesAPendingCropAndSeesTheMatrix) {
  Frame f(4, 4);
  Texture t(8, 8);
  TriD_ZTextureUnit units[3] = {t.Unit(0), t.Unit(0), t.Unit(0)};
  units[0].crop.Set(2, 1, 6, 5);  // left 2, top 1
  units[1].matrix[12] = 1e-9;     // still the identity in single precision
  units[2].matrix[0] = 2.0;
  // Binding writes to the caller's units. The first one's pointer moves down 1 row of 8 texels and
  // right 2 texels, 40 bytes in all, and its crop is rebased to 0, 0, 4, 4; with left and top at
  // 0, a second binding has nothing left to move.
  ZRasterBindTextureUnits(f.context, units, 3, 1);
  EXPECT_EQ(f.context->texturing, 1);
  EXPECT_EQ(f.context->textureBlend, 1);
  EXPECT_EQ(units[0].texels, t.texels.data() + 8 * 4 + 2 * 4);
  EXPECT_EQ(units[0].crop, IntRect().Set(0, 0, 4, 4));
  EXPECT_EQ(units[0].matrixActive, 0);
  EXPECT_EQ(units[1].matrixActive, 0);
  EXPECT_EQ(units[2].matrixActive, 1);
  // Binding again does not crop twice.
  ZRasterBindTextureUnits(f.context, units, 1, 0);
  EXPECT_EQ(units[0].texels, t.texels.data() + 8 * 4 + 2 * 4);
  EXPECT_EQ(f.context->textureBlend, 0);

  ZRasterBindTextureUnits(f.context, nullptr, 0, 1);
  EXPECT_EQ(f.context->texturing, 0);
}

// A quad over columns 1..15 whose first texture coordinate is its window x,
// on a 16 x 16 texture (so the range test's q is u / 8).
TriD_ZPolygon TexturedQuad() {
  TriD_ZPolygon p = Polygon({{0, 0, 0}, {15, 0, 0}, {15, 4, 0}, {0, 4, 0}}, {0.0f, 0.0f, 1.0f, 1.0f});
  // The second coordinate stays 0 from the cleared polygon, so the quad reads the texture's top
  // row, row 15. The blue surface colour tells uncovered pixels from textured ones, whose blue is
  // 0.
  for (int i = 0; i < 4; ++i) p.vertices[i].texture[0][0] = p.vertices[i].eye[0];
  return p;
}

TEST(RasterTexture, UnitsWithoutTheRangeBitCoverOnlyTheirRange) {
  Texture t(16, 16);
  for (bool noRangeTest : {false, true}) {
    // A new frame for each pass gives the second quad a cleared depth buffer, as both are drawn at
    // depth 0.
    Frame f(16, 6);
    TriD_ZTextureUnit unit = t.Unit(kZTexRepeatU | kZTexRepeatV | (noRangeTest ? kZTexNoRangeTest : 0));
    ZRasterBindTextureUnits(f.context, &unit, 1, 1);
    TriD_ZPolygon p = TexturedQuad();
    EXPECT_TRUE(ZRasterDrawPolygon(f.context, &p));
    EXPECT_EQ(unit.mapPerPixel, noRangeTest ? 0 : 1);
    for (int x = 1; x <= 15; ++x) {
      // At column 8 q is exactly 1 and still textured; at column 9 it is 1.125 and the surface
      // colour stays.
      const bool textured = noRangeTest || x <= 8;
      EXPECT_EQ(f.At(x, 2).g, textured ? 200 : 0) << x << " " << noRangeTest;
      EXPECT_EQ(f.At(x, 2).b, textured ? 0 : 255) << x << " " << noRangeTest;
      if (textured) {
        EXPECT_EQ(f.At(x, 2).r, 10 * x + 15) << x;
      }
    }
  }
}

TEST(RasterTexture, TexelAlphaMixesTheSurfaceColour) {
  struct Case {
    std::uint8_t alpha;
    // The texel read is column 1 of row 15: red 10 + 15 = 25, green 200. Alpha 128 weighs it by
    // about 0.502, giving red 12.5 and green 100.4, and leaves about 127 of the surface's blue
    // 255. The checks allow 1 either way for rounding.
    int red, green, blue;
  } cases[] = {{255, 25, 200, 0}, {0, 0, 0, 255}, {128, 12, 100, 127}};
  Texture t(16, 16);
  for (const Case& c : cases) {
    Frame f(16, 6);
    // Starting at 3 and stepping by 4 touches the alpha bytes alone.
    for (std::size_t i = 3; i < t.texels.size(); i += 4) t.texels[i] = c.alpha;
    TriD_ZTextureUnit unit = t.Unit(kZTexNoRangeTest | kZTexClampU | kZTexClampV);
    ZRasterBindTextureUnits(f.context, &unit, 1, 1);
    TriD_ZPolygon p = TexturedQuad();
    // One u for all four corners makes the whole quad read a single texel, so the result does not
    // depend on the pixel checked.
    for (int i = 0; i < 4; ++i) p.vertices[i].texture[0][0] = 1.0f;
    EXPECT_TRUE(ZRasterDrawPolygon(f.context, &p));
    const Rgba pixel = f.At(5, 2);
    EXPECT_NEAR(pixel.r, c.red, 1) << int(c.alpha);
    EXPECT_NEAR(pixel.g, c.green, 1) << int(c.alpha);
    EXPECT_NEAR(pixel.b, c.blue, 1) << int(c.alpha);
  }
}

TEST(RasterTexture, PerPixelShadingWithTheBlendFlag) {
  // An opaque texel shows unlit, whatever the lights; alpha 0 leaves the
  // lit surface.
  Texture t(1, 1);
  for (std::uint8_t alpha : {std::uint8_t(255), std::uint8_t(0)}) {
    Frame f(8, 8);
    t.texels[3] = alpha;
    ZRasterSetShading(f.context, 1, 0, 0, 0);  // material colour is the colour offset: black
    TriD_ZTextureUnit unit = t.Unit(kZTexNoRangeTest);
    ZRasterBindTextureUnits(f.context, &unit, 1, 1);
    // The texture coordinates are all 0, which is the single texel's centre. The vertices are
    // white, so a black pixel at alpha 0 also shows that their colour is not used here.
    TriD_ZPolygon p = Polygon({{0, 0, 0}, {7, 0, 0}, {7, 7, 0}, {0, 7, 0}}, {1, 1, 1, 1});
    EXPECT_TRUE(ZRasterDrawPolygon(f.context, &p));
    EXPECT_EQ(f.At(3, 3), alpha ? (Rgba{0, 200, 0, 255}) : (Rgba{0, 0, 0, 255})) << int(alpha);
  }
}

TEST(RasterTexture, WithoutUnitsTheUntexturedFillsDraw) {
  Frame f(8, 8);
  ZRasterBindTextureUnits(f.context, nullptr, 0, 1);
  EXPECT_TRUE(Draw(f, Polygon({{0, 0, 0}, {7, 0, 0}, {7, 7, 0}, {0, 7, 0}}, {0.5f, 0.25f, 1.0f, 1})));
  // Colours are cut, not rounded, to bytes: 0.5 x 255 = 127.5 gives 127 and 0.25 x 255 = 63.75
  // gives 63.
  EXPECT_EQ(f.At(3, 3), (Rgba{127, 63, 255, 255}));
}

// A thin line without per-pixel shading is textured as a one-pixel quad.
TEST(RasterTexture, ThinTexturedLineIsDrawnAsAQuad) {
  Frame f(16, 8);
  Texture t(1, 1);
  TriD_ZTextureUnit unit = t.Unit(kZTexNoRangeTest);
  ZRasterBindTextureUnits(f.context, &unit, 1, 1);
  EXPECT_TRUE(Draw(f, Polygon({{2, 4, 0}, {10, 4, 0}})));
  EXPECT_EQ(f.At(6, 4), (Rgba{0, 200, 0, 255}));
  ZRasterBindTextureUnits(f.context, nullptr, 0, 1);
  // Row 5 keeps this line off the pixels of the first one, which has the same depth. With no unit
  // bound, the default white of the vertices shows.
  EXPECT_TRUE(Draw(f, Polygon({{2, 5, 0}, {10, 5, 0}})));
  EXPECT_EQ(f.At(6, 5), (Rgba{255, 255, 255, 255}));
}

}  // namespace
