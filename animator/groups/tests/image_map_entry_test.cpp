// An image map's bytes from its image: the grey under each vertex through
// the map's projection, its wrap modes and its inversion.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "animator/groups/group_map_entries.h"
#include "animator/groups/tests/texture_scene.h"
#include "animator/scene/tests/scene_test_support.h"

namespace {

using texture_test::TextureScene;

// The greys of the band image's red, green, blue and white.
constexpr std::uint8_t kRed = 76, kGreen = 149, kBlue = 28, kWhite = 255;

class ImageMapEntry : public ::testing::Test {
 protected:
  // Points along x at y = 0 under a flat map 2 wide about the origin: u =
  // x / 2 + 0.5, one in each band, and one at u = 1.25 past the image.
  void SetUp() override {
    group = scene.Quad();
    GroupDisplayMesh* mesh = Group_GetModel(group);
    mesh->vertices = std::make_unique<CVertexListVec<Fxyz>>();
    for (double x : {-0.75, -0.25, 0.25, 0.75, 1.5}) {
      const double p[3] = {x, 0, 0};
      mesh->vertices->PushBack(p);
    }
    map = scene.Map(group, 1);
    map->repeatH = map->repeatV = 0;  // nothing past the image
    entry = NewGroupMapEntryWithBytes(group, 0, 1, 5);
    entry->entryKind = 2;
    entry->data.assign(5, 7);
  }
  void TearDown() override { delete entry; }

  TextureScene scene;
  GroupElement* group = nullptr;
  MapRecord* map = nullptr;
  GroupMapEntry* entry = nullptr;
};

TEST_F(ImageMapEntry, EachVertexTakesTheGreyUnderItAndTheWrapModeDecidesPastTheImage) {
  struct Case {
    std::int16_t repeat;
    std::uint8_t past;
    const char* what;
  };
  for (const Case& c : {Case{0, kWhite, "no wrap: white"}, Case{2, kRed, "repeat: 0.25, the red band"},
                        Case{3, kBlue, "mirror: 0.75, the blue band"}}) {
    map->repeatH = c.repeat;
    GroupMapEntryFromImage(entry, map);
    EXPECT_EQ(entry->data, (std::vector<std::uint8_t>{kRed, kGreen, kBlue, kWhite, c.past})) << c.what;
  }
  map->repeatH = 0;
  map->options |= 1u << 7;
  GroupMapEntryFromImage(entry, map);
  EXPECT_EQ(entry->data, (std::vector<std::uint8_t>{255 - kRed, 255 - kGreen, 255 - kBlue, 0, 0})) << "inverted";
}

TEST_F(ImageMapEntry, TheCropIsTheImageTheVerticesSpan) {
  // Only the two middle bands: the four points see green, green, blue, blue.
  map->cropRect = FWRect(16, 0, 48, 8);
  GroupMapEntryFromImage(entry, map);
  EXPECT_EQ(entry->data, (std::vector<std::uint8_t>{kGreen, kGreen, kBlue, kBlue, kWhite}));
}

TEST_F(ImageMapEntry, AnUnreadableImageLeavesTheBytes) {
  Atlas::FS_Locator missing(scene.folder.Path("missing.png").c_str());
  missing.SetKind(Atlas::MakeFourCC("PNGf"));
  map->imageFile.SetSource(missing, false);
  GroupMapEntryFromImage(entry, map);
  EXPECT_EQ(entry->data, std::vector<std::uint8_t>(5, 7));
}

TEST_F(ImageMapEntry, UpdatingADirtyImageMapComputesItOnceAndUpdatesTheDeformation) {
  ::testing::NiceMock<scene_test::MockDeformers> deformers;
  Deformers::Install(&deformers);
  entry->map = map;
  entry->changed = true;
  EXPECT_CALL(deformers, UpdateDeformedElement(group)).Times(1);
  GroupMapEntryUpdate(entry);
  EXPECT_FALSE(entry->changed);
  EXPECT_EQ(entry->data[0], kRed);
  entry->data[0] = 7;
  GroupMapEntryUpdate(entry);
  EXPECT_EQ(entry->data[0], 7) << "a clean map is not read again";
  entry->map = nullptr;  // the scene's
  Deformers::Install(nullptr);
}

TEST_F(ImageMapEntry, ACubicMapTakesEachVertexsFaceFromItsNormal) {
  // Two vertices at (0, 0, -0.5): facing +x (the face of -x, u = z / 2 +
  // 0.5) and -x (u = 0.5 - z / 2); without normals both take face 0 (u =
  // x / 2 + 0.5).
  GroupDisplayMesh* mesh = Group_GetModel(group);
  mesh->vertices = std::make_unique<CVertexListVec<Fxyz>>();
  auto normals = std::make_unique<CVertexListVec<Fxyz>>();
  for (double nx : {1.0, -1.0}) {
    const double p[3] = {0, 0, -0.5}, n[3] = {nx, 0, 0};
    mesh->vertices->PushBack(p);
    normals->PushBack(n);
  }
  entry->data.assign(2, 7);
  map->projection = 4;
  GroupMapEntryFromImage(entry, map);
  EXPECT_EQ(entry->data, (std::vector<std::uint8_t>{kGreen, kGreen})) << "no normals";
  mesh->vertexNormals = std::move(normals);
  GroupMapEntryFromImage(entry, map);
  EXPECT_EQ(entry->data, (std::vector<std::uint8_t>{kRed, kBlue}));
}

}  // namespace
