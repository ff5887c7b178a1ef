// Z-buffer conversion: facet slots into depths and the frame's depth range.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "renderer/Source/Facets.h"
#include "renderer/Source/ZBufferConversion.h"
#include "renderer/services/errors/UError.h"
#include "renderer/services/math/ValueHelpers.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// A band of `width` x `height` slots from (left, top); null marks empty slots.
class Band {
 public:
  Band(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height)
      : data_(std::size_t(width) * height), rows_(std::size_t(height)) {
    SetLRect(&rect_, left, top, left + width, top + height);
    for (std::int32_t k = 0; k < height; ++k) rows_[k] = reinterpret_cast<unsigned char*>(&data_[std::size_t(k) * width]);
  }
  void Put(std::int32_t i, std::int32_t k, const Facet* f) {
    data_[std::size_t(k) * rect_.width + i] = reinterpret_cast<std::uintptr_t>(f) | (f ? 1 : 0);
  }
  float At(std::int32_t i, std::int32_t k) const {
    float v;
    std::memcpy(&v, rows_[k] + 4 * i, 4);
    return v;
  }
  void Convert(const DepthOutputSettings& s, float* lo, float* hi, bool drawn = true) {
    ConvertDepthRows(rows_.data(), rect_, drawn, s, lo, hi);
  }

 private:
  std::vector<std::uintptr_t> data_;
  std::vector<unsigned char*> rows_;
  LRect rect_{};
};

// Each case starts with a clear abort flag.
class ZBufferConversionTest : public ::testing::Test {
 protected:
  void SetUp() override { UEInitialize(); }
};

Facet PlaneFacet(double xStep, double yStep, double constant) {
  Facet f{};
  f.depthPlane[0] = xStep;
  f.depthPlane[1] = yStep;
  f.depthPlane[2] = constant;
  return f;
}

TEST_F(ZBufferConversionTest, EmptyBandsTakeTheBackground) {
  for (bool image : {false, true}) {
    Band band(0, 0, 3, 2);
    float lo = 0, hi = -kInf;
    DepthOutputSettings s{};
    s.image = image;
    band.Convert(s, &lo, &hi, false);
    for (int k = 0; k < 2; ++k)
      for (int i = 0; i < 3; ++i) EXPECT_EQ(band.At(i, k), image ? kInf : 0.0f);
    EXPECT_EQ(hi, image ? -kInf : 0.0f);
  }
}

TEST_F(ZBufferConversionTest, RunsStepAlongTheirPlaneAndRestartAfterAGap) {
  const Facet f = PlaneFacet(0.25, 10, 1);
  Band band(4, 2, 5, 1);
  band.Put(0, 0, &f);
  band.Put(1, 0, &f);
  band.Put(3, 0, &f);  // after the empty slot 2
  band.Put(4, 0, &f);
  DepthOutputSettings s{};
  float lo = 0, hi = -kInf;
  band.Convert(s, &lo, &hi);
  for (int i : {0, 1, 3, 4}) EXPECT_FLOAT_EQ(band.At(i, 0), 2 * 10 + 1 + (4 + i) * 0.25f) << i;
  EXPECT_EQ(band.At(2, 0), 0.0f);
  // Positive values with DepthMin at 0: it stays, DepthMax is the farthest;
  // the empty slot then makes it 0 (not a depth image).
  EXPECT_EQ(lo, 0.0f);
  EXPECT_EQ(hi, 0.0f);
}

TEST_F(ZBufferConversionTest, TheRangeFollowsBothEndsOfEveryRun) {
  struct Case {
    const char* name;
    double xStep;
    float lo0, hi0;
    float lo, hi;
  } cases[] = {
      // Falling values below a DepthMin of 0 still set DepthMax.
      {"falling, DepthMin 0", -0.1, 0, -kInf, -0.9f, -0.5f},
      {"rising positive, DepthMin 0", 0.1, 0, -kInf, 0, 0.9f},
      {"falling, open range", -0.1, kInf, -kInf, -0.9f, -0.5f},
  };
  for (const Case& c : cases) {
    const Facet f = PlaneFacet(c.xStep, 0, c.xStep < 0 ? -0.5 : 0.5);
    Band band(0, 0, 5, 1);
    for (int i = 0; i < 5; ++i) band.Put(i, 0, &f);
    DepthOutputSettings s{};
    s.image = true;  // no background in the range
    float lo = c.lo0, hi = c.hi0;
    band.Convert(s, &lo, &hi);
    EXPECT_NEAR(lo, c.lo, 1e-6) << c.name;
    EXPECT_NEAR(hi, c.hi, 1e-6) << c.name;
  }
}

TEST_F(ZBufferConversionTest, DepthAndDistancePictures) {
  // A perspective plane v = -1/z at z = 4: the depth picture stores 4, the
  // distance picture the eye distance of the sample's view point.
  const Facet f = PlaneFacet(0, 0, -0.25);
  Band band(3, 4, 1, 1);
  band.Put(0, 0, &f);
  DepthOutputSettings s{};
  s.image = true;
  s.inverse = true;
  s.scale = 0.5;
  s.inverseAspect = 1;
  float lo = kInf, hi = -kInf;
  band.Convert(s, &lo, &hi);
  EXPECT_FLOAT_EQ(band.At(0, 0), 4);
  Band again(3, 4, 1, 1);
  again.Put(0, 0, &f);
  s.distance = true;
  again.Convert(s, &lo, &hi);
  // View point (3 x 4 x 0.5, 4 x 4 x 0.5, 4) = (6, 8, 4).
  EXPECT_NEAR(again.At(0, 0), std::sqrt(36.0 + 64.0 + 16.0), 1e-5);
}

}  // namespace
