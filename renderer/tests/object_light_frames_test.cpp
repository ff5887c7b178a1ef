// Object lights in whole frames: lights that emit from the facets of their
// portal groups, compared with a rectangular light of the same size, from a
// ball of facets, through photons, and from facets of no area.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "job_record_fixture.h"
#include "lit_scene.h"
#include "object_light_scene.h"
#include "png_golden.h"
#include "renderer/Source/CameraMain.h"
#include "renderer/bridge/HostRecord.h"

namespace {

using namespace object_light_scene;

// The floor's rows below the lights, over the middle of the frame.
constexpr int kFirstRow = 78, kLastRow = 104, kFirstColumn = 16, kLastColumn = 111;

class ObjectLightFramesTest : public JobFolderTest {
 protected:
  std::vector<std::uint8_t> Render(const std::vector<Model>& models, const LightFields& light,
                                   const std::vector<LightFields>& more = {}) {
    HostRecordSet32(kHRThreadCount, 2);
    WriteBytes(job_ + "job.ccn", Job(job_, models, light, more).Bytes());
    EXPECT_EQ(CameraMain(record_.data()), 1);
    EXPECT_EQ(JobError(), "none");
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_TRUE(ReadPngRGBA(job_ + "frame.png", &rgba, &w, &h));
    EXPECT_EQ(w, kSize);
    EXPECT_EQ(h, kSize);
    if (rgba.size() != std::size_t(kSize * kSize * 4)) rgba.assign(std::size_t(kSize * kSize * 4), 0);
    return rgba;
  }
  double FloorMean(const std::vector<std::uint8_t>& rgba) {
    return MeanRed(rgba, kFirstRow, kLastRow, kFirstColumn, kLastColumn);
  }
};

// The floor shows 0.8 x max(ambient 0.1, direct light): the ambient floor alone.
const double kAmbientFloor = 255 * 0.8 * 0.1;

TEST_F(ObjectLightFramesTest, ASquareLightsTheFloorLikeARectangularLightOfItsSize) {
  const double rectangle = FloorMean(Render({Floor()}, RectangleLight(64)));
  const double square = FloorMean(Render({Floor(), Square()}, ObjectLight(64)));
  ASSERT_GT(rectangle, kAmbientFloor + 20) << "the rectangular light lights the floor";
  EXPECT_NEAR(square, rectangle, 0.03 * rectangle);
}

// The ball's light falls on the floor below it, the same on both sides;
// the floor far to the side sees less of it.  A point sees an eighth of the
// ball's area or less: the light is five times as bright.
TEST_F(ObjectLightFramesTest, ABallOfTwelveFacetsLightsTheFloorAroundIt) {
  LightFields light = ObjectLight(48);
  light.intensity = 5;
  const std::vector<std::uint8_t> lit = Render({Floor(), Ball()}, light);
  const double left = MeanRed(lit, 80, 100, 40, 60), right = MeanRed(lit, 80, 100, 67, 87);
  const double far = MeanRed(lit, 80, 100, 0, 10);
  EXPECT_GT(left, kAmbientFloor + 20);
  EXPECT_NEAR(left, right, 0.05 * left);
  EXPECT_GT(left, far + 10);
}

// Photon mode 3: the floor is lit by photons that left the square's facet,
// about as brightly as by the light's samples.
TEST_F(ObjectLightFramesTest, PhotonsEmittedFromTheFacetsLightTheFloor) {
  const double sampled = FloorMean(Render({Floor(), Square()}, ObjectLight(64)));
  const double photons = FloorMean(Render({Floor(), Square()}, WithPhotons(ObjectLight(64))));
  EXPECT_GT(photons, kAmbientFloor + 10);
  EXPECT_NEAR(photons, sampled, 0.25 * sampled);
}

// A portal without a facet of any size makes a light of no area: it gives
// no light, sampled or through photons, and the frame is the ambient one.
TEST_F(ObjectLightFramesTest, APortalOfFacetsWithoutAreaGivesNoLight) {
  LightFields none = RectangleLight(64);
  none.rgb[0] = none.rgb[1] = none.rgb[2] = 0;
  const struct {
    const char* name;
    Model portal;
  } cases[] = {{"collinear corners", FlatSquare()}, {"a speck", Speck()}};
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> dark = Render({Floor(), c.portal}, none);
    for (const bool photons : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (photons ? ", photons" : ", samples"));
      const LightFields light = photons ? WithPhotons(ObjectLight(64)) : ObjectLight(64);
      EXPECT_EQ(Render({Floor(), c.portal}, light), dark);
    }
  }
}

// A shader on the floor that asks the host for the light at its point gets
// the object light's: lit under the square, black without a light.
TEST_F(ObjectLightFramesTest, AShaderAskingForTheLightGetsTheObjectLights) {
  Model probed = Floor();
  probed.records = LightProbeShader();
  LightFields none = RectangleLight(64);
  none.rgb[0] = none.rgb[1] = none.rgb[2] = 0;
  const double dark = FloorMean(Render({probed, FlatSquare()}, none));
  const double lit = FloorMean(Render({probed, Square()}, ObjectLight(64)));
  const double plain = FloorMean(Render({Floor(), Square()}, ObjectLight(64)));
  EXPECT_LT(dark, 3);
  // The shader's colour is the light times its cosine; the plain floor shows
  // it times its grey of 0.8.
  EXPECT_NEAR(lit * 0.8, plain, 0.1 * plain);
}

// A highlight shader on the floor gives an area light's highlight once,
// from the light alone: the light's samples run it seeing only their own
// light, and the shading pass's own call of it does not see the area light
// (that call's second added colour goes to the reflected light, which only
// a reflective floor shows; nothing else is there to reflect).  A point
// light beside the area light adds no highlight through the area light's
// samples.
TEST_F(ObjectLightFramesTest, AHighlightShaderTakesAnAreaLightsHighlightOnceAndFromItAlone) {
  LightFields point = lit_scene::PointLight(2, -1, 6, 30);
  point.intensity = 0.3f;
  for (const std::int32_t samples : {1, 16}) {
    const struct {
      const char* name;
      std::vector<Model> portals;
      LightFields light;
    } cases[] = {{"rectangle", {}, RectangleLight(samples)}, {"object light", {Square()}, ObjectLight(samples)}};
    for (auto c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(samples) + " samples");
      c.light.intensity = 0.5f;  // room for the highlight below white
      auto render = [&](bool shader, bool reflective, const std::vector<LightFields>& more = {}) {
        Model floor = Floor();
        if (shader) floor.records = LightProbeShader(true);
        if (reflective) floor.reflectivity = {255, 255, 255};
        std::vector<Model> models = {floor};
        models.insert(models.end(), c.portals.begin(), c.portals.end());
        return FloorMean(Render(models, c.light, more));
      };
      const double plain = render(false, false), matte = render(true, false), reflective = render(true, true);
      ASSERT_GT(plain, kAmbientFloor + 20);
      // The shader's highlight is the light by its cosine, 1 / 0.8 of the
      // direct light the grey floor shows (above the ambient light there).
      EXPECT_NEAR(matte - plain, plain / 0.8, 0.1 * plain);
      EXPECT_NEAR(reflective, matte, 1.0);
      const double plainBeside = render(false, false, {point}), matteBeside = render(true, false, {point});
      ASSERT_GT(plainBeside, plain + 5) << "the point light lights the floor";
      EXPECT_NEAR(matteBeside - plainBeside, matte - plain, 1.5);
    }
  }
}

}  // namespace
