// The LightWave importer: LWOB surfaces and their textures, LWO2 layers,
// tags and texture coordinates, and damaged files of both.
#include "animator/translators/lightwave/fm_lightwave_importer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "animator/translators/bab_exceptions.h"
#include "animator/translators/lightwave/fm_lightwave_texture.h"
#include "animator/translators/model_road.h"
#include "animator/translators/tests/lightwave_writer.h"
#include "animator/translators/tw_translator.h"
#include "base/files/fs_exceptions.h"
#include "base/files/strm_memory_stream.h"

using namespace BabelLib;
using namespace lightwave_test;

namespace {

// Errors the importer throws pass through to the caller, and the damage tests catch them there.
// The stream runs over a copy, so the caller's bytes stay as they were and can be imported again.
void Import(const Bytes& file, TW_Translator& t) {
  Bytes copy = file;
  Atlas::Strm_MemoryStream in(copy.data(), std::uint32_t(copy.size()));
  ImportOptions options;
  Fm_LightwaveImporter().Import(t, in, options);
}

// Points of a unit box corner and one triangle of surface 1.
void WriteTrianglePoints(LwWriter& w) {
  // Four points: (0,0,0), (2,0,0), (0,4,0) and (2,4,6). A triangle of the first three is flat
  // along Z; the fourth lies off that plane and serves the tests that need a point outside the
  // triangle.
  w.Chunk("PNTS", [&] { w.Floats({0, 0, 0, 2, 0, 0, 0, 4, 0, 2, 4, 6}); });
}

// An LWOB whose surface "S" holds what `subchunks` writes; its one
// triangle spans the box (0,0,0)-(2,4,0).
Bytes LwobWithSurface(const std::function<void(LwWriter&)>& subchunks) {
  LwWriter w;
  w.Form("LWOB", [&] {
    WriteTrianglePoints(w);
    w.Chunk("SRFS", [&] { w.Name("S"); });
    w.Chunk("POLS", [&] {
      // A polygon is its corner count, that many point indices from 0, then a signed surface
      // number that counts from 1 in the order of SRFS.
      w.U2(3);
      w.U2(0), w.U2(1), w.U2(2);
      w.I2(1);
    });
    w.Chunk("SURF", [&] {
      w.Name("S");
      subchunks(w);
    });
  });
  return w.Contents();
}

// Returns a copy, since the translator and its materials end with this function. A missing
// material gives a default one after the failed expectation, so the caller's check still has
// something to look at.
Bab_Material SurfaceOf(const std::function<void(LwWriter&)>& subchunks) {
  TW_Translator t;
  Import(LwobWithSurface(subchunks), t);
  EXPECT_EQ(t.GetMaterialCount(), 1);
  return t.GetMaterialCount() ? *t.GetMaterial(0) : Bab_Material{};
}

// The group's name with its polygon and point counts; null when it is missing.
GroupSpace::Group* GroupOfSize(TW_Translator& t, int id, const std::string& name, std::size_t polygons,
                               std::size_t points) {
  // A group comes back only when both counts match, so a caller that asserts the result may index
  // its points and polygons up to those counts. The EXPECT macros are needed here because ASSERT
  // cannot be used in a function that returns a value.
  GroupSpace::Group* g = t.GetGroup(id);
  EXPECT_TRUE(g) << "group " << id;
  if (!g) return nullptr;
  EXPECT_EQ(g->name, name);
  EXPECT_EQ(g->polygonStarts->items.size(), polygons) << name;
  EXPECT_EQ(g->points->items.size(), points) << name;
  return g->polygonStarts->items.size() == polygons && g->points->items.size() == points ? g : nullptr;
}

using Corners = std::vector<unsigned long>;

Corners CornersOf(const GroupSpace::Group& g, int polygon) {
  Corners corners;
  g.GetPolygonPoints(polygon, corners);
  return corners;
}

TEST(LightwaveLWOB, SurfaceValues) {
  // Each case writes one or two sub-chunks and looks at the resulting material. GLOS is divided by
  // four, so 40 gives 10, yet 0 gives 0.25 and not 0. EDGE is held to the range 0 to 1. When FLAG
  // has both edge bits, bit 6 decides: 0x60 gives mode 2, 0x20 alone gives mode 1.
  const struct {
    const char* name;
    std::function<void(LwWriter&)> write;
    std::function<bool(const Bab_Material&)> check;
  } cases[] = {
      {"GLOS 0", [](LwWriter& w) { w.Sub("GLOS", [&] { w.U2(0); }); },
       [](const Bab_Material& m) { return m.specularSize == 0.25f; }},
      {"GLOS 40", [](LwWriter& w) { w.Sub("GLOS", [&] { w.U2(40); }); },
       [](const Bab_Material& m) { return m.specularSize == 10.0f; }},
      {"EDGE 1.5", [](LwWriter& w) { w.Sub("EDGE", [&] { w.F4(1.5f); }); },
       [](const Bab_Material& m) { return m.edgeTransparency == 1.0f; }},
      {"EDGE -2", [](LwWriter& w) { w.Sub("EDGE", [&] { w.F4(-2); }); },
       [](const Bab_Material& m) { return m.edgeTransparency == 0.0f; }},
      {"FLAG bits 5 and 6", [](LwWriter& w) { w.Sub("FLAG", [&] { w.U2(0x60); }); },
       [](const Bab_Material& m) { return m.edgeMode == 2; }},
      {"FLAG bit 5", [](LwWriter& w) { w.Sub("FLAG", [&] { w.U2(0x20); }); },
       [](const Bab_Material& m) { return m.edgeMode == 1; }},
      {"COLR and DIFF", [](LwWriter& w) {
         // Colour bytes are parts of 255, so 51 becomes 0.2; levels are parts of 256, so 128
         // becomes exactly 0.5.
         w.Sub("COLR", [&] { w.a.Write8(255), w.a.Write8(0), w.a.Write8(51), w.a.Write8(0); });
         w.Sub("DIFF", [&] { w.U2(128); });
       },
       [](const Bab_Material& m) {
         // The surface colour must reach the glow colour too, and alpha is 1 although the fourth
         // byte written is 0.
         return m.diffuseColor.r == 1 && m.diffuseColor.g == 0 && m.diffuseColor.b == 0.2f && m.diffuseLevel == 0.5f &&
                m.glowColor.r == 1 && m.diffuseColor.a == 1 && m.name == "S";
       }},
      {"RFLT 1", [](LwWriter& w) { w.Sub("RFLT", [&] { w.U2(1); }); },
       [](const Bab_Material& m) { return (m.reflectionFlags & 0xA) == 0x8; }},
      {"RFLT 2", [](LwWriter& w) { w.Sub("RFLT", [&] { w.U2(2); }); },
       [](const Bab_Material& m) { return (m.reflectionFlags & 0xA) == 0x2; }},
      {"an unknown sub-chunk is passed over", [](LwWriter& w) {
         // Six bytes of unknown content. SPEC is found behind them only if the reader skips by the
         // sub-chunk's size; 64 of 256 then gives 0.25.
         w.Sub("ZZZZ", [&] { w.U4(7), w.U2(1); });
         w.Sub("SPEC", [&] { w.U2(64); });
       },
       [](const Bab_Material& m) { return m.specularLevel == 0.25f; }},
  };
  for (const auto& c : cases) EXPECT_TRUE(c.check(SurfaceOf(c.write))) << c.name;
}

TEST(LightwaveLWOB, PolygonsBecomeGroupsPerSurfaceWithTheirOwnPoints) {
  LwWriter w;
  w.Chunk("JUNK", [&] { w.U4(1); });  // a chunk before the object is passed over
  w.Form("LWOB", [&] {
    WriteTrianglePoints(w);
    w.Chunk("SRFS", [&] { w.Name("A"), w.Name("B"), w.Name("Third"); });
    w.Chunk("POLS", [&] {
      // Surface -3 with two detail polygons.
      w.U2(3), w.U2(0), w.U2(1), w.U2(2), w.I2(-3);
      // A negative surface number announces detail polygons: first their count, then each with its
      // own corners and surface number. They name surfaces 1 and 2, and as no group appears for
      // either, they must be read past without being stored. A wrong step here would misplace
      // every polygon that follows.
      w.U2(2);
      w.U2(3), w.U2(0), w.U2(1), w.U2(3), w.U2(1);
      w.U2(2), w.U2(2), w.U2(3), w.U2(2);
      // Sharing two points with the first: copies of its own.
      w.U2(3), w.U2(1), w.U2(2), w.U2(3), w.I2(3);
      // Point 9 was never read; surface 0 names none: both skipped.
      w.U2(3), w.U2(0), w.U2(1), w.U2(9), w.I2(1);
      w.U2(3), w.U2(0), w.U2(1), w.U2(2), w.I2(0);
    });
    // Only the third surface is described; the materials for A and B come from their places before
    // it in the list.
    w.Chunk("SURF", [&] { w.Name("Third"); });
  });
  TW_Translator t;
  Import(w.Contents(), t);
  // Groups are made just for surfaces with a usable polygon, so the ids may have gaps: surface 3
  // is group 2, and there is no group 0 or 1.
  EXPECT_EQ(t.GetGroupCount(), 1);
  GroupSpace::Group* g = GroupOfSize(t, 2, "Third", 2, 6);
  ASSERT_TRUE(g);
  // The second polygon's corners go on at 3 because no point is shared between polygons: two
  // triangles hold six points, although the file has only four.
  EXPECT_EQ(CornersOf(*g, 1), (Corners{3, 4, 5}));
  // The copy of file point 1, the first corner of the second polygon.
  EXPECT_EQ(g->points->items[3], (TW_Point3<float>{2, 0, 0}));
  // Surfaces up to the highest described one have a material each.
  EXPECT_EQ(t.GetMaterialCount(), 3);
  EXPECT_EQ(g->GetPolygonMaterial(0), 2);
}

TEST(LightwaveLWOB, FilesWithoutAnObject) {
  TW_Translator none;
  LwWriter w;
  // A well-formed FORM of another type must be refused by its type, not by damage.
  w.Form("ILBM", [&] {});
  try {
    Import(w.Contents(), none);
    ADD_FAILURE();
  } catch (const Bab_FormatErrorX& e) {
    EXPECT_STREQ(e.Text(), "LWOB header not found");
  }
  LwWriter empty;
  // An object without chunks is valid and gives an empty translator, with no error.
  empty.Form("LWOB", [] {});
  TW_Translator t;
  Import(empty.Contents(), t);
  EXPECT_EQ(t.GetGroupCount(), 0);
  EXPECT_EQ(t.GetMaterialCount(), 0);
  Bytes probe = empty.Contents();
  Atlas::Strm_MemoryStream in(probe.data(), std::uint32_t(probe.size()));
  EXPECT_TRUE(Fm_LightwaveImporter().Probe(in));
  // The probe has to put the stream back at the start, because the import that follows reads from
  // the same stream.
  EXPECT_EQ(in.GetPosition(), 0u);
}

// The one texture of surface "S" after the object is read.
Bab_Texture TextureOf(const std::function<void(LwWriter&)>& subchunks, std::size_t expected = 1) {
  // The expected count is checked first, and then the last texture is returned by value, as the
  // material that owns it ends here. With none, or one of another class, a default texture comes
  // back in place of a null dereference.
  const Bab_Material m = SurfaceOf(subchunks);
  EXPECT_EQ(m.textures.size(), expected);
  if (m.textures.empty()) return {};
  const auto* t = dynamic_cast<const Bab_Texture*>(m.textures.back().get());
  EXPECT_TRUE(t);
  return t ? *t : Bab_Texture{};
}

// The value is kept as raw storage, so the double is copied out; reading it through a cast pointer
// would break the aliasing rules.
double ParameterReal(const Bab_ShaderParameter& p) {
  double v;
  std::memcpy(&v, p.value, sizeof v);
  return v;
}

TEST(LightwaveTexture, ProceduralTypesBecomeShaders) {
  const Bab_Texture noise = TextureOf([](LwWriter& w) {
    w.Sub("CTEX", [&] { w.Name("Fractal Noise"); });
    w.Sub("TCLR", [&] { w.a.Write8(10), w.a.Write8(20), w.a.Write8(30), w.a.Write8(40); });
    // More numbers than a texture keeps: 25 are written, but with the colour in front the list
    // ends at 21, so 0 to 19 are stored and the last five are dropped.
    for (int i = 0; i < 25; ++i) w.Sub("TFP0", [&] { w.F4(float(i)); });
  });
  EXPECT_EQ(noise.imageName, "LW_FractalNoise.shd");
  EXPECT_EQ(noise.projection, 1000);
  ASSERT_EQ(noise.shaderParameters.size(), 21u);
  EXPECT_EQ(noise.shaderParameters[0].kind, 4);
  // The colour is stored with its fourth byte first: 10, 20, 30, 40 begins as 40, 10.
  EXPECT_EQ(noise.shaderParameters[0].value[0], 40);
  EXPECT_EQ(noise.shaderParameters[0].value[1], 10);
  EXPECT_EQ(noise.shaderParameters[20].kind, 0);
  EXPECT_EQ(ParameterReal(noise.shaderParameters[20]), 19.0);
  EXPECT_EQ(noise.shaderParameters[20].flags, 1 << 30);
  std::uint32_t identity[2];
  ShaderIdentity(noise, identity);
  EXPECT_EQ(identity[0], Atlas::MakeFourCC("????"));

  // Lower case is another, unknown type: no texture, and its parameters
  // change the texture before it.
  const Bab_Texture marble = TextureOf([](LwWriter& w) {
    w.Sub("TTEX", [&] { w.Name("Marble"); });
    w.Sub("TVAL", [&] { w.U2(64); });
    w.Sub("TTEX", [&] { w.Name("fractal noise"); });
    w.Sub("TSIZ", [&] { w.Floats({5, 6, 7}); });
  });
  EXPECT_EQ(marble.imageName, "LW_Marble.shd");
  ASSERT_FALSE(marble.shaderParameters.empty());
  // TVAL runs the other way round in the shader: 64 is stored as 255 - 64 = 191.
  EXPECT_EQ(marble.shaderParameters[0].value[1], 191);
  // The size written after the unknown type landed on the marble texture.
  EXPECT_EQ(marble.size[1], 5);
  EXPECT_EQ(marble.size[3], 7);
}

TEST(LightwaveTexture, ImageMapsTakeTheirProjectionFromTheBox) {
  const Bab_Texture planar = TextureOf([](LwWriter& w) {
    w.Sub("CTEX", [&] { w.Name("Planar Image Map"); });
    w.Sub("TFLG", [&] { w.U2(1); });
    w.Sub("TSIZ", [&] { w.Floats({1, 2, 3}); });
    w.Sub("TFAL", [&] { w.Floats({0, 2, 0}); });
    // The drive letter is dropped, the folder goes into the folder list and only the last part
    // remains as the image name.
    w.Sub("TIMG", [&] { w.Name("C:\\Maps\\wood.tga"); });
  });
  EXPECT_EQ(planar.projection, 1);
  EXPECT_EQ(planar.imageName, "wood.tga");
  EXPECT_EQ(planar.imageFolders, (std::vector<std::string>{"Maps"}));
  // With flag 1 the map is turned 90 degrees about Y, so the X and Z sizes change places: 1, 2, 3
  // becomes 3, 2, 1.
  EXPECT_EQ((std::vector<double>(planar.size, planar.size + 3)), (std::vector<double>{3, 2, 1}));
  EXPECT_EQ((std::vector<double>(planar.rotation, planar.rotation + 3)), (std::vector<double>{0, 90, 0}));
  // A falloff of 2 becomes its reciprocal 0.5, while 0 stays 0 and must not turn into infinity.
  EXPECT_EQ((std::vector<double>(planar.falloff, planar.falloff + 3)), (std::vector<double>{0, 0.5, 0}));
  // The centre is that of the triangle's box, (0,0,0)-(2,4,0), as the file gives none.
  EXPECT_EQ(planar.centre[0], 1);
  EXPECT_EQ(planar.centre[1], 2);
  EXPECT_EQ(planar.channel, 5);

  // The triangle's box is flat along Z: the cylinder's length is the
  // box's largest extent, not zero.
  const Bab_Texture cylinder = TextureOf([](LwWriter& w) {
    w.Sub("DTEX", [&] { w.Name("Cylindrical Image Map"); });
    w.Sub("TFLG", [&] { w.U2(4); });
    w.Sub("TSIZ", [&] { w.Floats({1, 1, 2}); });
    w.Sub("TIMG", [&] { w.Name("stone.tga"); });
  });
  EXPECT_EQ(cylinder.axis, 3);
  // A division by the box's zero extent along Z would show here as infinity or NaN.
  EXPECT_TRUE(std::isfinite(cylinder.size[2]));
  EXPECT_EQ(cylinder.size[2], 0.5);
  EXPECT_EQ(cylinder.size[3], 4);
  EXPECT_EQ(cylinder.rotation[0], -90);
  // The radius is half the diagonal of the 2 by 4 box across the axis: the root of 2*2 + 4*4 = 20,
  // halved.
  EXPECT_NEAR(cylinder.size[0], std::sqrt(20.0) / 2, 1e-6);

  const Bab_Texture reflection = TextureOf([](LwWriter& w) {
    // A reflection image needs no texture type before it; RIMG alone makes the texture.
    w.Sub("RIMG", [&] { w.Name("sky.tga"); });
    w.Sub("RSAN", [&] { w.F4(0.5f); });
  });
  EXPECT_EQ(reflection.mapClass, 2);
  EXPECT_EQ(reflection.projection, 3);
  // The angle is in radians in the file and in degrees in the texture: 0.5 becomes 28.64789.
  EXPECT_NEAR(reflection.rotation[1], 28.64789, 1e-4);
  EXPECT_EQ(reflection.size[1], 360);

  // A map without an image shows nothing and is dropped.
  TextureOf([](LwWriter& w) { w.Sub("CTEX", [&] { w.Name("Cubic Image Map"); }); }, 0);
}

// Two layers, tags Skin and Eyes and a tag no polygon uses, texture
// coordinates from VMAP and VMAD, a curve chunk and a patch.
Bytes Lwo2Fixture() {
  LwWriter w;
  w.Form("LWO2", [&] {
    w.Chunk("TAGS", [&] { w.Name("Skin"), w.Name("Eyes"), w.Name("Unused"); });
    w.Chunk("LAYR", [&] { w.U2(0), w.U2(0), w.Floats({0, 0, 0}), w.Name("one"); });
    w.Chunk("PNTS", [&] { w.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}); });
    w.Chunk("VMAP", [&] {
      w.Id("TXUV"), w.U2(2), w.Name("uv");
      // Point p gets the coordinate (p/4, 0.5), so every point can be told apart by its first
      // number.
      for (int p = 0; p < 4; ++p) w.VX(std::uint32_t(p)), w.F4(0.25f * float(p)), w.F4(0.5f);
    });
    w.Chunk("POLS", [&] {
      w.Id("FACE");
      w.U2(3), w.VX(0), w.VX(1), w.VX(2);
      w.U2(3), w.VX(1), w.VX(3), w.VX(2);
    });
    // The curve stands between the faces and their PTAG on purpose: the polygon numbers there must
    // still mean the two faces.
    w.Chunk("POLS", [&] { w.Id("CURV"), w.U2(2), w.VX(0), w.VX(1); });
    w.Chunk("PTAG", [&] {
      w.Id("SURF");
      w.VX(0), w.U2(0);
      w.VX(1), w.U2(1);
      w.VX(7), w.U2(0);  // no such polygon
    });
    // One corner's own coordinate: point 1 in polygon 0 gets (0.9, 0.8) in place of the (0.25,
    // 0.5) that VMAP gives the point.
    w.Chunk("VMAD", [&] { w.Id("TXUV"), w.U2(2), w.Name("uv"), w.VX(1), w.VX(0), w.F4(0.9f), w.F4(0.8f); });
    w.Chunk("LAYR", [&] { w.U2(1), w.U2(0), w.Floats({0, 0, 0}), w.Name("two"); });
    w.Chunk("PNTS", [&] { w.Floats({5, 5, 5, 6, 5, 5, 5, 6, 5}); });
    // Indices start from 0 again in each layer, so these are the points at (5,5,5) and after, not
    // those of layer one.
    w.Chunk("POLS", [&] { w.Id("PTCH"), w.U2(3), w.VX(0), w.VX(1), w.VX(2); });
    w.Chunk("PTAG", [&] { w.Id("SURF"), w.VX(0), w.U2(0); });
    w.Chunk("SURF", [&] {
      w.Name("Skin"), w.Name("");
      // In LWO2 a colour is three floats, where LWOB has four bytes.
      w.Sub("COLR", [&] { w.Floats({1, 0.5f, 0}); });
      w.Sub("SMAN", [&] { w.F4(1.0f); });
      w.Sub("BLOK", [&] { w.U4(0); });
    });
    // No tag bears this name, so the surface belongs to no polygon.
    w.Chunk("SURF", [&] { w.Name("Nobody"), w.Name(""), w.Sub("DIFF", [&] { w.F4(0.5f); }); });
  });
  return w.Contents();
}

