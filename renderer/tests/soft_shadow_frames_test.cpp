// Whole frames under soft-shadow lights: the tests' lit scene (the cube
// above the ground) under a rectangular area light, a radial light with a
// radius and a parallel light with an angular size, rendered end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "caustics_scene.h"
#include "control_file_builder.h"
#include "frame_builder.h"
#include "gi_cgil_builder.h"
#include "job_record_fixture.h"
#include "lit_scene.h"
#include "renderer/Source/LightRec.h"

namespace {

using lit_scene::kHeight;
using lit_scene::kWidth;

// The ground at z = 6 (under the cube's centre) is image row 85.
constexpr int kShadowRow = 85;

std::vector<std::uint8_t> SubRecord(const char* code, const std::vector<std::uint8_t>& body) {
  ByteWriter w;
  w.Text(code).BE32(static_cast<std::uint32_t>(body.size())).Append(body);
  return w.Bytes();
}

LightFields AreaLight(float w, float h, std::int32_t samples) { return lit_scene::AreaLight(w, h, samples, samples); }

// A light with a soft-shadow size (radius, or degrees for a parallel light)
// and samples per side; its 'OPTM' record gives it soft-shadow data.
LightFields SoftLight(std::int32_t kind, float size, std::int16_t perSide, const std::vector<std::uint8_t>& optm) {
  LightFields l = lit_scene::Light(kind, kLightAreaValue, 0, -1.5, 6);
  ByteWriter fields;
  fields.F32(size).BE16(static_cast<std::uint16_t>(perSide)).BE16(0);
  fields.BE16(0);  // the ray-traced shadow short
  if (kind == 3)
    for (int k = 0; k < 6; ++k) fields.F32(0);
  l.fields = fields.Bytes();
  l.extension = SubRecord("OPTM", optm);
  return l;
}

std::vector<std::uint8_t> Optimise(float amount, std::int32_t quality) {
  ByteWriter w;
  w.F32(amount).BE32(static_cast<std::uint32_t>(quality));
  return w.Bytes();
}

class SoftShadowFramesTest : public JobFolderTest {
 protected:
  std::vector<std::uint8_t> Render(const std::vector<LightFields>& lights, std::int32_t threads = 2) {
    const ControlJobFile file = lit_scene::Job(job_, lights);
    RunJob(file.Bytes(), threads);
    EXPECT_EQ(JobError(), "none");
    std::vector<std::uint8_t> rgba = JobPng("frame");
    EXPECT_EQ(rgba.size(), std::size_t(kWidth) * kHeight * 4);
    return rgba;
  }
  static int Green(const std::vector<std::uint8_t>& rgba, int x, int y) {
    return rgba[(std::size_t(y) * kWidth + std::size_t(x)) * 4 + 1];
  }
  // The shadow row's green values.
  static std::vector<int> Row(const std::vector<std::uint8_t>& rgba) {
    std::vector<int> row(kWidth);
    for (int x = 0; x < kWidth; ++x) row[std::size_t(x)] = Green(rgba, x, kShadowRow);
    return row;
  }
  // Columns from the shadow's centre to the right over which the row climbs
  // from 10 % to 90 % of its rise: the penumbra's width.
  static int Ramp(const std::vector<int>& row) {
    const int centre = kWidth / 2;
    const int low = *std::min_element(row.begin() + centre - 5, row.begin() + centre + 5);
    const int high = row[kWidth - 4];
    int a = -1, b = -1;
    for (int x = centre; x < kWidth; ++x) {
      const int v = row[std::size_t(x)];
      if (a < 0 && v >= low + (high - low) / 10) a = x;
      if (b < 0 && v >= low + 9 * (high - low) / 10) b = x;
    }
    return b - a;
  }
};

TEST_F(SoftShadowFramesTest, AnAreaLightsPenumbraWidensWithItsSize) {
  const std::vector<int> small = Row(Render({AreaLight(1, 1, 64)}));
  const std::vector<int> large = Row(Render({AreaLight(4, 4, 64)}));
  const int centre = kWidth / 2;
  // An umbra under the box: darker than the lit ground far off.
  for (const std::vector<int>* row : {&small, &large}) {
    EXPECT_LT((*row)[centre], (*row)[kWidth - 4] / 2);
  }
  const int rampSmall = Ramp(small), rampLarge = Ramp(large);
  EXPECT_GT(rampSmall, 0);
  EXPECT_GT(rampLarge, rampSmall + 3) << rampSmall << " against " << rampLarge;
}

TEST_F(SoftShadowFramesTest, GroundFarFromTheBoxTakesTheUnoccludedLight) {
  // With no range the light of a cell is its share of the area times the
  // cosine: far from the box the ground's light against a tiny light's is
  // the mean cosine over the rectangle against the cosine to its centre.
  const std::vector<std::uint8_t> ambient = Render({});
  const std::vector<std::uint8_t> area = Render({AreaLight(4, 4, 100)});
  const std::vector<std::uint8_t> point = Render({AreaLight(0.001f, 0.001f, 1)});
  const int x = kWidth - 6;
  const double gx = (x + 0.5 - kWidth / 2.0) * 6 / 100, height = 3.0;  // the ground point under column x, row 85
  const int n = 200;
  double sum = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double u = (i + 0.5) / n * 4 - 2 - gx, v = (j + 0.5) / n * 4 - 2;
      sum += height / std::sqrt(u * u + v * v + height * height);
    }
  const double expected = sum / (n * n) / (height / std::sqrt(gx * gx + height * height));
  const double a = Green(area, x, kShadowRow) - Green(ambient, x, kShadowRow);
  const double p = Green(point, x, kShadowRow) - Green(ambient, x, kShadowRow);
  ASSERT_GT(p, 40);
  EXPECT_NEAR(a / p, expected, 0.05 * expected);
}

