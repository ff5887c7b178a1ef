// Texture layers: which maps go out, each map's image read back from the
// file as the texture's pixels (stretched to the target, rows bottom-up,
// the border in the owner's colour), the layer's settings on every shader,
// and an unreadable image stopping the export with the file's name.
#include "animator/interchange/shockwave/shockwave_texture_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "animator/channels/channel.h"
#include "animator/channels/channel_values.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/feedback/user_feedback_services.h"
#include "animator/files/tests/recording_feedback.h"
#include "animator/interchange/shockwave/shockwave_element_conversion.h"
#include "animator/interchange/shockwave/shockwave_export.h"
#include "animator/interchange/shockwave/shockwave_group_mesh.h"
#include "animator/interchange/shockwave/tests/shockwave_test_support.h"
#include "animator/media/vid_engines.h"
#include "animator/media/vid_registry.h"
#include "animator/media/vid_write_png.h"
#include "animator/scene/map_record.h"
#include "base/files/fs_file_types.h"
#include "base/files/resource_file.h"
#include "base/fourcc.h"
#include "base/object_list.h"
#include "base/tests/resource_test_files.h"
#include "base/tests/scratch_folder.h"
#include "framework/draw/image_buffer.h"

namespace {

TEST(ShockWaveTextureFilter, OnlySwitchedOnImageColourSpecularAndReflectionMapsGoOut) {
  const struct {
    std::uint32_t options;
    std::int16_t role, type, projection;
    bool file, exported;
  } cases[] = {
      {0, 1, 5, 1, true, true},       // colour surface map
      {0, 1, 7, 2, true, true},       // specular
      {0, 2, 11, 3, true, true},      // reflection
      {1, 1, 5, 1, true, false},      // switched off
      {0, 1, 5, 1, false, false},     // no file
      {0, 1, 5, 1000, true, false},   // shader map
      {0, 1, 6, 1, true, false},      // another kind
      {0, 2, 11, 4, true, false},     // reflection sphere of the world
      {0, 2, 11, 5, true, false},     // reflection cube of the world
      {0, 2, 5, 3, true, false},      // reflection mode, colour kind
  };
  for (const auto& c : cases) {
    MapRecord map;
    map.options = c.options;
    map.role = c.role;
    map.mapType = c.type;
    map.projection = c.projection;
    if (c.file) map.imageFile = Atlas::FS_Locator("/nowhere/tex.png");
    EXPECT_EQ(ShockWaveTextureFilter(&map), c.exported) << c.role << "/" << c.type << "/" << c.projection;
  }
  EXPECT_FALSE(ShockWaveTextureFilter(nullptr));
}

class ShockWaveTextureLayerTest : public ShockWaveSceneTest {
 protected:
  void SetUp() override {
    ShockWaveSceneTest::SetUp();
    Atlas::FS_CreateFileTypeRegistry();
    VideoImage::Vid_RegisterEngines();
  }
  void TearDown() override {
    for (Element* g : mapped_) Element_SetTextureMaps(g, nullptr);
    for (Element* g : meshed_) Group_SetModel(g, nullptr);
    VideoImage::Vid_DisposeInventories();
    Atlas::FS_ClearFileTypes();
    ShockWaveSceneTest::TearDown();
  }
  // A PNG whose pixel (x, y) is the word of the function (0xAARRGGBB).
  template <class F>
  std::string Png(const std::string& leaf, int width, int height, F word) {
    ImageBuffer image(FWRect(0, 0, width, height));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) image.Row32(y)[x] = word(x, y);
    Atlas::FS_Locator file = folder_.Locator(leaf);
    EXPECT_TRUE(VideoImage::WritePNG(image, file, nullptr));
    return folder_.Path(leaf);
  }
  // A colour surface map of the file on the group, its crop the whole image.
  MapRecord* Map(Element* group, const std::string& path, int width, int height) {
    auto map = std::make_unique<MapRecord>();
    map->kind = kObjectTextureMap;
    map->owner = group;
    map->role = 1;
    map->mapType = 5;
    map->projection = 1;
    map->imageFile = Atlas::FS_Locator(path.c_str());
    map->cropRect = FWRect(0, 0, width, height);
    map->repeatH = map->repeatV = 2;
    map->opacity = 0.75;
    Atlas::ObjectNode* head = Element_GetTextureMaps(group);
    Atlas::ObjectNodeInsertAfter(head ? Atlas::ObjectNodeLast(head) : nullptr, map.get());
    if (!head) Element_SetTextureMaps(group, map.get());
    if (std::find(mapped_.begin(), mapped_.end(), group) == mapped_.end()) mapped_.push_back(group);
    maps_.push_back(std::move(map));
    return maps_.back().get();
  }
  // A group showing the unit quad.
  Element* Quad(const char* name) {
    Element* g = Group(name);
    owned_.push_back(UnitQuad());
    Group_SetModel(g, owned_.back().get());
    meshed_.push_back(g);
    return g;
  }

