// Lights that carry maps of their own (their light textures), rendered: the
// map is projected from the light and filters its colour.  This program's
// sky look-ups are a double (sky_shading_double.cpp) that gives every
// planar look-up one colour: what is seen here is that the light's map group
// is read, evaluated and applied, not the picture's texels.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>

#include "base/byte_order.h"
#include "control_file_builder.h"
#include "job_record_fixture.h"
#include "lit_scene.h"
#include "own_image_bytes.h"
#include "png_golden.h"
#include "record_bodies.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/Source/LightRec.h"
#include "renderer/bridge/HostRecord.h"

namespace {

using lit_scene::kHeight;
using lit_scene::kWidth;

// The checker's two colours: red and blue-green, one per cell of a 4 x 4 map.
constexpr std::array<std::uint8_t, 3> kRed = {255, 0, 0}, kTeal = {0, 128, 255};
bool RedCell(int cx, int cy) { return (cx + cy) % 2 == 0; }

class LightTextureFramesTest : public JobFolderTest {
 protected:
  // The checker's file: 4 x 4 pixels, each pixel one cell.
  void WriteChecker(const std::string& name) {
    OwnFrame f;
    f.right = 64;
    f.bottom = 64;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const auto& c = RedCell(x / 16, y / 16) ? kRed : kTeal;
        f.data.insert(f.data.end(), c.begin(), c.end());
      }
    WriteBytes(job_ + name, OwnImageBytes({f}));
  }
  // A spot of colour 1 straight down from (0, -2, 9) with a 'RMAP' record of
  // the map at the table's index 3: planar, the map across the spot's cone.
  static LightFields CheckerSpot(bool withMap) {
    MapFields m;
    m.projection = 0;
    m.rect[2] = 64, m.rect[3] = 64;
    m.centre[0] = 32, m.centre[1] = 32;
    m.scale[0] = m.scale[1] = 24;
    m.fileIndex = 3;
    LightFields l = lit_scene::MappedSpot(m);
    if (!withMap) l.extension.clear();
    return l;
  }
  std::vector<std::uint8_t> Render(const LightFields& light, const std::string& picture) {
    HostRecordSet32(kHRThreadCount, 2);
    ControlJobFile file = lit_scene::Job(job_, {light});
    file.table.push_back(PathEntry(job_ + picture));
    WriteBytes(job_ + "job.ccn", file.Bytes());
    EXPECT_EQ(CameraMain(record_.data()), 1);
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;
    EXPECT_TRUE(ReadPngRGBA(job_ + "frame.png", &rgba, &width, &height));
    return rgba;
  }
  static std::array<int, 3> Pixel(const std::vector<std::uint8_t>& rgba, int x, int y) {
    const std::size_t i = 4 * (std::size_t(y) * kWidth + std::size_t(x));
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
};

// The map filters what the spot gives the ground: no channel brighter than
// the plain spot's, and the lit ground's colour changed by it.
TEST_F(LightTextureFramesTest, ASpotsMapFiltersTheLightItGivesTheGround) {
  WriteChecker("checker.img");
  const std::vector<std::uint8_t> plain = Render(CheckerSpot(false), "checker.img");
  ASSERT_EQ(JobError(), "none");
  const std::vector<std::uint8_t> textured = Render(CheckerSpot(true), "checker.img");
  ASSERT_EQ(JobError(), "none");
  ASSERT_EQ(textured.size(), plain.size());
  ASSERT_EQ(textured.size(), std::size_t(kWidth * kHeight * 4));
  int changed = 0;
  for (int y = 76; y < 88; ++y)
    for (int x = 40; x < 120; ++x) {
      const auto p = Pixel(plain, x, y), t = Pixel(textured, x, y);
      for (int k = 0; k < 3; ++k) EXPECT_LE(t[k], p[k] + 1) << x << ", " << y << " channel " << k;
      if (p[0] > 60 && p != t) ++changed;
    }
  EXPECT_GT(changed, 100) << "the lit ground keeps the spot's plain colour";
}

// A light's map record cut short ends the frame with a report naming it
// instead of reading the records after the light as its own; a map whose
// image is missing ends it with the map's error.
TEST_F(LightTextureFramesTest, ABadLightMapIsReported) {
  LightFields cut = CheckerSpot(true);
  cut.extension.resize(cut.extension.size() / 2);
  struct Case {
    const char* name;
    LightFields light;
    bool image;  // the map's image is there
    const char* error;
  } cases[] = {
      {"a record cut short", cut, true, "CTRL 53"},
      {"a map whose image is missing", CheckerSpot(true), false, "ANIO 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(job_ + "checker.img");
    if (c.image) WriteChecker("checker.img");
    Atlas::StoreLE32(record_.data() + kHRErrorNumber, 0);
    HostRecordSet32(kHRThreadCount, 2);
    ControlJobFile file = lit_scene::Job(job_, {c.light});
    file.table.push_back(PathEntry(job_ + "checker.img"));
    WriteBytes(job_ + "job.ccn", file.Bytes());
    CameraMain(record_.data());
    EXPECT_EQ(JobError(), c.error);
  }
}

}  // namespace
