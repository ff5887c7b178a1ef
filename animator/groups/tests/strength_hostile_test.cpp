// The strength tools and the unfold on models and sizes no user means but a
// damaged file or a slip of the hand gives: no vertices, polygons whose
// corners are past the vertices, an image too big for the image files.
#include <gtest/gtest.h>

#include <climits>

#include "animator/groups/strength_tools.h"
#include "animator/groups/strength_unfold.h"
#include "animator/groups/tests/strength_fixture.h"
#include "animator/media/vid_image_limits.h"

namespace {

// Refusing a model and processing it both pass. What is required is that the calls return and that
// the map keeps its length.
TEST(StrengthToolsOnDamagedModels, EmptyAndBrokenMeshesAreRefusedOrLeftAsTheyAre) {
  struct Model {
    std::vector<std::array<float, 3>> vertices;
    std::vector<std::vector<std::int32_t>> polygons;
    const char* what;
  };
  const std::vector<Model> models = {
      {{}, {}, "nothing"},
      {{{0, 0, 0}}, {}, "one vertex"},
      {{{0, 0, 0}, {1, 0, 0}}, {{0, 1, 1 << 30, -5}}, "corners past the vertices"},
      {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, {{0, 1, 2}}, "all corners at one point"},
      {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 0, 0}}, "one corner three times"},
  };
  for (const Model& m : models) {
    StrengthGroup group;
    for (const auto& v : m.vertices) group.AddVertex(v[0], v[1], v[2]);
    for (const auto& p : m.polygons) group.AddPolygon(p);
    GroupMapEntry* map = group.Map(std::uint8_t(100));
    const std::vector<std::uint8_t> before = map->data;

    CBlurData blur(map, false);
    // Zero means ready; Apply is skipped after any other answer.
    if (blur.Prepare() == 0) {
      blur.SetParameters(1, 10, 0.5f, false);
      blur.Apply();
    }
    EXPECT_EQ(map->data.size(), before.size()) << m.what;
    CContrastData contrast(map);
    if (contrast.Prepare() == 0) {
      contrast.SetParameters(1, 0.5f);
      contrast.Apply();
    }
    // Five axis numbers for three coordinates, so some are out of range on purpose.
    for (int axis = -1; axis <= 3; ++axis) StrengthMapMirror(map, axis, 1);
    EXPECT_EQ(map->data.size(), before.size()) << m.what;

    UnfoldImage image;
    // One coordinate per vertex, all in the middle of the image, so every polygon has no area
    // there; the empty model gets an empty list. Allocate runs only once FromMap has accepted the
    // map.
    group.SetUVs(std::vector<Fxyz>(m.vertices.size(), Fxyz{0.5f, 0.5f, 0}));
    if (image.FromMap(map) && image.Allocate(4, 4)) {
      StrengthMesh mesh;
      mesh.BuildFromGroup(map);
      image.Unfold(mesh);
    }
  }
}

TEST(StrengthUnfold, ASizeTheImageFilesCannotHoldIsRefused) {
  UnfoldImage image;
  struct Size {
    std::int32_t w, h;
  };
  // Zero and negative sides, a product far beyond 32 bits, one more than the largest side, and 400
  // million pixels, a count that still fits 32 bits. The same image is reused, so the final
  // success also shows that refusals leave it usable.
  for (const Size s : {Size{0, 4}, Size{4, 0}, Size{-4, 4}, Size{INT_MAX, INT_MAX},
                       Size{std::int32_t(VideoImage::kVid_MaxImageSide) + 1, 4}, Size{20000, 20000}}) {
    EXPECT_FALSE(image.Allocate(s.w, s.h)) << s.w << " x " << s.h;
    EXPECT_TRUE(image.pixels.empty()) << s.w << " x " << s.h;
  }
  EXPECT_TRUE(image.Allocate(std::int32_t(VideoImage::kVid_MaxImageSide), 4)) << "the largest side";
}

}  // namespace
