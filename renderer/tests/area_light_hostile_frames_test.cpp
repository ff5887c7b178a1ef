// Rectangular area lights from a hostile control file, rendered: sizes,
// sample counts, emission exponents and block distances of no use or past
// any sense in 'AREA'.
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
#include "png_golden.h"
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
  std::string Run(const LightFields& light, std::vector<std::uint8_t>* rgba) {
    std::filesystem::remove(job_ + "frame.png");
    Atlas::StoreLE32(record_.data() + kHRErrorNumber, 0);
    HostRecordSet32(kHRThreadCount, 2);
    Atlas::StoreLE64(record_.data() + kHRMemoryLimit, std::uint64_t(1) << 30);
    WriteBytes(job_ + "job.ccn", lit_scene::Job(job_, {light}).Bytes());
    CameraMain(record_.data());
    rgba->clear();
    int w = 0, h = 0;
    if (!ReadPngRGBA(job_ + "frame.png", rgba, &w, &h)) rgba->clear();
    return JobError();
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

}  // namespace
