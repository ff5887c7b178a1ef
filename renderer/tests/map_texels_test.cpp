// Texels of a map image in the buffer cache: rows counted upward from the
// map's bottom, the edge modes, and no texel where the map has none.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cache_fixture.h"
#include "map_reader_fixture.h"
#include "renderer/Source/HDRI/HDRMapValues.h"
#include "renderer/Source/MapSampling.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/TextureMap.h"

namespace {

class MapTexelsTest : public CacheTest {
 protected:
  void SetUp() override {
    CacheTest::SetUp();
    FillByteToUnitTable();
    StartJob();
    // 4 x 3: pixel (x, row) has red 10 x, green 10 x row (rows from the top).
    OwnFrame f;
    f.right = 4;
    f.bottom = 3;
    for (int row = 0; row < 3; ++row)
      for (int x = 0; x < 4; ++x) f.data.insert(f.data.end(), {std::uint8_t(10 * x), std::uint8_t(10 * row), 0});
    WriteBytes(Home() + "grid.img", OwnImageBytes({f}));
    map_ = NewMap(Home() + "grid.img", "", 1);
    ASSERT_TRUE(LoadMap(map_));
    ASSERT_FALSE(UEAborted()) << ErrorId();
  }
  // (red, green) x 255 of texel (x, y), or {-1, alpha} when there is none.
  std::vector<int> At(std::int64_t x, std::int64_t y) const {
    float out[4] = {5, 5, 5, 5};
    if (!GetMapAlphaColor(&map_->buffer, x, y, out)) return {-1, int(out[0])};
    return {int(out[1] * 255 + 0.5f), int(out[2] * 255 + 0.5f)};
  }

  TextureMapRec* map_ = nullptr;
};

TEST_F(MapTexelsTest, RowsCountUpwardFromTheBottom) {
  EXPECT_EQ(At(0, 0), (std::vector<int>{0, 20}));  // the bottom row
  EXPECT_EQ(At(3, 2), (std::vector<int>{30, 0}));  // the top row
  EXPECT_EQ(At(2, 1), (std::vector<int>{20, 10}));
}

TEST_F(MapTexelsTest, EdgeModesPlaceCoordinatesOutsideTheMap) {
  struct Case {
    std::int32_t mode;
    std::int64_t x;
    int red;  // -1: no texel
  } cases[] = {
      {0, -1, -1}, {0, 4, -1}, {0, 3, 30},  // none
      {1, -5, 0},  {1, 9, 30},              // clamp
      {2, -1, 30}, {2, -4, 0}, {2, 9, 10},  // repeat
      {3, -1, 0},  {3, 4, 30}, {3, 9, 10},  // mirror
  };
  for (const Case& c : cases) {
    map_->buffer.repeatU = c.mode;
    map_->buffer.repeatV = 0;
    EXPECT_EQ(At(c.x, 0)[0], c.red) << "mode " << c.mode << " x " << c.x;
  }
  // No texel gives alpha 0; a row beyond the map in mode 0 is none either.
  map_->buffer.repeatU = 0;
  EXPECT_EQ(At(5, 0), (std::vector<int>{-1, 0}));
  EXPECT_EQ(At(0, 3)[0], -1);
}

TEST_F(MapTexelsTest, AUsedRectangleBeyondTheImageReadsNothing) {
  // A damaged record: the used part reaches past the loaded image.
  map_->buffer.repeatU = map_->buffer.repeatV = 0;
  map_->buffer.useRect.right = 400;
  EXPECT_EQ(At(300, 0)[0], -1);
  EXPECT_EQ(At(1, 0)[0], 10);
}

// Texels of pictures several tiles across and down read what their tiles
// store: tiles of 128 x 128 four-byte pixels (shifted) and of 128 x 84 half
// floats (rows divided), at every texel, the tile seams included.
TEST_F(MapTexelsTest, EveryTexelOfAManyTiledPictureIsTheOneItsTileStores) {
  constexpr int kW = 300, kH = 200;
  WriteBytes(Home() + "wide.img", OwnImageBytes({RGBFrame(kW, kH, 9)}));
  TextureMapRec* bytes = NewMap(Home() + "wide.img");
  ASSERT_TRUE(LoadMap(bytes));
  ASSERT_EQ(bytes->buffer.depth, 32u);
  ASSERT_TRUE(WriteEXR(Home() + "wide.exr", kW, kH, 0, 0, false));
  TextureMapRec* halves = NewMap(Home() + "wide.exr");
  HDROptions open{2, 0, 1, 1e9f, 0, 0, 1, 1, 1};  // no floor, no ceiling in reach, no curve
  halves->buffer.hdri = &open;
  ASSERT_TRUE(LoadMap(halves));
  ASSERT_EQ(halves->buffer.depth, 49u);
  ASSERT_FALSE(UEAborted()) << ErrorId();
  int wrong[2] = {0, 0};
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const int row = kH - 1 - y;  // rows of the picture from its top
      float out[4] = {-1, -1, -1, -1};
      // RGBFrame: red the tag, green x and blue the row, as bytes.
      if (!GetMapColor(&bytes->buffer, x, y, out) || int(out[1] * 255 + 0.5f) != 9 ||
          int(out[2] * 255 + 0.5f) != (x & 255) || int(out[3] * 255 + 0.5f) != (row & 255))
        ++wrong[0];
      // EXRPattern: red x + 1, green the row + 1, blue 0.5.
      if (!GetMapColor(&halves->buffer, x, y, out) || out[1] != float(x + 1) || out[2] != float(row + 1) ||
          out[3] != 0.5f)
        ++wrong[1];
    }
  EXPECT_EQ(wrong[0], 0) << "four-byte tiles";
  EXPECT_EQ(wrong[1], 0) << "half-float tiles";
}

}  // namespace