class LightwaveLWO2 : public ::testing::Test {
 protected:
  // The import settings are shared by the whole program. The source name becomes the root group's
  // name, and TearDown puts the defaults back so that no later test sees it.
  void SetUp() override { ImportSettingsGet().importSourceName = "head.lwo"; }
  void TearDown() override { ImportSettingsGet() = ImportSettings{}; }
};

TEST_F(LightwaveLWO2, TagsBecomeChildGroupsOfTheFilesRoot) {
  TW_Translator t;
  Import(Lwo2Fixture(), t);
  ASSERT_EQ(t.GetGroupCount(), 3);
  EXPECT_EQ(t.GetGroup(0)->name, "head.lwo");
  GroupSpace::Group* skin = t.GetGroup(1);
  GroupSpace::Group* eyes = t.GetGroup(2);
  ASSERT_TRUE(skin && eyes);
  EXPECT_EQ(skin->name, "Skin");
  EXPECT_EQ(eyes->name, "Eyes");
  EXPECT_EQ(skin->parentId, 0);
  EXPECT_FALSE(t.GetGroup(3));  // the unused tag
  ASSERT_EQ(t.GetMaterialCount(), 3);
  // Group id and material index agree for a tag: both are its place in TAGS plus one, as the root
  // takes id 0.
  EXPECT_EQ(t.GetMaterial(1)->name, "Skin");
  EXPECT_EQ(t.GetMaterial(1)->diffuseColor.g, 0.5f);
  EXPECT_EQ(skin->GetPolygonMaterial(0), 1);
  EXPECT_EQ(eyes->GetPolygonMaterial(0), 2);
  // The smoothing angle of 1 radian, in degrees.
  EXPECT_NEAR(skin->smoothingAngle, 57.29578f, 1e-4f);

  // Skin: the first layer's triangle, then the second layer's patch whose
  // indices follow the first layer's three points.
  ASSERT_EQ(skin->polygonStarts->items.size(), 2u);
  ASSERT_EQ(skin->points->items.size(), 6u);
  EXPECT_EQ(CornersOf(*skin, 1), (Corners{3, 4, 5}));
  EXPECT_EQ(skin->points->items[3], (TW_Point3<float>{5, 5, 5}));
  // Eyes used points 1, 3 and 2 of its layer: three points of its own.
  ASSERT_EQ(eyes->points->items.size(), 3u);
  // A group's points are numbered by rising layer index, not by first use: layer points 1, 2, 3
  // become 0, 1, 2, so the corners 1, 3, 2 read 0, 2, 1.
  EXPECT_EQ(CornersOf(*eyes, 0), (Corners{0, 2, 1}));
  EXPECT_EQ(eyes->points->items[2], (TW_Point3<float>{1, 1, 0}));
}

