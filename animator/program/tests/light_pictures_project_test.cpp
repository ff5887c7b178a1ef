// Lights through the program's save and open: a light's and a camera's
// picture map come back with the project, and a light of an older project,
// written here through the chunk writers, opens converted: its plug-in
// channel folders, its colour 4030, its photon count and shadow sampling.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "rendered_scene_fixture.h"
#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/channels/curves/value_parts.h"
#include "animator/elements/light_accessors.h"
#include "animator/elements/records/camera_record.h"
#include "animator/elements/records/light_record.h"
#include "animator/files/camera_chunks.h"
#include "animator/files/light_chunks.h"
#include "animator/files/map_record_chunks.h"
#include "animator/files/map_record_rules.h"
#include "animator/files/project_operations.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/map_record.h"
#include "animator/scene/materials_services.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"
#include "base/fw_string.h"

namespace {

namespace fs = std::filesystem;
using Atlas::MakeFourCC;

class LightPicturesProjectTest : public rendered_scene::RenderedSceneTest {
 protected:
  fs::path File() const { return folder_ / "lights.prj"; }
  void SetUp() override {
    RenderedSceneTest::SetUp();
    ASSERT_TRUE(NewProject(Atlas::FS_Locator(File().c_str()))) << LastAlert();
  }
  void TearDown() override {
    FreeScene();
    RenderedSceneTest::TearDown();
  }
  // A map of kind 2, which element FORMs keep.
  static Atlas::ObjectNode* AddMap(Element* owner) {
    auto* map = static_cast<MapRecord*>(Materials::Require("materials").MapRecordCreateDefault(owner));
    MapRecordCreate(*map, 2);
    AppendTextureMap(owner, map);
    return map;
  }
  static Atlas::ObjectNode* MapAt(Element* e, std::int32_t n) {
    return Atlas::ObjectNodeAt(Element_GetTextureMaps(e), n);
  }
  static Channel* Find(Element* e, std::int32_t id) { return Channel_FindById(Element_GetChannels(e), id); }
  static Channel* AddScalar(Element* e, std::int32_t id, double value) {
    ChannelDeclaration d;
    d.valueKind = ChannelScalar;
    d.id = id;
    d.element = e;
    d.group = 1;
    d.unit = 4;
    Channel* c = Channel_Create(d);
    Channel* head = ChannelList_Append(Element_GetChannels(e), c, nullptr);
    Element_SetChannels(e, head);
    Channel_ResetRefCounts(head);
    Channel_StoreValue(c, KeyAll, ValueTypeDouble, &value);
    return c;
  }
  static double ValueOf(Element* e, std::int32_t id) {
    double v = 0;
    Channel_EvaluateAtZero(Find(e, id), ValueTypeDouble, &v);
    return v;
  }
};

TEST_F(LightPicturesProjectTest, ALightsAndACamerasPictureMapComeBackWithTheProject) {
  Element* light = Element_FirstOfKind(kKindLight);
  Element* camera = Element_FirstOfKind(kKindCamera);
  ASSERT_NE(light, nullptr);
  ASSERT_NE(camera, nullptr);
  AddMap(light);
  Light_Record(light)->pictureMap = AddMap(light);
  Light_Record(light)->pictureMapMode = 5;
  AddMap(camera);
  Camera_Record(camera)->pictureSource = MapAt(camera, 1);
  Camera_Record(camera)->pictureMode = 2;
  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  FreeScene();
  ASSERT_TRUE(OpenProject()) << LastAlert();

  LightElement* l = Light_Record(Element_FirstOfKind(kKindLight));
  ASSERT_NE(l, nullptr);
  ASSERT_EQ(Atlas::ObjectNodeCount(Element_GetTextureMaps(l)), 2);
  EXPECT_EQ(l->pictureMap, MapAt(l, 2));
  EXPECT_EQ(l->pictureMapMode, 5);
  CameraElement* c = Camera_Record(Element_FirstOfKind(kKindCamera));
  ASSERT_NE(c, nullptr);
  ASSERT_NE(MapAt(c, 1), nullptr);
  EXPECT_EQ(c->pictureSource, MapAt(c, 1));
  EXPECT_EQ(c->pictureMode, 2);
}

TEST_F(LightPicturesProjectTest, ALightOfAVersion270ProjectOpensConverted) {
  Element* light = Element_FirstOfKind(kKindLight);
  ASSERT_NE(light, nullptr);
  Channel_SetAlpha(Find(light, 4030), true);
  AddScalar(light, 5270, 20000);
  AddScalar(light, 5280, 30000);
  AddScalar(light, 5100, 4);
  const double samples = 16;
  Channel_StoreValue(Find(light, 5090), KeyAll, ValueTypeDouble, &samples);
  for (std::int32_t id : {31010, 31020, 32010}) AddScalar(light, id, 1);

  // The file: its version, the light with an older folder list, the camera.
  Atlas::Strm_MemoryStream lite;
  WriteLightElement(lite, light);
  Atlas::Strm_MemoryStream file;
  ChunkWriteHeader(file, MakeFourCC("vrsn"), 2);
  Atlas::Strm_Write16(file, 270);
  {
    FormScope lights(file, MakeFourCC("litl"));
    FormScope form(file, MakeFourCC("lite"));
    file.Write(lite.Data() + 12, lite.Size() - 12);
    FormScope folders(file, MakeFourCC("fllt"));
    for (const auto& [id, name] : {std::pair<std::uint32_t, std::string>{31000, "Streaks"}, {32000, "Rings"}}) {
      FormScope folder(file, MakeFourCC("flel"));
      ChunkWriteHeader(file, MakeFourCC("flch"), 4);
      Atlas::Strm_Write32(file, id);
      ChunkWriteHeader(file, MakeFourCC("flnm"), std::uint32_t(name.size() + 1));
      Atlas::Strm_Write8(file, std::uint8_t(name.size()));
      file.Write(name.data(), std::uint32_t(name.size()));
      folder.Complete();
    }
    folders.Complete();
    form.Complete();
    lights.Complete();
  }
  WriteCameraList(file);
  std::ofstream(File(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(file.Data()), std::streamsize(file.Size()));
  FreeScene();
  ASSERT_TRUE(OpenProject()) << LastAlert();

  LightElement* l = Light_Record(Element_FirstOfKind(kKindLight));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(Channel_ColourPart(Find(l, 4030))->alphaOn, 0);
  Channel* top = Find(l, 3010);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(Find(l, 31000)->parent, top);
  EXPECT_EQ(Find(l, 32000)->parent, top);
  EXPECT_EQ(Find(l, 31020)->parent, Find(l, 31000));
  EXPECT_EQ(Find(l, 32010)->parent, Find(l, 32000));
  EXPECT_EQ(Channel_Next(top), Find(l, 31000));
  for (std::int32_t id : {5270, 5280, 5100}) EXPECT_EQ(Find(l, id), nullptr) << id;
  EXPECT_EQ(ValueOf(l, 5440), std::max(1, LightPhotonCount(l, 20000)));
  EXPECT_TRUE(l->photonMapSettings.TestFlag(PhotonMapSettings::kWiderLookup));
  EXPECT_EQ(LightGetShadowOptimization(l), 1);
}

}  // namespace
