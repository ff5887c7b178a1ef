// Engine textures: shared decoded images, variants, per-engine-class data
// and its life across engines.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "animator/views/TriD/trid_texture.h"
#include "zdepth_test_support.h"

namespace {

using namespace trid_test;

std::unique_ptr<ImageBuffer> Checker(int width, int height) {
  auto image = std::make_unique<ImageBuffer>(FWRect(0, 0, width, height), 32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image->Row32(y)[x] = ((x + y) & 1) ? 0xFFFF0000u : 0xFF0000FFu;
  return image;
}

TriD_ImageSource Source(const char* path, int frame = 0) {
  TriD_ImageSource s;
  s.locator.SetFromPath(path);
  s.frame = frame;
  s.rect.Set(0, 0, 4, 4);
  return s;
}

TEST(EngineTextures, OneDecodeForTwoTexturesOfOneSource) {
  const int before = TriD_Texture::SharedImageCount();
  {
    TriD_Texture a, b;
    a.SetImage(Source("/tmp/one.png"), Checker(4, 4));
    ASSERT_FALSE(b.FindSharedImage(Source("/tmp/one.png", 1)));  // another frame
    ASSERT_TRUE(b.FindSharedImage(Source("/tmp/one.png")));
    EXPECT_EQ(a.GetImage(), b.GetImage());
    EXPECT_EQ(TriD_Texture::SharedImageCount(), before + 1);
    a.DropImage();
    EXPECT_EQ(TriD_Texture::SharedImageCount(), before + 1);  // b still shows it
    ASSERT_TRUE(b.HasImage());
    EXPECT_EQ(b.GetImage()->Row32(0)[0], 0xFF0000FFu);
  }
  EXPECT_EQ(TriD_Texture::SharedImageCount(), before);
}

TEST(EngineTextures, VariantsAndEngineData) {
  ZEngine first, second;
  TriD_Texture a, b;
  a.SetImage(Source("/tmp/two.png"), Checker(4, 4));
  ASSERT_TRUE(b.FindSharedImage(Source("/tmp/two.png")));
  b.alphaScale = 0.5f;
  b.UpdateVariantKey();
  first.engine.CreateTexture(&a);
  first.engine.CreateTexture(&b);
  // Two alpha scales: two variants, two texel copies.
  ASSERT_NE(a.GetTextureData(&first.engine), nullptr);
  EXPECT_NE(a.GetTextureData(&first.engine), b.GetTextureData(&first.engine));

  // Two engines of one class share the data.
  second.engine.CreateTexture(&a);
  TriD_TextureInfo* shared = a.GetTextureData(&first.engine);
  EXPECT_EQ(shared, a.GetTextureData(&second.engine));
  EXPECT_EQ(shared->GetReferenceCount(), 2);
  EXPECT_STREQ(shared->Describe(), "Z");
  second.engine.ReleaseTexture(&a);
  EXPECT_FALSE(second.engine.HasTexture(&a));
  EXPECT_TRUE(first.engine.HasTexture(&a));
  EXPECT_EQ(a.GetTextureData(&first.engine), shared);
  EXPECT_EQ(shared->GetReferenceCount(), 1);

  // An unchanged key does nothing; a changed one moves the engines along.
  EXPECT_FALSE(a.UpdateVariantKey());
  a.alphaScale = 0.5f;
  EXPECT_TRUE(a.UpdateVariantKey());
  EXPECT_TRUE(first.engine.HasTexture(&a));
  EXPECT_EQ(a.GetTextureData(&first.engine), b.GetTextureData(&first.engine));
}

TEST(EngineTextures, DataOutlivesOneEngineAndGoesWithTheLast) {
  TriD_Texture t;
  t.SetImage(Source("/tmp/three.png"), Checker(4, 4));
  auto a = std::make_unique<ZEngine>();
  ZEngine b;
  a->engine.CreateTexture(&t);
  b.engine.CreateTexture(&t);
  EXPECT_EQ(t.GetReferenceCount(), 2);
  TriD_TextureInfo* data = t.GetTextureData(&b.engine);
  a.reset();
  EXPECT_EQ(t.GetTextureData(&b.engine), data);
  EXPECT_EQ(data->GetReferenceCount(), 1);
  EXPECT_EQ(t.GetReferenceCount(), 1);
}

// One engine releases a texture while another still draws with it bound.
TEST(EngineTextures, ReleasedByOneEngineWhileAnotherDraws) {
  auto t = std::make_unique<TriD_Texture>();
  t->SetImage(Source("/tmp/four.png"), Checker(4, 4));
  ZEngine a, b;
  a.engine.CreateTexture(t.get());
  b.engine.CreateTexture(t.get());
  for (ZEngine* z : {&a, &b}) {
    z->engine.SetTexturingEnabled(true);
    z->engine.BindTextureUnit(0, t.get());
  }
  a.engine.ReleaseTexture(t.get());
  b.Begin();
  b.engine.BeginPrimitive(4);
  b.engine.TexCoord3(0, 0, 0), b.engine.Vertex3(-20, -20, 0);
  b.engine.TexCoord3(0, 1, 0), b.engine.Vertex3(-20, 20, 0);
  b.engine.TexCoord3(1, 1, 0), b.engine.Vertex3(20, 20, 0);
  b.engine.TexCoord3(1, 0, 0), b.engine.Vertex3(20, -20, 0);
  b.engine.EndPrimitive();
  b.End();
  EXPECT_GT(b.CountLit(), 1000);
  // Destroying the texture makes the last engine let it go too.
  t.reset();
  EXPECT_TRUE(b.engine.GetTextureUnits().empty());
  b.Begin();
  b.engine.BeginPrimitive(3);
  b.engine.Vertex3(-20, -20, 0), b.engine.Vertex3(0, 20, 0), b.engine.Vertex3(20, -20, 0);
  b.engine.EndPrimitive();
  b.End();
}

TEST(EngineTextures, UnitRecords) {
  TriD_Texture t;
  t.SetImage(Source("/tmp/five.png"), Checker(4, 2));
  t.wrapS = 3, t.wrapT = 1, t.combineMode = 3;
  ZEngine z;
  z.engine.CreateTexture(&t);
  z.engine.BindTextureUnit(0, &t);  // texturing off: nothing
  EXPECT_TRUE(z.engine.GetTextureUnits().empty());
  z.engine.SetTexturingEnabled(true);
  z.engine.BindTextureUnit(9, &t);  // beyond the eight units
  EXPECT_TRUE(z.engine.GetTextureUnits().empty());
  z.engine.BindTextureUnit(2, &t);
  ASSERT_EQ(z.engine.GetTextureUnits().size(), 3u);
  EXPECT_EQ(z.engine.GetTextureUnits()[0].projection, 0);
  const TriD_ZTextureUnit& u = z.engine.GetTextureUnits()[2];
  EXPECT_EQ(u.projection, 1);
  EXPECT_EQ(u.scale[0], 4.0f);
  EXPECT_EQ(u.scale[1], 2.0f);
  EXPECT_EQ(u.addressing, kZTexNoRangeTest | kZTexMirrorU | kZTexRepeatU | kZTexClampV);
  // Combine mode 3 leaves the blending attachment as it was (decal).
  EXPECT_EQ(z.engine.GetRaster()->textureBlend, 1);
  z.engine.BindTextureUnit(0, &t);
  EXPECT_EQ(z.engine.GetTextureUnits().size(), 1u);
  // Coordinates for a unit that was never bound are ignored: the array of
  // one element is never read for three vertices.
  const float coordinates[] = {0, 0, 0};
  const float xyz[] = {-20, -20, 0, 0, 20, 0, 20, -20, 0};
  z.Begin();
  z.engine.ResetArrays();
  z.engine.SetTexCoordArrayC(5, 1, coordinates);
  z.engine.SetVertexArrayC(3, xyz);
  z.engine.DrawArrayPrimitives(3, 0, nullptr);
  z.engine.EndArrays(0);
  z.End();
  EXPECT_GT(z.CountLit(), 100);
}

// A coordinate given once, before the first of three vertices, reaches
// only that vertex: the other two take 0, 0.
TEST(EngineTextures, ImmediateCoordinateReachesOnlyTheFirstVertex) {
  TriD_Texture t;
  auto image = std::make_unique<ImageBuffer>(FWRect(0, 0, 8, 8), 32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) image->Row32(y)[x] = x < 4 && y >= 4 ? 0xFFFF0000u : 0xFF00FF00u;
  t.SetImage(TriD_ImageSource(), std::move(image));  // red at u, v near 0 (bottom left)
  t.wrapS = t.wrapT = 1;
  ZEngine z;
  z.engine.CreateTexture(&t);
  z.engine.SetTexturingEnabled(true);
  z.engine.BindTextureUnit(0, &t);
  z.Begin();
  z.engine.BeginPrimitive(3);
  z.engine.TexCoord3(1, 1, 0);
  z.engine.Vertex3(-40, -30, 0);
  z.engine.Vertex3(0, 40, 0);
  z.engine.Vertex3(40, -30, 0);
  z.engine.EndPrimitive();
  z.End();
  const std::uint32_t nearFirst = z.At(80 - 36, 60 + 27), nearSecond = z.At(80, 60 - 35),
                      nearThird = z.At(80 + 36, 60 + 27);
  EXPECT_EQ(nearSecond, 0xFF0000u);
  EXPECT_EQ(nearThird, 0xFF0000u);
  EXPECT_EQ(nearFirst, 0x00FF00u);
}

TEST(EngineTextures, CloneAndCopyPrepareTheSameTextures) {
  TriD_Texture t;
  t.SetImage(Source("/tmp/six.png"), Checker(4, 4));
  ZEngine z;
  z.engine.CreateTexture(&t);
  std::unique_ptr<TriD_Engine> clone(z.engine.Clone());
  EXPECT_TRUE(clone->HasTexture(&t));
  EXPECT_EQ(t.GetTextureData(clone.get()), t.GetTextureData(&z.engine));
  ZEngine other;
  other.engine.CopyTexturesFrom(*clone);
  EXPECT_TRUE(other.engine.HasTexture(&t));
  clone.reset();
  EXPECT_EQ(t.GetTextureData(&z.engine)->GetReferenceCount(), 2);
}

// Swaps red and blue of kind-0 texels; its one setting is its strength.
class SwapFilter : public TriD_TexelFilter {
 public:
  explicit SwapFilter(double strength) : strength_(strength) {}
  std::uint32_t Filter(int mode, std::uint32_t texel) override {
    if (mode != 0) return texel;
    return (texel & 0xFF00FF00u) | (texel & 0xFFu) << 16 | (texel >> 16 & 0xFFu);
  }
  TriD_FilterSettings GetSettings() override { return {{1, strength_}}; }

 private:
  double strength_;
};

TEST(EngineTextures, TexelFilterConvertsAndKeysTheVariant) {
  TriD_Texture t;
  auto image = Checker(2, 1);
  image->Row32(0)[0] = 0xFF102030u;
  t.SetImage(TriD_ImageSource(), std::move(image));
  ZEngine z;
  z.engine.CreateTexture(&t);
  auto* plain = dynamic_cast<TriD_ZTextureInfo*>(t.GetTextureData(&z.engine));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->texels[0], 0x10);  // red first
  t.SetTexelFilter(std::make_unique<SwapFilter>(1.0));
  ASSERT_TRUE(t.UpdateVariantKey());
  auto* filtered = dynamic_cast<TriD_ZTextureInfo*>(t.GetTextureData(&z.engine));
  ASSERT_TRUE(filtered);
  EXPECT_EQ(filtered->texels[0], 0x30);
  EXPECT_EQ(filtered->texels[2], 0x10);
  EXPECT_FALSE(t.UpdateVariantKey());
  t.SetTexelFilter(std::make_unique<SwapFilter>(2.0));
  EXPECT_TRUE(t.UpdateVariantKey());
}

TEST(EngineTextures, TexelBlocksAndPowers) {
  TriD_Texture t;
  auto image = Checker(3, 2);
  image->Row32(0)[0] = 0x80112233u;
  t.SetImage(TriD_ImageSource(), std::move(image));
  auto rgba = t.MakeTexelBlock(0, 0, 0, true, false);
  ASSERT_TRUE(rgba);
  const std::uint8_t expected[4] = {0x11, 0x22, 0x33, 0x80};
  EXPECT_EQ(std::memcmp(rgba->pixels.get(), expected, 4), 0);
  auto flipped = t.MakeTexelBlock(1, 0, 0, true, true);
  const std::uint8_t argb[4] = {0x80, 0x11, 0x22, 0x33};
  EXPECT_EQ(std::memcmp(flipped->pixels.get() + 3 * 4, argb, 4), 0);  // row 0 became row 1
  auto scaled = t.MakeTexelBlock(0, 6, 4, false, false);
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->width, 6);

  struct Power {
    int n, power;
  } powers[] = {{0, 1}, {1, 1}, {2, 2}, {300, 256}, {200, 128}, {-5, 4}, {1024, 1024}};
  for (const Power& p : powers) EXPECT_EQ(LargestPowerOfTwo(p.n), p.power) << p.n;

  // A tall image into one wide row: the resampler would hold more rows than
  // an image may have, so there is no block rather than one of stale bytes.
  TriD_Texture tall;
  tall.SetImage(TriD_ImageSource(), Checker(2, 32767));
  EXPECT_EQ(tall.MakeTexelBlock(0, 16384, 1, false, false), nullptr);

  TriD_Texture none;
  EXPECT_EQ(none.MakeTexelBlock(0, 4, 4, false, false), nullptr);
  TriD_ImageSource source;
  EXPECT_FALSE(none.GetImageSource(source));
  EXPECT_EQ(none.NegativeZMultiplier(), 1.0f);
}

}  // namespace