TEST_F(LightwaveLWO2, TextureCoordinatesPerCornerWithVmadBeforeVmap) {
  TW_Translator t;
  Import(Lwo2Fixture(), t);
  GroupSpace::Group* skin = t.GetGroup(1);
  ASSERT_TRUE(skin && skin->GetCornerIndices());
  const GroupSpace::CornerIndexList& list = *skin->GetCornerIndices();
  // Only the first layer had coordinates: one texture polygon.
  ASSERT_EQ(list.texCoordStarts.size(), 1u);
  // Three coordinates for six points: the patch from the second layer adds none, so coordinates
  // must not be looked up by point or polygon number.
  ASSERT_EQ(skin->texCoords->items.size(), 3u);
  EXPECT_EQ(skin->texCoords->items[0], (TW_Point3<float>{0, 0.5f, 0}));
  EXPECT_EQ(skin->texCoords->items[1], (TW_Point3<float>{0.9f, 0.8f, 0}));
  EXPECT_EQ(skin->texCoords->items[2], (TW_Point3<float>{0.5f, 0.5f, 0}));
}

TEST_F(LightwaveLWO2, APolygonNamingAPointNotReadIsNotUsed) {
  LwWriter w;
  w.Form("LWO2", [&] {
    w.Chunk("TAGS", [&] { w.Name("Skin"); });
    w.Chunk("PNTS", [&] { w.Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}); });
    w.Chunk("POLS", [&] {
      w.Id("FACE");
      // An index this large takes the long form of a variable-length index, so the reader must
      // also step over it correctly to find the good triangle behind it.
      w.U2(3), w.VX(0), w.VX(1), w.VX(0x123456);
      w.U2(3), w.VX(0), w.VX(1), w.VX(2);
    });
    // Both polygons are tagged Skin, so the one that is missing was left out for its point and not
    // for want of a tag.
    w.Chunk("PTAG", [&] { w.Id("SURF"), w.VX(0), w.U2(0), w.VX(1), w.U2(0); });
  });
  TW_Translator t;
  Import(w.Contents(), t);
  ASSERT_TRUE(t.GetGroup(1));
  EXPECT_EQ(t.GetGroup(1)->polygonStarts->items.size(), 1u);
  EXPECT_EQ(t.GetGroup(1)->points->items.size(), 3u);
}

