// The images a scene names and the texture maps of its loaded objects:
// files found beside the scene or among the copied images are kept, the
// rest listed (and their maps dropped).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "animator/channels/channel.h"
#include "animator/interchange/lightwave/lightwave_image_steps.h"
#include "animator/materials/maps/map_record_channels.h"
#include "animator/media/vid_engines.h"
#include "animator/media/vid_registry.h"
#include "base/files/fs_file_types.h"
#include "base/fourcc.h"
#include "framework/image_codec/png_file.h"
#include "animator/materials/maps/map_record_life.h"
#include "animator/materials/maps/map_record_resolve.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/hierarchy.h"
#include "lightwave_test_scene.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a scene folder and a folder of copied images. The process id in the root's name
// keeps runs at the same time apart, and a leftover folder of that name is removed first.
class LightWaveTextureMaps : public LightWaveSceneTest {
 protected:
  void SetUp() override {
    LightWaveSceneTest::SetUp();
    root_ = fs::temp_directory_path() / ("lw-maps-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "scene");
    fs::create_directories(root_ / "Images");
  }
  void TearDown() override {
    // No materials service frees them with their elements here.
    for (Element* e = Element_ListHead(); e; e = Element_Next(e)) {
      MapRecordListFree(Element_GetTextureMaps(e));
      Element_SetTextureMaps(e, nullptr);
    }
    LightWaveSceneTest::TearDown();
    fs::remove_all(root_);
  }
  // The content is no image, so tests using this depend on a file being there and not on its
  // pixels.
  void Touch(const fs::path& p) { std::ofstream(p) << "x"; }
  Atlas::FS_Locator Folder(const char* name) const { return Atlas::FS_Locator((root_ / name).c_str()); }

  // An image map naming `file` (and `alpha`) at the owner's list's end.
  static MapRecord* AddImageMap(Element* owner, const std::string& file, const std::string& alpha = {}) {
    MapRecord* map = MapRecordCreate(owner, 1, 1, 5, 3, nullptr);
    map->imageFile.SetSource(Atlas::FS_Locator(file.c_str()), false);
    if (!alpha.empty()) map->alphaFile.SetSource(Atlas::FS_Locator(alpha.c_str()), false);
    // Appending keeps the maps in the order they were added, which the tests rely on when they
    // index the list.
    Atlas::ObjectNode* head = Element_GetTextureMaps(owner);
    if (head)
      Atlas::ObjectNodeInsertAfter(Atlas::ObjectNodeLast(head), map);
    else
      Element_SetTextureMaps(owner, map);
    return map;
  }
  static std::vector<MapRecord*> Maps(Element* e) {
    std::vector<MapRecord*> maps;
    for (Atlas::ObjectNode* n = Element_GetTextureMaps(e); n; n = Atlas::ObjectNodeNext(n))
      maps.push_back(static_cast<MapRecord*>(n));
    return maps;
  }
  std::vector<std::string> Missing() const {
    // State() cannot be called on a const object, hence the cast; the entries are only read.
    std::vector<std::string> names;
    for (const SceneFileEntry& e : const_cast<LightWaveTextureMaps*>(this)->State().missingImages.Entries())
      names.push_back(e.name);
    return names;
  }

  fs::path root_;
};

TEST_F(LightWaveTextureMaps, FoundMapsTakeTheFilesWhereTheyAreAndMissingOnesAreListedAndDropped) {
  Touch(root_ / "scene" / "wood.tga");
  Touch(root_ / "Images" / "Brick.iff");
  Element* object = Add(kKindEffector);
  Element* group = Add(kKindGroup);
  Atlas::ObjectNodeSetParent(group, object);
  // The stored folders do not exist here, so the map can be found only by its last name, in the
  // scene folder.
  MapRecord* wood = AddImageMap(group, "C:\\Textures\\wood.tga");
  AddImageMap(group, "/nowhere/rust.tga", "/nowhere/rust_alpha.tga");
  MapRecord* brick = AddImageMap(group, "brick.iff");  // the copied image, its case differing
  AddImageMap(object, "gone.tga");

  LightWaveResolveTextureMaps(State(), Folder("scene"), Atlas::FS_Locator(), Folder("Images"));

  // A map with both files missing lists the image and then its alpha. The group's names come
  // before those of the object above it.
  EXPECT_EQ(Missing(), (std::vector<std::string>{"/nowhere/rust.tga", "/nowhere/rust_alpha.tga", "gone.tga"}));
  EXPECT_TRUE(Maps(object).empty());
  const std::vector<MapRecord*> maps = Maps(group);
  // Two image maps survive, wood and brick, and the resolve adds one without an image, which makes
  // three.
  ASSERT_EQ(maps.size(), 3u);
  // The map without image that places the object's maps goes by its kind's
  // place in the list: before the image maps.
  EXPECT_EQ(maps[0]->role, 3);
  EXPECT_EQ(maps[0]->projection, 5);
  EXPECT_EQ(maps[0]->origin[0], 0);
  EXPECT_EQ(maps[0]->owner, group);
  EXPECT_EQ(maps[1], wood);
  EXPECT_EQ(maps[2], brick);
  EXPECT_EQ(fs::path(wood->imageFile.Locator().PathString()), root_ / "scene" / "wood.tga");
  // The map takes the name as the disk spells it, Brick.iff, and not the brick.iff it asked for.
  EXPECT_EQ(fs::path(brick->imageFile.Locator().PathString()), root_ / "Images" / "Brick.iff");
}

TEST_F(LightWaveTextureMaps, TheScenesImagesFoundNowhereAreListedAsMissing) {
  Touch(root_ / "scene" / "Spot.tga");
  State().images.FindOrAdd("D:\\Maps\\spot.tga");  // by its leaf, its case differing
  State().images.FindOrAdd("gobo.tga");
  LightWaveCheckImages(State(), Folder("scene"), Atlas::FS_Locator());
  EXPECT_EQ(Missing(), (std::vector<std::string>{"gobo.tga"}));
}

// Three groups separate the conditions: one below the effector keeps its map and gains a second,
// one there loses its only map and gains none, and one outside keeps just its own.
TEST_F(LightWaveTextureMaps, OnlyGroupsBelowAnEffectorThatKeepAMapGetThePlacementMap) {
  Touch(root_ / "scene" / "wood.tga");
  Element* object = Add(kKindEffector);
  Element* placed = Add(kKindGroup);
  Element* emptied = Add(kKindGroup);
  Element* alone = Add(kKindGroup);
  Atlas::ObjectNodeSetParent(placed, object);
  Atlas::ObjectNodeSetParent(emptied, object);
  AddImageMap(placed, "wood.tga");
  AddImageMap(emptied, "gone.tga");
  AddImageMap(alone, "wood.tga");

  LightWaveResolveTextureMaps(State(), Folder("scene"), Atlas::FS_Locator(), Folder("Images"));

  EXPECT_EQ(Maps(placed).size(), 2u);
  EXPECT_TRUE(Maps(emptied).empty());
  ASSERT_EQ(Maps(alone).size(), 1u);
  EXPECT_EQ(Maps(alone)[0]->role, 1);
  EXPECT_EQ(Maps(placed)[0]->role, 3);
}

TEST_F(LightWaveTextureMaps, ALightWaveStyleMapGoesByItsStepsNamesAndIsKeptWholeOrNotAtAll) {
  Touch(root_ / "scene" / "skin.iff");
  MapRecord map;
  auto pending = std::make_unique<MapImportLightWave>(Atlas::MakeFourCC("LWMT"));
  // The reference stays good after the move below, because moving the pointer hands over the step
  // without relocating it.
  MapImportLightWave& step = *pending;
  step.imageName = Atlas::ByteBlock("skin.iff", 8);
  step.alphaName = Atlas::ByteBlock("skin_a.iff", 10);
  map.importAdjust = std::move(pending);
  EXPECT_EQ(MapRecordImportFileNames(map), (std::vector<std::string>{"skin.iff", "skin_a.iff"}));
  const std::string scene = (root_ / "scene").string();
  const MapFileFinder find = [&](const std::string& name, Atlas::FS_Locator& found) {
    const fs::path p = fs::path(scene) / name;
    if (!fs::exists(p)) return false;
    found = Atlas::FS_Locator(p.c_str());
    return true;
  };
  // The alpha image is missing: the image's name stays as it was.
  EXPECT_FALSE(TextureMapResolve(map, find));
  // The image was found but its alpha was not, so a name may be replaced only once both files are
  // known.
  EXPECT_TRUE(step.imageName.Matches("skin.iff", 8));
  Touch(root_ / "scene" / "skin_a.iff");
  EXPECT_TRUE(TextureMapResolve(map, find));
  const std::string image = (root_ / "scene" / "skin.iff").string();
  // On success the step holds the full path the finder gave and no longer the bare name.
  EXPECT_TRUE(step.imageName.Matches(image.data(), std::int32_t(image.size())));
}

// LightWave-style maps of the loaded models: their settings converted once
// their images are found as a cleaned name gives them (here among the
// images the import copied, in another case and without the stored
// folders), an image and alpha pair merged once for the whole import, and
// a map whose image is nowhere reported and removed with its channels.
TEST_F(LightWaveTextureMaps, PendingLightWaveMapsAreCompletedWithOneMergeForTheWholeImport) {
  VideoImage::Vid_RegisterEngines();
  Atlas::FS_RegisterFileType(Atlas::MakeFourCC("PNGf"), "png", Atlas::MakeFourCC("????"));
  // An image of 16 by 8 pixels with 4 bytes each takes 512 bytes, in rows of 64.
  const std::vector<std::uint8_t> pixels(16 * 8 * 4, 0x80);
  std::string message;
  ASSERT_TRUE(FWWritePngBGRA(root_ / "Images" / "Skin.png", pixels.data(), 16, 8, 16 * 4, message)) << message;
  ASSERT_TRUE(FWWritePngBGRA(root_ / "Images" / "skin_a.png", pixels.data(), 16, 8, 16 * 4, message)) << message;
  Element* object = Add(kKindEffector);
  std::vector<Element*> groups = {Add(kKindGroup), Add(kKindGroup)};
  const auto add = [](Element* group, const std::string& image, const std::string& alpha) {
    MapRecord* map = AddImageMap(group, "");
    // The helper sets a source even for an empty name, so it is cleared here and the pending step
    // alone names the image.
    map->imageFile.Clear();
    // The map needs channels of its own, so that the test can see them go when the map is dropped.
    MapRecordCreateChannels(*map, false);
    auto step = std::make_unique<MapImportLightWave>(Atlas::MakeFourCC("LWMC"));
    step->surface = std::vector<std::uint8_t>(100, 0);  // a texture type of 0
    step->imageName = Atlas::ByteBlock(image.data(), std::int32_t(image.size()));
    if (!alpha.empty())
      step->alphaName = Atlas::ByteBlock(alpha.data(), std::int32_t(alpha.size()));
    map->importAdjust = std::move(step);
    return map;
  };
  std::vector<MapRecord*> converted;
  for (Element* g : groups) {
    Atlas::ObjectNodeSetParent(g, object);
    converted.push_back(add(g, "C:\\Textures\\skin.png", "C:\\Textures\\skin_a.png"));
  }
  MapRecord* gone = add(groups[0], "C:\\Textures\\gone.png", "");
  // The folder's id is taken now because the resolve removes this map, after which it must not be
  // read.
  const std::int32_t goneFolder = gone->channelFolder;
  // The folder has to exist beforehand, or its absence later would prove nothing.
  ASSERT_NE(Channel_FindById(Element_GetChannels(groups[0]), goneFolder), nullptr);

  LightWaveResolveTextureMaps(State(), Folder("scene"), Atlas::FS_Locator(), Folder("Images"));

  EXPECT_EQ(Missing(), (std::vector<std::string>{"C:\\Textures\\gone.png"}));
  EXPECT_EQ(Channel_FindById(Element_GetChannels(groups[0]), goneFolder), nullptr) << "no orphan channel folder";
  for (MapRecord* map : converted) {
    EXPECT_EQ(map->importAdjust, nullptr);
    EXPECT_EQ(map->role, 1);
    EXPECT_EQ(map->mapType, 5) << "a colour texture";
    EXPECT_EQ(map->imageFile.Kind(), Atlas::MakeFourCC("TWDI")) << "merged with its alpha image";
    EXPECT_EQ(fs::path(map->imageFile.Locator().PathString()).parent_path(), root_ / "Images");
  }
  // Both groups named the same pair, so they must share one merged file.
  EXPECT_EQ(converted[0]->imageFile.Locator().PathString(), converted[1]->imageFile.Locator().PathString());
  std::size_t files = 0;
  // The bool adds 0 or 1, so only regular files count. A second merge into a file of its own would
  // raise the total from 3 to 4.
  for (const auto& entry : fs::directory_iterator(root_ / "Images")) files += entry.is_regular_file();
  EXPECT_EQ(files, 3u) << "the two images and one merged file";
  // Pairs with the registration at the start of this test, so the engines do not carry over into
  // the next one.
  VideoImage::Vid_DisposeInventories();
}

}  // namespace
