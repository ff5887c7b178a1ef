// An object file's maps brought in through the object import with the
// program's map services: a crop given as fractions, a whole image, a
// shader map, LightWave-style colour and reflection textures (the second
// with a separate alpha image) and a map whose image is nowhere.  Every map
// is completed once the file is in; the one that still fails is removed.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <string>
#include <vector>

#include "animator/display/drawing/region.h"
#include "animator/files/lightwave_map_blocks.h"
#include "animator/files/map_record_chunks.h"
#include "animator/files/object_file_import.h"
#include "animator/files/object_map_completion.h"
#include "animator/files/tests/object_file_test_support.h"
#include "animator/materials/maps/map_imports.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/map_record_slots.h"
#include "animator/materials/tests/object_map_forms.h"
#include "animator/media/vid_engines.h"
#include "animator/media/vid_registry.h"
#include "animator/scene/scene_start.h"
#include "base/files/fs_file_types.h"
#include "base/files/strm_memory_stream.h"
#include "base/fourcc.h"

namespace {

using namespace object_file_test;
using namespace object_map_forms;
using Atlas::MakeFourCC;

void WritePng(const fs::path& path, int width, int height, bool grey = false) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = std::uint32_t(width);
  png.height = std::uint32_t(height);
  png.format = grey ? PNG_FORMAT_GRAY : PNG_FORMAT_RGB;
  const std::string pixels(std::size_t(PNG_IMAGE_SIZE(png)), char(0x60));
  ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), 0, nullptr)) << path;
}

// The group's header box becomes its extent, as the group records do.
class SizedGroups : public RecordOwners {
 public:
  void Group_ApplyGINF(const GroupInfoRecord* r, Element* e) override {
    RecordOwners::Group_ApplyGINF(r, e);
    if (GroupElement* g = Group_Record(e))
      RegionSetBox(&g->source.extent, r->box[0], r->box[1], r->box[2], r->box[3], r->box[4], r->box[5]);
  }
};

// Groups that free their maps with them, as the program's do: an import
// refused part way deletes the groups it had read.
class MapFreeingGroups : public PlainKind {
 public:
  MapFreeingGroups() : PlainKind(kKindGroup) {}
  void Free(Element* e) override {
    MapRecordListFree(Element_GetTextureMaps(e));
    Element_SetTextureMaps(e, nullptr);
    PlainKind::Free(e);
  }
};

class ObjectImportMaps : public ObjectFileFixture {
 protected:
  static void SetUpTestSuite() {
    ObjectFileFixture::SetUpTestSuite();
    Scene_Start();
  }
  static void TearDownTestSuite() {
    Scene_Stop();
    ObjectFileFixture::TearDownTestSuite();
  }
  void SetUp() override {
    ObjectFileFixture::SetUp();
    GroupRecords::Install(&sized_);
    Element_SetKindRoutines(kKindGroup, &groups_);
    MapRecords_Install();
    MapImports_Install();
    VideoImage::Vid_RegisterEngines();
    Atlas::FS_RegisterFileType(MakeFourCC("PNGf"), "png", MakeFourCC("????"));
    folder_ = fs::temp_directory_path() / ("object-maps-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    for (Element* e = Element_ListHead(); e; e = static_cast<Element*>(e->next)) {
      MapRecordListFree(Element_GetTextureMaps(e));
      Element_SetTextureMaps(e, nullptr);
    }
    ObjectMapCompletion::Install(nullptr);
    for (auto uninstall : {+[] { MapRender::Install(nullptr); }, +[] { MapRecords::Install(nullptr); },
                           +[] { MapFactReading::Install(nullptr); }})
      uninstall();
    VideoImage::Vid_DisposeInventories();
    ObjectFileFixture::TearDown();
    fs::remove_all(folder_);
  }

  static std::vector<MapRecord*> Maps(const Element* e) {
    std::vector<MapRecord*> out;
    for (Atlas::ObjectNode* n = Element_GetTextureMaps(e); n; n = n->next) out.push_back(static_cast<MapRecord*>(n));
    return out;
  }
  static std::string Leaf(const MapRecord* m) {
    return fs::path(m->imageFile.Locator().PathString()).filename().string();
  }