// A second object FORM of the same file: its layers append to the groups the
// first one filled, whose points, polygons and materials stay as they were;
// a group it adds takes the next material.
TEST_F(LightwaveLWO2, ASecondFormAppendsToTheGroupsOfTheFirst) {
  LwWriter w;
  w.Form("LWO2", [&] {
    w.Chunk("TAGS", [&] { w.Name("Skin"); });
    // The first three points are used by no polygon. Points 3, 4 and 5 therefore become 0, 1 and 2
    // in the group, which tells group indices from file indices.
    w.Chunk("PNTS", [&] { w.Floats({9, 9, 9, 9, 9, 9, 9, 9, 9, 1, 0, 0, 2, 0, 0, 3, 0, 0}); });
    w.Chunk("POLS", [&] { w.Id("FACE"), w.U2(3), w.VX(3), w.VX(4), w.VX(5); });
    w.Chunk("PTAG", [&] { w.Id("SURF"), w.VX(0), w.U2(0); });
  });
  w.Form("LWO2", [&] {
    w.Chunk("TAGS", [&] { w.Name("Eyes"); });
    w.Chunk("PNTS", [&] { w.Floats({7, 0, 0, 8, 0, 0}); });
    w.Chunk("POLS", [&] {
      // Point indices start anew with the second FORM: 1, 0, 1 means (8,0,0), (7,0,0), (8,0,0).
      // Behind Skin's three points these two become 3 and 4, so the corners read 4, 3, 4, and the
      // repeated corner adds no third point.
      w.Id("FACE"), w.U2(3), w.VX(1), w.VX(0), w.VX(1);
      w.U2(3), w.VX(0), w.VX(1), w.VX(0);
    });
    // Tag numbers, unlike point indices, go on from the first FORM: 0 is still Skin and 1 is Eyes,
    // though Eyes is the only name in this FORM's own list.
    w.Chunk("PTAG", [&] { w.Id("SURF"), w.VX(0), w.U2(0), w.VX(1), w.U2(1); });
    w.Chunk("SURF", [&] { w.Name("Eyes"), w.Name(""), w.Sub("COLR", [&] { w.Floats({0, 0, 1}); }); });
  });
  TW_Translator t;
  Import(w.Contents(), t);
  GroupSpace::Group* skin = GroupOfSize(t, 1, "Skin", 2, 5);
  ASSERT_TRUE(skin);
  EXPECT_EQ(CornersOf(*skin, 0), (Corners{0, 1, 2}));
  EXPECT_EQ(skin->points->items[0], (TW_Point3<float>{1, 0, 0}));
  EXPECT_EQ(skin->points->items[2], (TW_Point3<float>{3, 0, 0}));
  EXPECT_EQ(CornersOf(*skin, 1), (Corners{4, 3, 4}));
  EXPECT_EQ(skin->points->items[3], (TW_Point3<float>{7, 0, 0}));
  EXPECT_EQ(skin->points->items[4], (TW_Point3<float>{8, 0, 0}));
  GroupSpace::Group* eyes = GroupOfSize(t, 2, "Eyes", 1, 2);
  ASSERT_TRUE(eyes);
  ASSERT_EQ(t.GetMaterialCount(), 3);
  EXPECT_EQ(skin->GetPolygonMaterial(1), 1);
  EXPECT_EQ(eyes->GetPolygonMaterial(0), 2);
  EXPECT_EQ(t.GetMaterial(2)->name, "Eyes");
  EXPECT_EQ(t.GetMaterial(2)->diffuseColor.b, 1.0f);
}

