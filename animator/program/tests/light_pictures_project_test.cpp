// Lights through the program's save and open: a light's and a camera's
// picture map come back with the project, and a light of an older project,
// written here through the chunk writers, opens converted: its plug-in
// channel folders, its colour 4030, its photon count and shadow sampling.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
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
#include "animator/materials/maps/map_record_life.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/map_record.h"
#include "animator/scene/materials_services.h"
#include "animator/scene/scene_undo_step.h"
#include "animator/scene/undo_ring.h"
#include "base/files/chunk_io.h"
#include "base/files/strm_memory_stream.h"
#include "base/fw_string.h"
#include "base/string_lists.h"

namespace {

namespace fs = std::filesystem;
using Atlas::MakeFourCC;

// Takes lights and cameras through real project files and checks what comes back. Each test starts
// from a new project in the fixture's folder, changes the scene, then saves it or writes an older
// file over it, frees the scene and opens the file again. The scene is global, so element, map and
// channel pointers from before a reopen are dead and have to be fetched anew. Helpers build maps
// and channels on an element, write a version 270 file by hand, and cut the light list out of a
// saved file so that two saves can be compared byte for byte.
class LightPicturesProjectTest : public rendered_scene::RenderedSceneTest {
 protected:
  fs::path File() const { return folder_ / "lights.prj"; }
  void SetUp() override {
    RenderedSceneTest::SetUp();
    // The ring stands before the project is made and goes after the scene is freed in TearDown;
    // the deletion test records its step in it.
    Undo_CreateRing(8);
    ASSERT_TRUE(NewProject(Atlas::FS_Locator(File().c_str()))) << LastAlert();
  }
  void TearDown() override {
    FreeScene();
    Undo_DestroyRing();
    RenderedSceneTest::TearDown();
  }
  // A map of kind 2, which element FORMs keep.
  static Atlas::ObjectNode* AddMap(Element* owner) {
    // The map goes to the end of the owner's list, so the second call on an element yields map 2
    // for MapAt, which counts from 1.
    auto* map = static_cast<MapRecord*>(Materials::Require("materials").MapRecordCreateDefault(owner));
    MapRecordCreate(*map, 2);
    AppendTextureMap(owner, map);
    return map;
  }
  static Atlas::ObjectNode* MapAt(Element* e, std::int32_t n) {
    return Atlas::ObjectNodeAt(Element_GetTextureMaps(e), n);
  }
  // Gives null for an id the element lacks, which the tests use to show that a channel was dropped
  // or never made.
  static Channel* Find(Element* e, std::int32_t id) { return Channel_FindById(Element_GetChannels(e), id); }
  static Channel* AddScalar(Element* e, std::int32_t id, double value) {
    ChannelDeclaration d;
    d.valueKind = ChannelScalar;
    d.id = id;
    d.element = e;
    d.group = 1;
    d.unit = 4;
    Channel* c = Channel_Create(d);
    // Appending returns the list's head, which has to be stored back on the element. The value is
    // set only once the channel is in the list, and for all keys at once.
    Channel* head = ChannelList_Append(Element_GetChannels(e), c, nullptr);
    Element_SetChannels(e, head);
    Channel_ResetRefCounts(head);
    Channel_StoreValue(c, KeyAll, ValueTypeDouble, &value);
    return c;
  }
  // The project file of version 270: the light, with an older folder list,
  // and the camera.
  void WriteVersion270Project(Element* light, const std::vector<std::pair<std::uint32_t, std::string>>& folderList) {
    // The light is written to a stream of its own first, because its folder list has to go inside
    // its FORM. The first 12 bytes (FORM tag, size and type) are left off and a new "lite" form is
    // opened around the rest, with room for "fllt" at its end. The light must still be in memory,
    // so callers free the scene afterwards.
    Atlas::Strm_MemoryStream lite;
    WriteLightElement(lite, light);
    Atlas::Strm_MemoryStream file;
    // The version stands first, as a chunk of two bytes holding 270; this is what marks the file
    // as an older project.
    ChunkWriteHeader(file, MakeFourCC("vrsn"), 2);
    Atlas::Strm_Write16(file, 270);
    {
      FormScope lights(file, MakeFourCC("litl"));
      FormScope form(file, MakeFourCC("lite"));
      file.Write(lite.Data() + 12, lite.Size() - 12);
      FormScope folders(file, MakeFourCC("fllt"));
      for (const auto& [id, name] : folderList) {
        FormScope folder(file, MakeFourCC("flel"));
        ChunkWriteHeader(file, MakeFourCC("flch"), 4);
        Atlas::Strm_Write32(file, id);
        // The name is stored as a length byte and its characters without a terminator, hence the
        // extra one: "Streaks" has 7 characters and makes a chunk of 8 bytes.
        ChunkWriteHeader(file, MakeFourCC("flnm"), std::uint32_t(name.size() + 1));
        Atlas::Strm_Write8(file, std::uint8_t(name.size()));
        file.Write(name.data(), std::uint32_t(name.size()));
        folder.Complete();
      }
      // Forms are completed from the innermost outwards, and the light list is closed before the
      // cameras are written, so the camera list stands beside it and not within it.
      folders.Complete();
      form.Complete();
      lights.Complete();
    }
    WriteCameraList(file);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a test opens the project.
    std::ofstream(File(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(file.Data()), std::streamsize(file.Size()));
  }
  std::vector<char> FileBytes() const {
    std::ifstream in(File(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The light list FORM of the saved file.
  std::vector<char> LightListBytes() const {
    // Searches for the list's type tag. The four bytes before it are the FORM's size, high byte
    // first, and that size counts from the tag on: 00 00 01 02 means 258 bytes starting at "litl".
    // A missing tag or a list cut short gives an empty result.
    const std::vector<char> file = FileBytes();
    const std::string head = "litl";
    auto at = std::search(file.begin(), file.end(), head.begin(), head.end());
    if (at == file.end() || at - file.begin() < 8) return {};
    const auto* size = reinterpret_cast<const unsigned char*>(&*(at - 4));
    const std::size_t bytes = std::size_t(size[0]) << 24 | std::size_t(size[1]) << 16 | size[2] << 8 | size[3];
    if (std::size_t(file.end() - at) < bytes) return {};
    return {at, at + std::ptrdiff_t(bytes)};
  }
  // Saves, opens the file again and saves once more: the lights saved the
  // second time are those of the first when nothing converts again.
  void ExpectSavedLightsOpenUnchanged() {
    ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
    const std::vector<char> first = LightListBytes();
    // Two empty lists would compare equal, so the first must hold something for the comparison
    // below to mean anything.
    ASSERT_FALSE(first.empty());
    FreeScene();
    ASSERT_TRUE(OpenProject()) << LastAlert();
    ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
    EXPECT_TRUE(LightListBytes() == first) << "the lights changed on their way through open and save";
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
  // A first map that is not the picture map: the light's has to come back as map 2, so a reader
  // that just took the first would fail.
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
  // Alpha is switched on so that the conversion switching it off can be seen.
  Channel_SetAlpha(Find(light, 4030), true);
  AddScalar(light, 5270, 20000);
  AddScalar(light, 5280, 30000);
  AddScalar(light, 5100, 4);
  const double samples = 16;
  Channel_StoreValue(Find(light, 5090), KeyAll, ValueTypeDouble, &samples);
  // These channels are written without parents. After opening, each is expected under the listed
  // folder of its range: 31010 and 31020 under 31000, 32010 under 32000, and both folders under
  // 3010.
  for (std::int32_t id : {31010, 31020, 32010}) AddScalar(light, id, 1);

  WriteVersion270Project(light, {{31000, "Streaks"}, {32000, "Rings"}});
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
  // The new count comes from the 20000 in the old channel 5270 and is at least one: a computed
  // count of 0 would be stored as 1.
  EXPECT_EQ(ValueOf(l, 5440), std::max(1, LightPhotonCount(l, 20000)));
  EXPECT_TRUE(l->photonMapSettings.TestFlag(PhotonMapSettings::kWiderLookup));
  EXPECT_EQ(LightGetShadowOptimization(l), 1);
}

TEST_F(LightPicturesProjectTest, AConvertedLightSavedAndOpenedAgainIsNotConvertedAgain) {
  Element* light = Element_FirstOfKind(kKindLight);
  ASSERT_NE(light, nullptr);
  AddMap(light);
  Light_Record(light)->pictureMap = AddMap(light);
  Light_Record(light)->pictureMapMode = 5;
  AddScalar(light, 5270, 20000);
  AddScalar(light, 5100, 8);
  ShadowSettingsInit(Light_Record(light)->shadow, 1);  // traced shadows keep their sampling in the file
  // Channel 32010 has no folder in the list written below, so no folder 32000 may appear for it.
  for (std::int32_t id : {31010, 32010}) AddScalar(light, id, 1);
  WriteVersion270Project(light, {{31000, "\xff\xfe"}});  // not UTF-8: kept as the file has it
  FreeScene();
  ASSERT_TRUE(OpenProject()) << LastAlert();
  LightElement* l = Light_Record(Element_FirstOfKind(kKindLight));
  ASSERT_NE(l, nullptr);
  ASSERT_NE(Find(l, 31000), nullptr);
  EXPECT_EQ(Find(l, 32000), nullptr) << "a folder the file does not list";
  // What the user sets after the conversion stays through save and open.
  LightSetShadowSampling(l, 3);
  const double count = 77;
  Channel_StoreValue(Find(l, 5440), KeyAll, ValueTypeDouble, &count);
  // The conversion turns this alpha off, so finding it on after the next open shows that the light
  // was not converted twice.
  Channel_SetAlpha(Find(l, 4030), true);
  ExpectSavedLightsOpenUnchanged();
  // The helper freed the scene and opened it again, so the light is fetched anew.
  l = Light_Record(Element_FirstOfKind(kKindLight));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(LightGetShadowOptimization(l), 3);
  EXPECT_EQ(ValueOf(l, 5440), 77);
  EXPECT_EQ(Channel_ColourPart(Find(l, 4030))->alphaOn, 1);
  EXPECT_EQ(l->pictureMap, MapAt(l, 2));
  FWStr<255> name;
  ChannelNameTable().Get(Find(l, 31000)->nameIndex, name);
  EXPECT_EQ(std::string(name.CString()), "\xff\xfe");
}

// Undo returns the map to the light's list but not the light's pointer to it: the list goes from 2
// maps to 1 and back to 2, while pictureMap stays null, also in the saved file.
TEST_F(LightPicturesProjectTest, ADeletedPictureMapIsNoLongerTheLightsEvenAfterUndo) {
  Element* light = Element_FirstOfKind(kKindLight);
  ASSERT_NE(light, nullptr);
  AddMap(light);
  Atlas::ObjectNode* picture = AddMap(light);
  Light_Record(light)->pictureMap = picture;
  MapRecordPrepareForUndo(*static_cast<MapRecord*>(picture));  // as the map lists make their maps
  {
    // The step lives only in this block, so it has ended before the undo is performed.
    SceneUndoStep step;
    ASSERT_TRUE(Element_RemoveFromScene(picture, true));
  }
  ASSERT_EQ(Atlas::ObjectNodeCount(Element_GetTextureMaps(light)), 1);
  EXPECT_EQ(Light_Record(light)->pictureMap, nullptr) << "the light forgets a map that is gone";
  Undo_PerformStep();
  ASSERT_EQ(Atlas::ObjectNodeCount(Element_GetTextureMaps(light)), 2) << "undo brings the map back";
  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  FreeScene();
  ASSERT_TRUE(OpenProject()) << LastAlert();
  LightElement* l = Light_Record(Element_FirstOfKind(kKindLight));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(Atlas::ObjectNodeCount(Element_GetTextureMaps(l)), 2);
  EXPECT_EQ(l->pictureMap, nullptr);
}

TEST_F(LightPicturesProjectTest, AReorderedMapListAndAMergedProjectKeepThePictureMap) {
  Element* light = Element_FirstOfKind(kKindLight);
  ASSERT_NE(light, nullptr);
  Atlas::ObjectNode* first = AddMap(light);
  Atlas::ObjectNode* second = AddMap(light);
  Light_Record(light)->pictureMap = second;
  // The picture map moves to the head of the list.
  Element_SetTextureMaps(light, Atlas::ObjectNodeMoveToFront(Element_GetTextureMaps(light), second));
  // The move changes the picture map's place from 2 to 1 while the light's pointer stays the same.
  // The file has to record the place at the time of saving, or the light would open with the other
  // map.
  ASSERT_EQ(MapAt(light, 2), first);
  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  FreeScene();
  ASSERT_TRUE(OpenProject()) << LastAlert();
  LightElement* l = Light_Record(Element_FirstOfKind(kKindLight));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->pictureMap, MapAt(l, 1));

  // The file is merged into the project just opened from it, giving two like lights. Each must
  // point into its own map list, not at the other light's map.
  ASSERT_TRUE(MergeProjectFromFile(Atlas::FS_Locator(File().c_str()), nullptr)) << LastAlert();
  ASSERT_EQ(Element_CountOfKind(kKindLight), 2);
  for (std::int32_t n : {1, 2}) {
    LightElement* each = Light_Record(Element_NthOfKind(kKindLight, n));
    EXPECT_EQ(each->pictureMap, MapAt(each, 1)) << n;
  }
}

// The project larger than the file size the process may write: the write
// fails as on a full disk.
TEST_F(LightPicturesProjectTest, ASaveThatFailsPartWayLeavesTheOldFileWhole) {
  Element* light = Element_FirstOfKind(kKindLight);
  ASSERT_NE(light, nullptr);
  Light_Record(light)->pictureMap = AddMap(light);
  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  const std::vector<char> good = FileBytes();
  // The old file must already exceed the 4096 bytes allowed below, so that the larger project is
  // sure to hit the limit.
  ASSERT_GT(good.size(), 4096u);
  // The added maps make the new project differ from the saved one, so an overwritten file would
  // show in the byte comparison.
  for (int i = 0; i < 20; ++i) AddMap(light);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  // By default this signal ends the process when a write passes the limit; ignored, it lets the
  // write return an error instead.
  const auto handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = saved;
  // Only the soft limit is lowered; the hard one stays, so the process may raise the soft limit
  // again afterwards.
  limited.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  // The result is kept and checked later, so that the limit and the signal handler are restored
  // before the checks read files or report.
  const bool written = SaveProject(FWStr<1>(""));
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, handler);
  EXPECT_FALSE(written);
  EXPECT_FALSE(LastAlert().empty()) << "the failure is told";
  EXPECT_TRUE(FileBytes() == good);
  std::vector<fs::path> left;
  // The folder should hold the project alone; another regular file here would be a remnant of the
  // failed save.
  for (const auto& entry : fs::directory_iterator(folder_))
    if (entry.is_regular_file() && entry.path() != File()) left.push_back(entry.path());
  EXPECT_TRUE(left.empty()) << "no part-written file is left: " << (left.empty() ? "" : left[0].string());
}

}  // namespace