TEST_F(SoftShadowFramesTest, RadialAndParallelLightsCastSoftShadows) {
  struct Case {
    const char* name;
    LightFields soft, hard;
  };
  const Case cases[] = {
      {"radial light of radius 1", SoftLight(2, 1, 8, Optimise(0, 3)), SoftLight(2, 0.001f, 1, Optimise(0, 3))},
      {"parallel light of 2 degrees", SoftLight(3, 2, 8, Optimise(0, 3)), SoftLight(3, 0.01f, 1, Optimise(0, 3))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int> soft = Row(Render({c.soft}));
    const std::vector<int> hard = Row(Render({c.hard}));
    EXPECT_LT(soft[kWidth / 2], soft[kWidth - 4] / 2);
    EXPECT_GT(soft[kWidth - 4], 60);
    EXPECT_GE(Ramp(soft), Ramp(hard));
  }
}

TEST_F(SoftShadowFramesTest, SoftShadowsRenderTheSameOnEveryRunAndThreadCount) {
  const std::vector<LightFields> lights = {AreaLight(4, 4, 50), SoftLight(2, 1, 6, Optimise(0.5f, 2))};
  const std::vector<std::uint8_t> once = Render(lights, 1);
  const std::vector<std::uint8_t> again = Render(lights, 1);
  const std::vector<std::uint8_t> eight = Render(lights, 8);
  ASSERT_FALSE(once.empty());
  EXPECT_TRUE(once == again);
  EXPECT_TRUE(once == eight);
}

// The ground's attribute record: glossy (white highlights of exponent 150
// and strength 0.4) or matte, smooth shading with ray-traced shadows.
std::vector<std::uint8_t> Ground(bool glossy) {
  GATRRecord r;
  InitGATR(&r);
  r.flags0 = 0x0300;
  r.real14 = 150;
  r.real54 = glossy ? 0.4f : 0;
  return caustics_scene::AttributeRecord(r);
}

// Where the highlight lies in the picture: its peak and how far it keeps
// at least half the peak along the peak's row and along its column.
struct Highlight {
  int x = 0, y = 0, width = 0, height = 0, peak = 0;
};

Highlight Measure(const std::vector<std::uint8_t>& glossy, const std::vector<std::uint8_t>& matte) {
  auto at = [&](int x, int y) {
    const std::size_t i = (std::size_t(y) * kWidth + std::size_t(x)) * 4 + 1;
    return int(glossy[i]) - int(matte[i]);
  };
  Highlight h;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (at(x, y) > h.peak) h = {x, y, 0, 0, at(x, y)};
  for (int x = 0; x < kWidth; ++x) h.width += at(x, h.y) * 2 >= h.peak;
  for (int y = 0; y < kHeight; ++y) h.height += at(h.x, y) * 2 >= h.peak;
  return h;
}

TEST_F(SoftShadowFramesTest, AGlossyGroundsHighlightTakesTheRectangleOfItsAreaLight) {
  // A light 1 above the ground beyond the box: the eye sees its mirror
  // image on the ground in front of the box.  Wide along x, its highlight
  // is wide in the picture; deep along z, it stays narrow.
  struct Shape {
    float w, h;
  };
  Highlight seen[2];
  const Shape shapes[2] = {{4, 0.25f}, {0.25f, 4}};
  for (int k = 0; k < 2; ++k) {
    LightFields light = lit_scene::AreaLight(shapes[k].w, shapes[k].h, 100, 100, 0.5);
    light.matrix[14] = light.matrix2[14] = 12;
    RunJob(lit_scene::Job(job_, {light}, {}, Ground(true)).Bytes(), 2);
    ASSERT_EQ(JobError(), "none");
    const std::vector<std::uint8_t> glossy = JobPng("frame");
    RunJob(lit_scene::Job(job_, {light}, {}, Ground(false)).Bytes(), 2);
    ASSERT_EQ(JobError(), "none");
    seen[k] = Measure(glossy, JobPng("frame"));
  }
  const Highlight& wide = seen[0];
  const Highlight& deep = seen[1];
  ASSERT_GT(wide.peak, 15);
  ASSERT_GT(deep.peak, 15);
  // From the light's mean direction both would be the same round spot.
  EXPECT_GE(wide.width, 3 * deep.width) << wide.width << " against " << deep.width;
  EXPECT_GE(wide.width, 2 * wide.height) << wide.width << " x " << wide.height;
}

TEST_F(SoftShadowFramesTest, DamagedSoftShadowRecordsAreRefusedAndTheControlFileKept) {
  struct Case {
    const char* name;
    LightFields light;
  };
  LightFields negative = AreaLight(-4, 4, 16);
  ByteWriter shortOptm;
  shortOptm.F32(1);
  const Case cases[] = {
      {"an 'OPTM' record cut short", SoftLight(2, 1, 4, shortOptm.Bytes())},
      {"an 'ASIZ' of negative width", negative},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ControlJobFile file = lit_scene::Job(job_, {c.light});
    RunJob(file.Bytes());
    EXPECT_EQ(JobError(), "CTRL 53");
    EXPECT_TRUE(std::filesystem::exists(job_ + "job.ccn"));
  }
}

TEST_F(SoftShadowFramesTest, AGIFrameTakesItsGIAreaLightThroughTheGIPoints) {
  // 'LFL2' bit 0: the GI lights the scene with the area light.
  LightFields light = AreaLight(4, 4, 32);
  ByteWriter flags;
  flags.BE32(1);
  const std::vector<std::uint8_t> lfl2 = SubRecord("LFL2", flags.Bytes());
  light.extension.insert(light.extension.begin(), lfl2.begin(), lfl2.end());
  ByteWriter cgil;
  AddCgil(cgil, BounceCgil(32, 2));
  cgil.BE32(0).BE32(0).BE32(0);
  const std::vector<std::uint8_t> dark = Render({});
  const ControlJobFile file = lit_scene::Job(job_, {light}, cgil.Bytes());
  RunJob(file.Bytes(), 4);
  ASSERT_EQ(JobError(), "none");
  const std::vector<std::uint8_t> lit = JobPng("frame");
  ASSERT_EQ(lit.size(), dark.size());
  // The ground beside the box takes the light, the ground under it less.
  EXPECT_GT(Green(lit, kWidth - 10, kShadowRow), Green(dark, kWidth - 10, kShadowRow) + 30);
  EXPECT_LT(Green(lit, kWidth / 2, kShadowRow), Green(lit, kWidth - 10, kShadowRow));
}

}  // namespace
