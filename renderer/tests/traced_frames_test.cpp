// Ray-traced frames rendered in-process: facing mirrors, where every level of
// the ray recursion adds one nested image until the reflected rays grow too
// weak to be cast, and glass nested deeper than a ray's volume list holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "glass_scene.h"
#include "job_record_fixture.h"
#include "png_golden.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/bridge/HostRecord.h"

namespace {

constexpr int kWidth = 160, kHeight = 24;

class MirrorFramesTest : public JobFolderTest {
 protected:
  // Renders the objects in-process; the frame's pixels, empty when it has
  // not the frame's size.
  std::vector<std::uint8_t> Render(const std::vector<glass_scene::SceneObject>& objects,
                                   const glass_scene::Frame& frame) {
    WriteBytes(job_ + "job.ccn", glass_scene::ObjectJob(job_, objects, frame).Bytes());
    EXPECT_EQ(CameraMain(record_.data()), 1);
    EXPECT_EQ(JobError(), "none");
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;
    EXPECT_TRUE(ReadPngRGBA(job_ + "frame.png", &rgba, &width, &height));
    if (width != frame.width || height != frame.height) rgba.clear();
    return rgba;
  }

  // Two mirrors of reflectivity 0.5 at x = -0.5 and 0.5 run from the eye
  // to beyond a red square at z = 30; an ambient light of 4 shows the square
  // (and nothing else, the mirrors being black) at full red, and the nested
  // images at least 4 x 0.5^8 of it.  The frame's centre row, red channel.
  std::vector<int> CentreRow(std::int32_t recursion) {
    GATRRecord mirror = glass_scene::Material();
    mirror.colour26 = {255, 255, 255, 255};
    mirror.real244 = 0.5f;  // reflectivity 0.5
    const GATRRecord matte = glass_scene::Material();
    const float a = 0.5f, y = 1, z0 = 0.5f, z1 = 32;
    const std::vector<glass_scene::SceneObject> objects = {
        {glass_scene::Quad({{{-a, -y, z0}, {-a, -y, z1}, {-a, y, z1}, {-a, y, z0}}}, {255, 0, 0, 0}), mirror, 0x2000},
        {glass_scene::Quad({{{a, -y, z0}, {a, y, z0}, {a, y, z1}, {a, -y, z1}}}, {255, 0, 0, 0}), mirror, 0x2000},
        {glass_scene::Quad({{{-0.15f, -0.15f, 30}, {0.15f, -0.15f, 30}, {0.15f, 0.15f, 30}, {-0.15f, 0.15f, 30}}},
                           {255, 255, 0, 0}),
         matte, 0},
    };
    glass_scene::Frame frame;
    frame.width = kWidth;
    frame.height = kHeight;
    frame.output = 3 | 4;  // true colour, 32 bits, no antialiasing
    frame.recursion = recursion;
    LightFields ambient;
    ambient.kind = 1;
    ambient.intensity = 4;
    frame.lights = {ambient};
    frame.camera.scale = frame.camera.scale2 = 250;  // a nested image every 8 pixels
    const std::vector<std::uint8_t> rgba = Render(objects, frame);
    std::vector<int> row;
    if (rgba.empty()) return row;
    for (int x = 0; x < kWidth; ++x) row.push_back(rgba[4 * (std::size_t(kHeight / 2) * kWidth + std::size_t(x))]);
    return row;
  }

  // The red runs right of the square itself, and whether they fade.
  static int ImagesRightOfTheSquare(const std::vector<int>& row, bool* fading) {
    int runs = 0, last = 1 << 30;
    *fading = true;
    for (int x = kWidth / 2 + 3; x < kWidth; ++x) {
      if (row[std::size_t(x)] == 0 || row[std::size_t(x) - 1] != 0) continue;
      ++runs;
      if (row[std::size_t(x)] > last) *fading = false;
      last = row[std::size_t(x)];
    }
    return runs;
  }
};

TEST_F(MirrorFramesTest, EachLevelOfRecursionAddsOneNestedImage) {
  for (std::int32_t k = 1; k <= 8; ++k) {
    const std::vector<int> row = CentreRow(k);
    ASSERT_EQ(row.size(), std::size_t(kWidth));
    EXPECT_GE(row[kWidth / 2], 250) << "the square itself";
    bool fading = false;
    EXPECT_EQ(ImagesRightOfTheSquare(row, &fading), k) << k;
    EXPECT_TRUE(fading) << k;
  }
}

// The ninth reflection would carry 0.5^9 of the light, below the 0.003 that
// a ray needs: a limit of 20 shows eight images, the same as a limit of 8.
TEST_F(MirrorFramesTest, TheNinthBounceIsNotCast) {
  const std::vector<int> deep = CentreRow(20);
  bool fading = false;
  EXPECT_EQ(ImagesRightOfTheSquare(deep, &fading), 8);
  EXPECT_EQ(deep, CentreRow(8));
  // A limit of 0 renders with one level.
  EXPECT_EQ(CentreRow(0), CentreRow(1));
}

// 150 closed glass spheres one inside the other: a ray through them
// crosses more surfaces than its volume list (99 entries) and its stack
// hold, and the frame renders without a fault.
TEST_F(MirrorFramesTest, GlassNestedPastTheVolumeListRenders) {
  GATRRecord glass = glass_scene::Material();
  glass.colour18 = {0, 255, 255, 255};
  glass.real22 = 1.02f;
  std::vector<glass_scene::SceneObject> objects;
  for (int i = 0; i < 150; ++i) {
    glass_scene::Mesh m;
    const float r = 0.3f + 0.01f * float(i);
    // An octahedron around (0, 0, 5).
    m.Add(0, -r, 5), m.Add(r, 0, 5), m.Add(0, 0, 5 - r), m.Add(-r, 0, 5), m.Add(0, 0, 5 + r), m.Add(0, r, 5);
    m.faces = {{1, 3, 2, 0}, {1, 4, 3, 0}, {1, 5, 4, 0}, {1, 2, 5, 0},
               {6, 2, 3, 0}, {6, 3, 4, 0}, {6, 4, 5, 0}, {6, 5, 2, 0}};
    m.colours.assign(m.faces.size(), Colour{255, 200, 220, 255});
    objects.push_back({m, glass, 0x1000});
  }
  objects.push_back({glass_scene::Quad({{{-4, -3, 9}, {4, -3, 9}, {4, 3, 9}, {-4, 3, 9}}}, {255, 255, 0, 0}),
                     glass_scene::Material(), 0});
  glass_scene::Frame frame;
  frame.width = 48;
  frame.height = 36;
  frame.recursion = 255;
  LightFields ambient;
  ambient.kind = 1;
  frame.lights = {ambient};
  const std::vector<std::uint8_t> rgba = Render(objects, frame);
  ASSERT_EQ(rgba.size(), std::size_t(48 * 36 * 4));
  // The red wall shows through the glass at the centre.
  EXPECT_GT(rgba[4 * (18 * 48 + 24)], 100);
}

}  // namespace