  ScratchFolder folder_;
  std::vector<std::unique_ptr<MapRecord>> maps_;
  std::vector<std::unique_ptr<GroupDisplayMesh>> owned_;
  std::vector<Element*> mapped_, meshed_;
};

// Pixel (x, y) of a 4 x 2 image: distinct bytes, alpha kept by mode 3.
std::uint32_t Distinct(int x, int y) {
  return std::uint32_t(0x80 + 16 * y + x) << 24 | std::uint32_t(10 * x + 1) << 16 | std::uint32_t(20 * y + 2) << 8 | 7u;
}

TEST_F(ShockWaveTextureLayerTest, AMappedGroupsLayerCarriesItsImageOnEveryShader) {
  const std::string tex = Png("tex.png", 4, 2, Distinct);
  const std::string wide = Png("wide.png", 1024, 512, [](int x, int) { return x < 512 ? 0xFFFF0000u : 0xFF0000FFu; });
  Element* quad = Quad("Quad");
  MapRecord* first = Map(quad, tex, 4, 2);
  first->mapFlags |= 1u << 5;  // keep alpha (alpha mode 3 is the record's default)
  MapRecord* bordered = Map(quad, wide, 1024, 512);
  bordered->repeatV = 0;      // one edge mode other than repeat: a border
  bordered->mapType = 7;      // specular: blend function 1
  Colour(quad, 2010, 9, 8, 7);
  Map(quad, folder_.Path("missing.png"), 4, 4);  // no file: no layer, nothing said
  MapRecord* off = Map(quad, tex, 4, 2);
  off->options |= kMapOptionOff;
  Element* second = Quad("Other");
  Map(second, tex, 4, 2);

  ShockWaveSettings settings;  // size choice 1: 256
  ShockWaveSceneBuilder b(settings);
  ShockWaveSceneRoot(b);
  ShockWaveGroupMesh(b, quad, true);
  ShockWaveGroupMesh(b, second, true);
  const u3d_reference::File f = Written(b);

  ASSERT_EQ(f.textures.count("tex.png"), 1u);
  const u3d_reference::TextureRecord& t = f.textures.at("tex.png");
  ASSERT_EQ(t.width, 4u);
  ASSERT_EQ(t.height, 2u);
  ASSERT_EQ(t.rgba.size(), 32u);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      const std::uint32_t w = Distinct(x, y);
      // Texture rows run from the image's bottom up.
      const std::uint8_t* p = &t.rgba[std::size_t(((1 - y) * 4 + x) * 4)];
      EXPECT_EQ(p[0], std::uint8_t(w >> 16)) << x << "," << y;
      EXPECT_EQ(p[1], std::uint8_t(w >> 8));
      EXPECT_EQ(p[2], std::uint8_t(w));
      EXPECT_EQ(p[3], std::uint8_t(w >> 24));
    }

  // The 1024 x 512 image stretched to the 256 square, its border painted.
  const u3d_reference::TextureRecord& w = f.textures.at("wide.png");
  EXPECT_EQ(w.width, 256u);
  EXPECT_EQ(w.height, 256u);
  ASSERT_EQ(w.rgba.size(), 256u * 256u * 4u);
  const auto at = [&](int x, int y) { return &w.rgba[std::size_t((y * 256 + x) * 4)]; };
  EXPECT_EQ((std::vector<std::uint8_t>(at(0, 100), at(0, 100) + 4)), (std::vector<std::uint8_t>{9, 8, 7, 255}));
  EXPECT_EQ((std::vector<std::uint8_t>(at(100, 255), at(100, 255) + 4)), (std::vector<std::uint8_t>{9, 8, 7, 255}));
  EXPECT_EQ((std::vector<std::uint8_t>(at(10, 128), at(10, 128) + 4)), (std::vector<std::uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ((std::vector<std::uint8_t>(at(245, 128), at(245, 128) + 4)), (std::vector<std::uint8_t>{0, 0, 255, 255}));

  // The second group's texture of the same image gets a name of its own.
  EXPECT_EQ(f.textures.count("tex.png_1"), 1u);
  EXPECT_EQ(f.textures.size(), 3u) << "no texture for the missing or switched-off maps";

  const u3d_reference::ShaderRecord& s = f.shaders.at("Quad_shader");
  ASSERT_EQ(s.layers.size(), 2u);
  EXPECT_EQ(s.layers[0].texture, "tex.png");
  EXPECT_EQ(s.layers[0].blendFunction, 2) << "a colour map";
  EXPECT_EQ(s.layers[0].repeat, 1);
  EXPECT_FLOAT_EQ(s.layers[0].intensity, 0.75f);
  EXPECT_FLOAT_EQ(s.layers[0].blendConstant, 0.75f);
  EXPECT_EQ(s.layers[1].texture, "wide.png");
  EXPECT_EQ(s.layers[1].blendFunction, 1);
  EXPECT_EQ(s.layers[1].repeat, 1) << "one edge mode repeats";
  EXPECT_EQ(s.channels, 3u);
  EXPECT_EQ(f.shaders.at("Other_shader").layers.at(0).texture, "tex.png_1");
  const u3d_reference::MeshRecord& mesh = f.meshes.at("Quad");
  EXPECT_EQ(mesh.coordinates.size(), 2u * 4u * 4u) << "four coordinates on each of two layers";
}

// A mesh has coordinates for 16 layers: the maps after the sixteenth
// exported one add neither a layer nor a texture.
TEST_F(ShockWaveTextureLayerTest, AtMostSixteenMapsBecomeLayers) {
  const std::string tex = Png("tex.png", 4, 2, Distinct);
  Element* quad = Quad("Quad");
  for (int i = 0; i < 18; ++i) Map(quad, tex, 4, 2);
  ShockWaveSettings settings;
  ShockWaveSceneBuilder b(settings);
  ShockWaveSceneRoot(b);
  ShockWaveGroupMesh(b, quad, true);
  const u3d_reference::File f = Written(b);
  EXPECT_EQ(f.shaders.at("Quad_shader").layers.size(), 16u);
  EXPECT_EQ(f.textures.size(), 16u);
  EXPECT_EQ(f.meshes.at("Quad").coordinates.size(), 16u * 4u * 4u);
}

// An image that is there but cannot be read stops the export with the
// file's name, and no file is written.
TEST_F(ShockWaveTextureLayerTest, AnUnreadableImageStopsTheExportWithItsName) {
  const std::string tex = Png("cut.png", 64, 64, [](int x, int y) { return 0xFF000000u | std::uint32_t(x * y); });
  std::filesystem::resize_file(tex, 60);
  Element* quad = Quad("Quad");
  Map(quad, tex, 64, 64);
  RecordingFeedback feedback;
  UserFeedback::Install(&feedback);
  Atlas::FS_RegisterFileType(Atlas::MakeFourCC("TEXT"), "txt", 0);
  const int resources = OpenResourceFileByName(resource_test::OwnResourceFilePath());
  ASSERT_NE(resources, 0);
  ShockWaveSettings settings;
  const Atlas::FS_Locator output = folder_.Locator("scene.w3d");
  ShockWaveExport(nullptr, settings, output);
  CloseResourceFile(resources);
  UserFeedback::Install(nullptr);
  ASSERT_EQ(feedback.alerts.size(), 1u);
  EXPECT_EQ(feedback.alerts[0], "The Shockwave 3D export stopped: File read failed: cut.png");
  EXPECT_FALSE(std::filesystem::exists(folder_.Path("scene.w3d")));
  EXPECT_FALSE(std::filesystem::exists(folder_.Path("scene.txt")));
}

// The name list gives a mesh's textures after its node line: a tab, the
// image's leaf name, dots to column 31 and the texture's name in the file
// (a second group's texture of the same image has a name of its own).
TEST_F(ShockWaveTextureLayerTest, TheNameListGivesEachMeshsTexturesBelowItsNode) {
  const std::string tex = Png("tex.png", 4, 2, Distinct);
  const std::string wide = Png("wide.png", 8, 8, Distinct);
  Element* quad = Quad("Quad");
  Map(quad, tex, 4, 2);
  Map(quad, folder_.Path("missing.png"), 4, 4);  // no texture, no line
  Map(quad, wide, 8, 8);
  Map(Quad("Other"), tex, 4, 2);
  Atlas::FS_RegisterFileType(Atlas::MakeFourCC("TEXT"), "txt", 0);
  ShockWaveSettings settings;
  settings.exportAnimation = false;
  ShockWaveExport(nullptr, settings, folder_.Locator("scene.w3d"));
  std::ifstream in(folder_.Path("scene.txt"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            "Quad...........................Quad_node\n"
            "\ttex.png........................tex.png\n"
            "\twide.png.......................wide.png\n"
            "Other..........................Other_node\n"
            "\ttex.png........................tex.png_1\n");
  settings.exportTextures = false;
  ShockWaveExport(nullptr, settings, folder_.Locator("scene.w3d"));
  std::ifstream again(folder_.Path("scene.txt"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}),
            "Quad...........................Quad_node\n"
            "Other..........................Other_node\n");
}

}  // namespace