  // The fixture: the images in the folder and an object file of one group
  // (extents 4, radius 2 * sqrt(3)) with every kind of map.
  Bytes Fixture() {
    WritePng(folder_ / "wood.png", 200, 100);
    WritePng(folder_ / "plate.png", 40, 20);
    WritePng(folder_ / "lw.png", 100, 50);
    WritePng(folder_ / "skin.png", 16, 8);
    WritePng(folder_ / "skin_a.png", 16, 8, true);

    GroupSpec group;
    for (int k = 0; k < 3; ++k) group.box[k] = -2, group.box[k + 3] = 2;
    auto add = [&](const Bytes& form) {
      group.translatorChunks.insert(group.translatorChunks.end(), form.begin(), form.end());
    };
    // The other images were beside the file on the machine that wrote it.
    add(MapForm(1, "/elsewhere/wood.png", MakeFourCC("crop"), Doubles({0.25, 0.75, 0, 0.5})));
    // The whole image is where the map names it: only the group's size is
    // missing while the file is read.
    add(MapForm(3, (folder_ / "plate.png").string(), MakeFourCC("cro2"), Doubles({0, 1, 0, 1})));
    add(MapForm(kProjectionShaderMap, "", MakeFourCC("shad"), Bytes(4, 0)));
    add(LightWaveForm(MakeFourCC("LWMC"), PlanarOnTheYAxis(), "C:\\Textures\\lw.png", MakeFourCC("LWNT")));
    add(LightWaveForm(MakeFourCC("LWMR"), LightWaveSurfaceBlock(), "C:\\Textures\\skin.png", MakeFourCC("LWNR"),
                      "C:\\Textures\\skin_a.png"));
    add(MapForm(1, "/elsewhere/gone.png", MakeFourCC("crop"), Doubles({0, 1, 0, 1})));

    return ObjectFile({group});
  }
  // Every element and mesh gone, as after a new project.
  void Clear() {
    for (Element* e = Element_ListHead(); e; e = static_cast<Element*>(e->next)) {
      MapRecordListFree(Element_GetTextureMaps(e));
      Element_SetTextureMaps(e, nullptr);
    }
    while (Element* e = Element_ListHead()) {
      ElementList_Remove(e);
      Element_Delete(e);
    }
    MeshListFreeAll();
  }

  SizedGroups sized_;
  MapFreeingGroups groups_;
  fs::path folder_;
};

TEST_F(ObjectImportMaps, EveryMapOfTheFixtureIsCompletedAndTheOneStillMissingIsRemoved) {
  const fs::path file = folder_ / "fixture.fct";
  WriteBytes(file, Fixture());
  const Atlas::FS_Locator there(folder_.c_str());
  ASSERT_NE(ImportObjectFile(kImportSilent, Atlas::FS_Locator(file.c_str()), there), nullptr);

  const std::vector<Element*> groups = OfKind(kKindGroup);
  ASSERT_EQ(groups.size(), 1u);
  const std::vector<MapRecord*> maps = Maps(groups[0]);
  ASSERT_EQ(maps.size(), 5u) << "the map whose image is nowhere is removed";
  for (const MapRecord* m : maps) EXPECT_EQ(m->importAdjust, nullptr) << Leaf(m);

  const MapRecord* crop = maps[0];
  EXPECT_EQ(Leaf(crop), "wood.png");
  EXPECT_EQ(crop->cropRect, FWRect(50, 0, 150, 50));

  const MapRecord* whole = maps[1];
  EXPECT_EQ(Leaf(whole), "plate.png");
  EXPECT_EQ(whole->imageRect, FWRect(0, 0, 40, 20));
  EXPECT_DOUBLE_EQ(whole->params.doubles[0], 2 * std::sqrt(3.0)) << "the sphere fitted to the group";

  EXPECT_EQ(maps[2]->projection, kProjectionShaderMap);

  const MapRecord* colour = maps[3];
  EXPECT_EQ(Leaf(colour), "lw.png");
  ExpectPlanarOnTheYAxisOf100By50(*colour);

  const MapRecord* reflection = maps[4];
  EXPECT_EQ(reflection->role, 2);
  EXPECT_EQ(reflection->imageFile.Kind(), MakeFourCC("TWDI")) << "merged with its alpha image";
  EXPECT_EQ(fs::path(reflection->imageFile.Locator().PathString()).parent_path(), folder_);
  EXPECT_EQ(reflection->alphaFile.GetMode(), VideoImage::Vid_FileLocator::kEmpty);
}

// The fixture damaged one byte at a time: the import refuses it or brings
// in maps that are all complete, never one still waiting for its step.
TEST_F(ObjectImportMaps, ADamagedFixtureIsRefusedOrLeavesOnlyCompletedMaps) {
  const Bytes whole = Fixture();
  const fs::path file = folder_ / "damaged.fct";
  const Atlas::FS_Locator there(folder_.c_str());
  int imported = 0;
  for (std::size_t at = 0; at < whole.size(); at += 7) {
    Bytes damaged = whole;
    damaged[at] ^= 0xA5;
    WriteBytes(file, damaged);
    if (ImportObjectFile(kImportSilent, Atlas::FS_Locator(file.c_str()), there)) {
      ++imported;
      for (Element* g : OfKind(kKindGroup))
        for (Atlas::ObjectNode* n = Element_GetTextureMaps(g); n; n = n->next)
          EXPECT_EQ(static_cast<MapRecord*>(n)->importAdjust, nullptr) << "byte " << at;
    }
    Clear();
    for (const auto& entry : fs::directory_iterator(folder_))
      if (entry.path().extension() == ".twdi") fs::remove(entry.path());
  }
  EXPECT_GT(imported, 0) << "damage inside a map's values leaves the file readable";
}

}  // namespace
