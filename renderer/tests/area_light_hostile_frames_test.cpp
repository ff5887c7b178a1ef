// Rectangular area lights from a hostile control file, rendered: sizes,
// sample counts, emission exponents and block distances of no use or past
// any sense in 'AREA', and maps of a few texels.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "control_file_builder.h"
#include "frame_builder.h"
#include "job_record_fixture.h"
#include "lit_scene.h"
#include "own_image_bytes.h"
#include "png_golden.h"
#include "record_bodies.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/bridge/HostRecord.h"

namespace {

struct AreaFields {
  float w = 1, h = 1;
  std::int32_t samples = 16, secondary = 16;
  float fu = 0, fv = 0;
  float block = 0;  // an 'ABLK' record when not 0
};

// A rectangular area light over the cube.
LightFields Area(const AreaFields& a) {
  LightFields l = lit_scene::Light(2, 0, 0, -1.5, 6);
  ByteWriter fields;
  fields.BE16(0);
  l.fields = fields.Bytes();
  ByteWriter area;
  area.Text("ASIZ").BE32(8).F32(a.w).F32(a.h);
  area.Text("APRO").BE32(20).BE32(0).BE32(std::uint32_t(a.samples));
  area.BE32(std::uint32_t(a.secondary)).F32(a.fu).F32(a.fv);
  if (a.block != 0) area.Text("ABLK").BE32(4).F32(a.block);
  ByteWriter ext;
  ext.Text("AREA").BE32(std::uint32_t(area.Bytes().size())).Append(area.Bytes());
  l.extension = ext.Bytes();
  return l;
}

class AreaLightHostileTest : public JobFolderTest {
 protected:
  // Renders the job; its error ("none" when it ran through) and the pixels
  // of its frame (none when it wrote none).
  std::string Run(const ControlJobFile& job, const std::string& frame, std::vector<std::uint8_t>* rgba) {
    std::filesystem::remove(job_ + frame);
    Atlas::StoreLE32(record_.data() + kHRErrorNumber, 0);
    HostRecordSet32(kHRThreadCount, 2);
    Atlas::StoreLE64(record_.data() + kHRMemoryLimit, std::uint64_t(1) << 30);
    WriteBytes(job_ + "job.ccn", job.Bytes());
    CameraMain(record_.data());
    rgba->clear();
    int w = 0, h = 0;
    if (!ReadPngRGBA(job_ + frame, rgba, &w, &h)) rgba->clear();
    return JobError();
  }
  std::string Run(const LightFields& light, std::vector<std::uint8_t>* rgba) {
    return Run(lit_scene::Job(job_, {light}), "frame.png", rgba);
  }
  static double Mean(const std::vector<std::uint8_t>& rgba) {
    double sum = 0;
    for (std::size_t i = 1; i < rgba.size(); i += 4) sum += rgba[i];
    return rgba.empty() ? 0 : sum / double(rgba.size() / 4);
  }
};

// Counts and sizes of no use or past any sense: every frame ends, with a
// picture or, where the samples cannot be had, a memory report; a light of
// no area lights nothing; the light of a rectangle does not change with
// counts it cannot use.
TEST_F(AreaLightHostileTest, CountsAndSizesPastUseGiveAPictureOrAReport) {
  std::vector<std::uint8_t> rgba;
  ASSERT_EQ(Run(Area({}), &rgba), "none");
  const double lit = Mean(rgba);
  ASSERT_EQ(Run(Area({.w = 0, .h = 0}), &rgba), "none");
  const double dark = Mean(rgba);
  ASSERT_GT(lit, dark + 20);
  struct Case {
    const char* name;
    AreaFields a;
    const char* error;
    double mean;  // 0: any
  } const cases[] = {
      {"0 x 1", {.w = 0}, "none", dark},
      {"denormal", {.w = 1e-44f, .h = 1e-44f}, "none", dark},
      {"no samples", {.samples = 0, .secondary = 0}, "none", lit},
      {"negative counts", {.samples = -5, .secondary = -5}, "none", lit},
      {"secondary at INT_MIN", {.secondary = INT32_MIN}, "none", lit},
      {"2^31 - 1 samples", {.samples = INT32_MAX}, "RSHD 1", 0},
      {"2^31 - 1 secondary", {.secondary = INT32_MAX}, "RSHD 1", 0},
      {"emission exponents -3e38", {.fu = -3e38f, .fv = -3e38f}, "none", 0},
      {"emission exponents 3e38 and -3e38", {.fu = -3e38f, .fv = 3e38f}, "none", 0},
      {"block distance 3e38", {.block = 3e38f}, "none", 0},
      {"negative block distance", {.block = -1}, "none", lit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(Area(c.a), &rgba), c.error);
    EXPECT_EQ(rgba.empty(), std::string(c.error) != "none");
    if (c.mean > 0) EXPECT_NEAR(Mean(rgba), c.mean, 0.02 * c.mean);
  }
}

// A white map projected onto a 4 x 4 light just above the ground, placing
// the light's 64 cells by its energy ('LFL2' bit 0x2) or colouring them: a
// map of fewer texels than cells cannot cut its texels into cells (they
// would lie on one another, each the size of the light, and the ground near
// the light would take each as a small cell's light); it colours the
// pattern's cells instead.  The ground under the light's middle, on green.
TEST_F(AreaLightHostileTest, AMapOfFewerTexelsThanCellsColoursThePatternsCells) {
  auto ground = [&](int side, bool byEnergy) {
    OwnFrame f;
    f.right = f.bottom = side;
    f.data.assign(std::size_t(side * side * 3), 255);
    WriteBytes(job_ + "map.img", OwnImageBytes({f}));
    MapFields m;
    m.projection = 1;
    m.rect[2] = m.rect[3] = side;
    m.centre[0] = m.centre[1] = side / 2.0f;
    m.scale[0] = m.scale[1] = side / 4.0f;
    m.fileIndex = 3;
    LightFields light = lit_scene::AreaLight(4, 4, 64, 16, lit_scene::kGroundY - 0.3);
    ByteWriter ext;
    if (byEnergy) ext.Text("LFL2").BE32(4).BE32(0x2);
    ext.Append(light.extension);
    Inline(ext, "RMAP", TMAPBody(m));
    light.extension = ext.Bytes();
    std::vector<std::uint8_t> rgba;
    EXPECT_EQ(Run(lit_scene::Frames(job_, {{light}}, {"map.img"}), "frame1.png", &rgba), "none");
    if (rgba.empty()) return -1;
    const std::size_t row = std::size_t(60 + 100 * lit_scene::kGroundY / 6);
    return int(rgba[(row * lit_scene::kWidth + 80) * 4 + 1]);
  };
  for (const int side : {1, 2, 7}) {
    SCOPED_TRACE(std::to_string(side) + " x " + std::to_string(side));
    const int coloured = ground(side, false);
    ASSERT_GT(coloured, 30);
    EXPECT_NEAR(ground(side, true), coloured, 2);
  }
}

}  // namespace
