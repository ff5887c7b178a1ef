// Whole frames under soft-shadow lights: the tests' lit scene (the cube
// above the ground) under a rectangular area light, a radial light with a
// radius and a parallel light with an angular size, rendered end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "caustics_scene.h"
#include "control_file_builder.h"
#include "frame_builder.h"
#include "gi_cgil_builder.h"
#include "job_record_fixture.h"
#include "lit_scene.h"
#include "png_golden.h"
#include "soft_shadow_scene.h"
#include "renderer/Source/LightRec.h"

namespace {

using lit_scene::kHeight;
using lit_scene::kWidth;
using soft_shadow_scene::AreaLight;
using soft_shadow_scene::Frame;
using soft_shadow_scene::Optimise;
using soft_shadow_scene::Ramp;
using soft_shadow_scene::SoftLight;

class SoftShadowFramesTest : public JobFolderTest {
 protected:
  // In this process at 160 x 120.
  soft_shadow_scene::Render Renderer() {
    return [this](const std::vector<LightFields>& lights, int threads, const std::vector<std::uint8_t>& effects) {
      RunJob(lit_scene::Job(job_, lights, effects).Bytes(), threads);
      EXPECT_EQ(JobError(), "none");
      Frame f{JobPng("frame"), kWidth, kHeight};
      EXPECT_EQ(f.rgba.size(), std::size_t(kWidth) * kHeight * 4);
      f.rgba.resize(std::size_t(kWidth) * kHeight * 4);
      return f;
    };
  }
};

TEST_F(SoftShadowFramesTest, AnAreaLightsPenumbraWidensWithItsSize) {
  soft_shadow_scene::ExpectPenumbraWidensWithLightSize(Renderer());
}

TEST_F(SoftShadowFramesTest, GroundFarFromTheBoxTakesTheUnoccludedLight) {
  soft_shadow_scene::ExpectFarGroundUnoccluded(Renderer());
}

TEST_F(SoftShadowFramesTest, RadialAndParallelLightsCastSoftShadows) {
  soft_shadow_scene::ExpectRadialAndParallelLightsSoft(Renderer());
}

TEST_F(SoftShadowFramesTest, SoftShadowsRenderTheSameOnEveryRunAndThreadCount) {
  soft_shadow_scene::ExpectSameOnEveryRunAndThreadCount(Renderer());
}

TEST_F(SoftShadowFramesTest, AGIFrameTakesItsGIAreaLightThroughTheGIPoints) {
  soft_shadow_scene::ExpectGIAreaLightLights(Renderer());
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

// The soft-shadow lights' pictures, kept to the byte: a rectangle beside a
// radial light with optimisation, a rectangle with a range and a dropoff,
// a parallel light, a glossy ground's highlight, and a rectangle over a
// tessellated ground (several positions per pixel).
TEST_F(SoftShadowFramesTest, SoftShadowLightsDrawTheirPictures) {
  LightFields ranged = AreaLight(2, 1, 64);
  ranged.flags |= kLightRange;
  ByteWriter rangeFields, dropoff;
  rangeFields.F32(6).BE16(0);
  ranged.fields = rangeFields.Bytes();
  dropoff.Append(ranged.extension).Text("QDRP").BE32(12).F32(4).F32(2).F32(0.25f);
  ranged.extension = dropoff.Bytes();
  LightFields glossy = lit_scene::AreaLight(4, 0.25f, 100, 100, 0.5);
  glossy.matrix[14] = glossy.matrix2[14] = 12;
  // Each job writes its scene file when made.
  struct Case {
    const char* golden;
    std::function<ControlJobFile()> job;
  };
  const Case cases[] = {
      {"soft_area_radial",
       [&] { return lit_scene::Job(job_, {AreaLight(4, 4, 50), SoftLight(2, 1, 6, Optimise(0.5f, 2))}); }},
      {"soft_area_ranged", [&] { return lit_scene::Job(job_, {ranged}); }},
      {"soft_parallel", [&] { return lit_scene::Job(job_, {SoftLight(3, 2, 4, Optimise(0, 3))}); }},
      {"soft_area_glossy", [&] { return lit_scene::Job(job_, {glossy}, {}, Ground(true)); }},
      {"soft_area_tessellated",
       [&] { return lit_scene::ScaledJob(job_, {lit_scene::AreaLight(2, 2, 36, 16)}, 8, kWidth, kHeight); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    RunJob(c.job().Bytes(), 2);
    ASSERT_EQ(JobError(), "none");
    EXPECT_TRUE(MatchesGoldenRGBA(c.golden, JobPng("frame"), kWidth, kHeight, 0));
  }
}

double Mean(const Frame& f) {
  double sum = 0;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) sum += f.Green(x, y);
  return sum / (f.width * f.height);
}

// The soft lights' point light: the same light without soft-shadow data.
LightFields PointAtTheSoftLight() {
  LightFields hard = SoftLight(2, 1, 4, {});
  hard.extension.clear();
  return hard;
}

// A radial light with no radius, or one so small or so large that its disc
// has no area as a float, lights the scene as the same light without soft
// shadows does, where its samples would weigh nothing.
TEST_F(SoftShadowFramesTest, ARadiusWithoutAnAreaInAFloatLightsAsAPointLight) {
  const double point = Mean(Renderer()({PointAtTheSoftLight()}, 2, {}));
  ASSERT_GT(point, 20);
  for (const float radius : {0.0f, 1e-44f, 1e-30f, 3e38f}) {
    SCOPED_TRACE(radius);
    EXPECT_NEAR(Mean(Renderer()({SoftLight(2, radius, 4, Optimise(0, 3))}, 2, {})), point, 0.02 * point);
  }
}

// A radial light of radius 1 lights the scene about as the point light at
// its centre does, whatever the samples per side: one sample, or a few of
// the disc's cells, are each their share of the light.
TEST_F(SoftShadowFramesTest, ARadialLightsLightDoesNotChangeWithItsSamples) {
  const double point = Mean(Renderer()({PointAtTheSoftLight()}, 2, {}));
  for (const std::int16_t perSide : {1, 2, 3, 4, 8}) {
    SCOPED_TRACE(perSide);
    EXPECT_NEAR(Mean(Renderer()({SoftLight(2, 1, perSide, Optimise(0, 3))}, 2, {})), point, 0.04 * point);
  }
}

// A parallel light's angle past the whole sky (360 degrees) lights as the
// whole sky does, not as the narrower cone it would wrap round to.
TEST_F(SoftShadowFramesTest, AParallelLightWiderThanTheSkyIsTheSky) {
  const double sky = Mean(Renderer()({SoftLight(3, 360, 4, Optimise(0, 3))}, 2, {}));
  const double narrow = Mean(Renderer()({SoftLight(3, 2, 4, Optimise(0, 3))}, 2, {}));
  ASSERT_GT(std::abs(sky - narrow), 10);
  for (const float degrees : {720.0f, 3e38f}) {
    SCOPED_TRACE(degrees);
    EXPECT_NEAR(Mean(Renderer()({SoftLight(3, degrees, 4, Optimise(0, 3))}, 2, {})), sky, 0.5);
  }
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
      {"an 'ASIZ' whose area is past a float", AreaLight(3e38f, 2, 16)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ControlJobFile file = lit_scene::Job(job_, {c.light});
    RunJob(file.Bytes());
    EXPECT_EQ(JobError(), "CTRL 53");
    EXPECT_TRUE(std::filesystem::exists(job_ + "job.ccn"));
  }
}

}  // namespace
