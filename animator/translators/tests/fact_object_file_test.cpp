// Every file the FACT exporter writes is an object file the scene loads:
// the object-file import finds as many groups and polygons as were written.
#include <gtest/gtest.h>

#include <fstream>

#include "animator/display/mesh/display_mesh.h"
#include "animator/display/polygons/polygon_set.h"
#include "animator/files/object_file_import.h"
#include "animator/files/tests/object_file_test_support.h"
#include "animator/scene/element_access.h"
#include "animator/scene/group_element.h"
#include "animator/scene/map_record.h"
#include "base/object_list.h"
#include "animator/scene/scene_start.h"
#include "animator/translators/fm_fact_exporter.h"
#include "animator/translators/tw_translator.h"
#include "base/files/fs_locator.h"
#include "base/files/strm_file_stream.h"

namespace {

using namespace object_file_test;

// The scene has to run before the base fixture sets itself up and until that fixture has torn
// down, so the two overrides mirror each other in order.
class FactObjectFile : public ObjectFileFixture {
 protected:
  void SetUp() override {
    Scene_Start();
    ObjectFileFixture::SetUp();
  }
  void TearDown() override {
    ObjectFileFixture::TearDown();
    Scene_Stop();
  }
};

// One group to build: how many points it is given and how many four-cornered polygons use them.
struct GroupShape {
  int points;
  int polygons;
};

TEST_F(FactObjectFile, EveryExportedFileLoadsWithEqualGroupAndPolygonCounts) {
  // The point counts sit on both sides of size limits: 255 and 256 around one byte, 70000 above
  // the 65535 that 16 bits hold. A count or index kept too narrow would show up here.
  const std::vector<std::vector<GroupShape>> sources = {
      {{255, 3}},
      {{256, 4}, {300, 5}},
      {{70000, 6}},
      {{4, 1}, {3, 0}},  // a group without polygons becomes an effector
  };
  int file = 0;
  for (const std::vector<GroupShape>& shapes : sources) {
    TW_Translator source;
    // Just the groups with polygons are expected back as meshes, so the last source, with shapes
    // {4, 1} and {3, 0}, expects one mesh and one polygon.
    int expectedMeshes = 0;
    int expectedPolygons = 0;
    for (std::size_t id = 0; id < shapes.size(); ++id) {
      source.SelectGroup(int(id));
      source.SetGroupName(("part" + std::to_string(id)).c_str());
      // x and y repeat every 7 and 11 points, but z rises by 0.01 each time, so no two points of a
      // group coincide.
      for (int i = 0; i < shapes[id].points; ++i) source.SetPoint(i, i % 7, i % 11, i / 100.0);
      // Polygon i takes corners 0, i + 1, i + 2, 3. Polygons 1 and 2 therefore name corner 3 twice
      // (0, 2, 3, 3 and 0, 3, 4, 3) and still have to be counted after the import.
      for (int i = 0; i < shapes[id].polygons; ++i)
        source.AddPolygon(i, {0, static_cast<unsigned long>(i + 1), static_cast<unsigned long>(i + 2), 3},
                          BabelLib::Bab_ARGB{255, 200, 100, 50});
      if (shapes[id].polygons > 0) ++expectedMeshes;
      expectedPolygons += shapes[id].polygons;
    }
    const fs::path path = Path("export" + std::to_string(file++) + ".fac");
    {
      // The inner block ends the stream's life before the import opens the same path.
      Atlas::Strm_FileStream out(Atlas::FS_Locator(path.c_str()), Atlas::kStrmWrite);
      BabelLib::Fm_FactExporter().Export(source, out);
      out.Flush();
    }
    const std::int32_t before = Element_CountAll();
    ASSERT_TRUE(ImportObjectFile(kImportSilent, Atlas::FS_Locator(path.c_str()), Atlas::FS_Locator()))
        << path;
    EXPECT_GT(Element_CountAll(), before);
    int meshes = 0;
    int polygons = 0;
    // The scene lists every group, so those without a display mesh or a face set are passed over;
    // this matches how expectedMeshes was counted.
    for (Element* g : OfKind(kKindGroup)) {
      GroupDisplayMesh* mesh = Group_GetModel(g);
      if (!mesh || !mesh->faceSet) continue;
      ++meshes;
      polygons += mesh->faceSet->PolygonCount();
    }
    EXPECT_EQ(meshes, expectedMeshes) << path;
    EXPECT_EQ(polygons, expectedPolygons) << path;
    // OfKind looks at the whole scene, so without a restart the second file's totals would include
    // the first file's groups. Ending with SetUp also leaves a running scene for the framework's
    // own TearDown after the last file.
    TearDown();
    SetUp();
  }
}

// The texture FORMs the exporter writes are read by the object-file import
// as the group's texture maps: image, projection and settings arrive.
TEST_F(FactObjectFile, AnExportedTextureBecomesTheGroupsTextureMap) {
  TW_Translator source;
  BabelLib::Bab_Texture wood;
  wood.mapClass = 1;
  wood.projection = 1;
  wood.imageName = "wood.tga";
  wood.imageFolders = {"maps"};
  wood.channel = 5;
  wood.opacity = 0.5f;
  wood.centre[1] = 0.25;
  wood.size[0] = 2;
  wood.size[1] = -1;
  wood.size[2] = 1;
  wood.wrapU = 3;
  BabelLib::Bab_Texture sky;
  sky.mapClass = 2;
  sky.projection = 3;
  sky.imageName = "sky.jpg";
  sky.size[3] = 4;
  BabelLib::Bab_Material material;
  // The material receives clones, so wood and sky remain separate objects owned by this test.
  material.AddTexture(wood.Clone());
  material.AddTexture(sky.Clone());
  source.AddMaterial(material);
  source.SetCurrentMaterial(0);
  source.SelectGroup(0);
  source.SetGroupName("plank");
  // The points are (0, 0), (1, 1) and (2, 4): squaring y keeps them off one line, so the triangle
  // has an area.
  for (int i = 0; i < 3; ++i) source.SetPoint(i, i, i * i, 0);
  source.AddPolygon(0, {0, 1, 2}, BabelLib::Bab_ARGB{255, 1, 2, 3});
  const fs::path path = Path("textured.fac");
  {
    Atlas::Strm_FileStream out(Atlas::FS_Locator(path.c_str()), Atlas::kStrmWrite);
    BabelLib::Fm_FactExporter().Export(source, out);
    out.Flush();
  }
  ASSERT_TRUE(ImportObjectFile(kImportSilent, Atlas::FS_Locator(path.c_str()), Atlas::FS_Locator()));
  std::vector<Element*> groups = OfKind(kKindGroup);
  ASSERT_EQ(groups.size(), 1u);
  std::vector<const MapRecord*> maps;
  for (Atlas::ObjectNode* n = Element_GetTextureMaps(groups[0]); n; n = Atlas::ObjectNodeNext(n))
    maps.push_back(static_cast<const MapRecord*>(n));
  ASSERT_EQ(maps.size(), 2u);
  // The maps arrive in the order the textures were added, wood first. Its mapClass is read back as
  // role, channel as mapType, size as params.doubles, centre as origin and wrapU as repeatH.
  const MapRecord& plank = *maps[0];
  EXPECT_STREQ(plank.imageFile.Locator().Leaf().CString(), "wood.tga");
  EXPECT_EQ(plank.role, 1);
  EXPECT_EQ(plank.mapType, 5);
  EXPECT_EQ(plank.projection, 1);
  EXPECT_EQ(plank.params.doubles[1], -1);
  // 0.5 and 0.25 are exact in binary, so plain equality holds even though the opacity was set as a
  // float.
  EXPECT_EQ(plank.opacity, 0.5);
  EXPECT_EQ(plank.origin[1], 0.25);
  EXPECT_EQ(plank.repeatH, 3);
  const MapRecord& reflection = *maps[1];
  EXPECT_STREQ(reflection.imageFile.Locator().Leaf().CString(), "sky.jpg");
  EXPECT_EQ(reflection.role, 2);
  EXPECT_EQ(reflection.projection, 3);
  EXPECT_EQ(reflection.params.doubles[3], 4);
  // The scene's doubles leave the maps to their owner.
  materials_.MapRecordListFree(Element_GetTextureMaps(groups[0]));
  // Clearing the pointer keeps the element from referring to freed records when the scene is torn
  // down.
  Element_SetTextureMaps(groups[0], nullptr);
}

}  // namespace
