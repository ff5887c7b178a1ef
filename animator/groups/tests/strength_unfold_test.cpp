// Unfolding a strength map into an image by its texture coordinates.
#include "animator/groups/strength_unfold.h"

#include <gtest/gtest.h>

#include <string>

#include "animator/display/vertex/vertex_list.h"
#include "animator/groups/strength_mesh.h"
#include "animator/groups/tests/strength_fixture.h"
#include "animator/media/vid_engines.h"
#include "animator/media/vid_input.h"
#include "base/files/fs_locator.h"

namespace {

// The unit square in texture space with weights 0, 1, 1, 0 at its corners
// (0, 0), (1, 0), (1, 1), (0, 1): the strength grows with u.
struct Square {
  Square() {
    for (const Fxyz& p : std::vector<Fxyz>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}) group.AddVertex(p.x, p.y, p.z);
    // Texture coordinates equal the positions, so a corner's place in the image can be read from
    // its vertex.
    group.SetUVs({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    map = group.Map({0, 255, 255, 0});
  }
  // Order matters: FromMap takes the extents, Allocate derives the scales from them, and only then
  // can Unfold place pixels. The mesh is built here, so polygons must be added before the call.
  // Checks are EXPECT because the fatal ASSERT forms need a function that returns void.
  std::vector<std::uint8_t> Unfold(std::int32_t w = 4, std::int32_t h = 4) {
    StrengthMesh mesh;
    mesh.BuildFromGroup(map);
    EXPECT_TRUE(image.FromMap(map));
    EXPECT_TRUE(image.Allocate(w, h));
    EXPECT_TRUE(image.Unfold(mesh));
    return image.pixels;
  }
  StrengthGroup group;
  GroupMapEntry* map;
  UnfoldImage image;
};

TEST(StrengthUnfold, AQuadInterpolatesItsCornersAcrossTheImage) {
  Square square;
  square.group.AddPolygon({0, 1, 2, 3});
  const std::vector<std::uint8_t> pixels = square.Unfold();
  for (int r = 0; r < 4; ++r) {
    // Pixels are sampled at their centres: u = 0.125 gives 31.875, stored as 32, and u = 0.875
    // gives 223.125, stored as 223.
    EXPECT_EQ(pixels[std::size_t(r * 4)], 32) << "row " << r;
    EXPECT_EQ(pixels[std::size_t(r * 4 + 3)], 223) << "row " << r;
    for (int k = 0; k < 4; ++k) EXPECT_EQ(pixels[std::size_t(r * 4 + k)], pixels[std::size_t(k)]) << "rows are equal";
  }
  // Four pixels over a u extent of 1.
  EXPECT_EQ(square.image.scaleU, 4.0f);
}

TEST(StrengthUnfold, ATriangulatedSquareUnfoldsLikeTheQuad) {
  Square quad;
  quad.group.AddPolygon({0, 1, 2, 3});
  Square triangles;
  triangles.group.AddPolygon({0, 1, 2});
  triangles.group.AddPolygon({0, 2, 3});
  // Equality pixel by pixel means that the shared diagonal 0-2 leaves no gap and does not change
  // how weights are interpolated.
  EXPECT_EQ(triangles.Unfold(8, 8), quad.Unfold(8, 8));
}

TEST(StrengthUnfold, UncoveredSkippedAndShortCoordinateListsLeavePixelsAtZero) {
  Square half;
  half.group.AddPolygon({0, 1, 2});  // the lower right half only
  const std::vector<std::uint8_t> pixels = half.Unfold();
  // Row 0 is the top, where v is largest: the centre of pixel 0 is (0.125, 0.875), above the
  // diagonal. Pixel 15 has its centre at (0.875, 0.125), inside.
  EXPECT_EQ(pixels[0], 0) << "top left lies outside the triangle";
  EXPECT_GT(pixels[12 + 3], 0) << "bottom right lies inside";

  // Corners within 0.00001 of each other give fewer than three outline edges.
  Square tiny;
  tiny.group.AddVertex(0.5f, 0.5f, 0);
  tiny.group.AddVertex(0.500001f, 0.5f, 0);
  tiny.group.AddVertex(0.500001f, 0.500001f, 0);
  // Vertices 4 to 6 get texture coordinates of a large triangle and full weights, so only their
  // nearly equal positions can keep the image empty.
  tiny.group.SetUVs({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  tiny.map = tiny.group.Map({0, 255, 255, 0, 255, 255, 255});
  tiny.group.AddPolygon({4, 5, 6});
  EXPECT_EQ(tiny.Unfold(), std::vector<std::uint8_t>(16, 0));

  // A polygon naming a vertex past the texture coordinates is not drawn.
  Square shortList;
  shortList.group.AddVertex(1, 1, 0);
  // The map is made anew because the group has grown. Vertex 4 has a byte but no texture
  // coordinate, as the list still holds four.
  shortList.map = shortList.group.Map({0, 255, 255, 0, 255});
  shortList.group.AddPolygon({0, 1, 4, 3});
  // The whole polygon is left out, not just the corner without a coordinate.
  EXPECT_EQ(shortList.Unfold(), std::vector<std::uint8_t>(16, 0));
}

TEST(StrengthUnfold, ExtentsAspectAndRefusedSizes) {
  UnfoldImage image;
  EXPECT_FALSE(image.FromUVList(nullptr));
  EXPECT_FALSE(image.FromMap(nullptr));
  StrengthGroup bare;
  bare.AddGrid(2, 2);
  EXPECT_FALSE(image.FromMap(bare.Map(0))) << "no texture coordinates";
  CVertexListVec<Fxyz> flat;
  flat.Items() = {{0.5f, 0, 0}, {0.5f, 1, 0}};
  ASSERT_TRUE(image.FromUVList(&flat));
  EXPECT_EQ(image.Width(), 0.0f);
  EXPECT_EQ(image.Height(), 1.0f);
  // The aspect is width over height, but a width of 0 gives 100000 here, not 0.
  EXPECT_FLOAT_EQ(image.Aspect(), 100000.0f);
  EXPECT_FALSE(image.Allocate(4, 4)) << "no scale maps a u extent of 0";
  CVertexListVec<Fxyz> wide;
  wide.Items() = {{0, 0, 0}, {4, 1, 0}};
  ASSERT_TRUE(image.FromUVList(&wide));
  EXPECT_FLOAT_EQ(image.Aspect(), 4.0f);
  EXPECT_FALSE(image.Allocate(0, 4));
  ASSERT_TRUE(image.Allocate(8, 2));
  // The scales are pixels per texture unit on each axis: 8 / 4 = 2 and 2 / 1 = 2.
  EXPECT_EQ(image.scaleU, 2.0f);
  EXPECT_EQ(image.scaleV, 2.0f);
  image.Clear();
  EXPECT_EQ(image.Width(), 0.0f);
  EXPECT_TRUE(image.pixels.empty());
}

TEST(StrengthUnfold, TheImageIsWrittenAsTWDIAndReadsBack) {
  // Engines must be registered before the file is written and opened, since the input picks its
  // reader from them.
  VideoImage::Vid_RegisterEngines();
  Square square;
  square.group.AddPolygon({0, 1, 2, 3});
  // The returned copy is not needed; the call fills square.image, which is written below.
  square.Unfold();
  const std::string path = std::string(TEST_BINARY_DIR) + "/unfolded.img";
  square.image.WriteFile(Atlas::FS_Locator(path.c_str()));
  Atlas::FS_Locator file(path.c_str());
  VideoImage::Vid_Input input(file);
  EXPECT_EQ(input.FileTypeCode(), 0x494D4147u) << "the suite's own still image ('TWDI') engine, 'IMAG'";
  ASSERT_EQ(input.Width(), 4);
  ASSERT_EQ(input.Height(), 4);
  std::vector<std::uint32_t> row(4);
  input.Open(0, 4);
  for (int r = 0; r < 4; ++r) {
    // One row is read per call, and calls continue from row 0 downwards. The 16 is the row's
    // length in bytes, four pixels of four bytes.
    input.ReadRows(row.data(), 1, 16);
    for (int k = 0; k < 4; ++k) {
      const std::uint32_t g = square.image.pixels[std::size_t(r * 4 + k)];
      // The top byte is masked off, and the grey value stands in all three colour bytes: 32 reads
      // back as 0x202020.
      EXPECT_EQ(row[std::size_t(k)] & 0xFFFFFFu, g << 16 | g << 8 | g) << r << "," << k;
    }
  }
  input.Close();
}

}  // namespace