// Checks that each polygon corner names a point its group holds. The ASSERT leaves only this
// helper, so a caller's loop goes on to its next damaged file.
void ExpectWholeGroups(TW_Translator& t, const std::string& what) {
  for (GroupSpace::Group* g = t.FirstGroup(); g; g = t.NextGroup()) {
    std::vector<unsigned long> corners;
    for (std::size_t i = 0; i < g->polygonStarts->items.size(); ++i) {
      g->GetPolygonPoints(int(i), corners);
      for (unsigned long c : corners) ASSERT_LT(c, g->points->items.size()) << what;
    }
  }
}

// Every cut and every enlarged size, chunk and sub-chunk: a format or
// stream error or a shorter whole file, never a read past the data.
void ExpectDamageRefused(const Bytes& file) {
  for (std::size_t length = 0; length < file.size(); ++length) {
    // The translator lives outside the try block so that what a failed import left in it can still
    // be checked. Only the two listed errors are accepted; another exception escapes and fails the
    // test.
    TW_Translator t;
    try {
      Import(Bytes(file.begin(), file.begin() + std::ptrdiff_t(length)), t);
    } catch (const Bab_FormatErrorX&) {
    } catch (const Atlas::FS_EndOfDataX&) {
    }
    ExpectWholeGroups(t, "cut at " + std::to_string(length));
  }
  // Each byte offset is tried, not just the true size fields, so ids, counts, indices and floats
  // are altered as well.
  for (std::size_t at = 0; at + 6 <= file.size(); ++at) {
    for (std::uint32_t grow : {1u, 3u, 0x100u, 0x7FFFFFFFu}) {
      Bytes bad = file;
      // A 32-bit size or a 16-bit one, as the position allows.
      for (int width : {2, 4}) {
        if (at + std::size_t(width) > bad.size()) continue;
        // A fresh copy for each width, so that one file carries one change only.
        Bytes b = bad;
        std::uint32_t v = 0;
        for (int k = 0; k < width; ++k) v = v << 8 | b[at + std::size_t(k)];
        // The sum wraps and only the low bytes are written back, so a field can also shrink:
        // 0x7FFFFFFF added to a 16-bit 5 leaves 4.
        v += grow;
        for (int k = width - 1; k >= 0; --k, v >>= 8) b[at + std::size_t(k)] = std::uint8_t(v);
        TW_Translator t;
        try {
          Import(b, t);
        } catch (const Bab_FormatErrorX&) {
        } catch (const Atlas::FS_EndOfDataX&) {
        }
        ExpectWholeGroups(t, "grown at " + std::to_string(at));
      }
    }
  }
}

TEST_F(LightwaveLWO2, DamagedFilesEndInAnErrorOrAShorterObject) { ExpectDamageRefused(Lwo2Fixture()); }

TEST(LightwaveLWOB, DamagedFilesEndInAnErrorOrAShorterObject) {
  // The sub-chunks mix strings, floats and integers over two texture types, so that cuts and false
  // sizes fall into each kind of read.
  ExpectDamageRefused(LwobWithSurface([](LwWriter& w) {
    w.Sub("COLR", [&] { w.U4(0xFF00FF00u); });
    w.Sub("CTEX", [&] { w.Name("Planar Image Map"); });
    w.Sub("TIMG", [&] { w.Name("Maps/wood.tga"); });
    w.Sub("TSIZ", [&] { w.Floats({1, 2, 3}); });
    w.Sub("BTEX", [&] { w.Name("Crumple"); });
    w.Sub("TFP1", [&] { w.F4(2); });
    w.Sub("TIP1", [&] { w.U2(2); });
  }));
}

}  // namespace
