// Glossy GI: the cone about the mirror direction, the glossy rays on its
// cap, their weights, the glossy colour, and the share of the cone that an
// environment region covers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/GlossyRays.h"
#include "renderer/Source/GI/RayArray.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/services/errors/UError.h"
#include "renderer_fixture.h"

namespace {

constexpr double kPi = std::numbers::pi;

float Dot(const float a[3], const float b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

class GIGlossyTest : public RendererTest {
 protected:
  void SetUp() override {
    RendererTest::SetUp();
    settings_.glossyEnabled = 1;
    settings_.glossyRays = 64;
    settings_.glossySky = 1;
    settings_.glossyReverse = 1;
    settings_.glossyAngleBias = 1;
    settings_.rayCount = 100;
    group_ = GroupGlossyGI{1, 1, 60, 1, 1};
    rays_.resize(200);
    array_.rays = rays_.data();
    array_.baseCount = 100;
    array_.glossyCount = 64;
    for (int k = 0; k < 3; ++k) array_.shadingNormal[k] = array_.geometricNormal[k] = k == 2 ? 1.0f : 0.0f;
  }
  void TearDown() override {
    array_.rays = nullptr;  // not the budget's
    RendererTest::TearDown();
  }
  // Arms the state so that the mirror direction is the array's normal.
  void Arm(bool sky, bool reverse) {
    InitGlossy(&array_, 7, sky, reverse, settings_, group_, array_.shadingNormal);
  }

  GIBufferSettings settings_{};
  GroupGlossyGI group_{};
  std::vector<CRayInfo> rays_;
  CRayArray array_;
};

TEST_F(GIGlossyTest, TheMirrorDirectionReflectsTheViewAboutTheNormal) {
  struct Case {
    float view[3];
    float mirror[3];
  } cases[] = {
      {{0, 0, 1}, {0, 0, 1}},
      {{0.6f, 0, 0.8f}, {-0.6f, 0, 0.8f}},
      {{0, 0.6f, -0.8f}, {0, -0.6f, 0.8f}},  // from behind the surface: -v
  };
  for (const Case& c : cases) {
    InitGlossy(&array_, 1, true, false, settings_, group_, c.view);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(array_.glossy.mirror[k], c.mirror[k], 1e-6) << k;
  }
  // The half angle: bias x angle / 2.
  settings_.glossyAngleBias = 0.5f;
  InitGlossy(&array_, 1, true, false, settings_, group_, cases[0].view);
  EXPECT_NEAR(array_.glossy.coneCos, std::cos(15 * kPi / 180), 1e-6);
  EXPECT_NEAR(array_.glossy.skyAmount, 1, 0);
  // Neither sky nor bounce light asked for: nothing is armed.
  InitGlossy(&array_, 1, false, false, settings_, group_, cases[0].view);
  EXPECT_FALSE(array_.glossy.active);
  // Nor by a cone without width, whose rays would weigh 0 / 0.
  for (const float bias : {0.0f, -1.0f, std::nanf("")}) {
    settings_.glossyAngleBias = bias;
    InitGlossy(&array_, 1, true, true, settings_, group_, cases[0].view);
    EXPECT_FALSE(array_.glossy.active) << bias;
  }
}

TEST_F(GIGlossyTest, GlossyRaysFillTheConeCapAndKeepOffTheSurface) {
  Arm(true, true);
  const std::int32_t kept = AddGlossyRays(&array_);
  ASSERT_EQ(kept, 64);
  double meanCos = 0;
  for (std::int32_t i = 0; i < kept; ++i) {
    const CRayInfo& r = rays_[100 + i];
    EXPECT_GE(Dot(r.worldDirection, array_.glossy.mirror), array_.glossy.coneCos - 1e-5f);
    EXPECT_NEAR(Dot(r.worldDirection, r.worldDirection), 1, 1e-5);
    EXPECT_EQ(r.localDirection[0], r.worldDirection[0]);
    meanCos += Dot(r.worldDirection, array_.glossy.mirror);
  }
  // Uniform over the cap: the mean cosine is halfway between the rim and 1.
  EXPECT_NEAR(meanCos / kept, (1 + array_.glossy.coneCos) / 2, 0.01);
  // The same point seed gives the same rays.
  const std::vector<CRayInfo> first(rays_.begin() + 100, rays_.begin() + 164);
  Arm(true, true);
  ASSERT_EQ(AddGlossyRays(&array_), 64);
  EXPECT_EQ(std::memcmp(first.data(), &rays_[100], 64 * sizeof(CRayInfo)), 0);

  // A mirror direction near the horizon: rays below 0.03 are not kept.
  const float view[3] = {0.995f, 0, 0.0998f};
  InitGlossy(&array_, 7, true, false, settings_, group_, view);
  const std::int32_t few = AddGlossyRays(&array_);
  EXPECT_GT(few, 0);
  EXPECT_LT(few, 64);
  for (std::int32_t i = 0; i < few; ++i) EXPECT_GE(Dot(rays_[100 + i].worldDirection, array_.shadingNormal), 0.03f);
}

TEST_F(GIGlossyTest, RayWeightsFallTowardTheRimAndStayBelowFive) {
  settings_.glossyAngleBias = 1;
  group_.angle = 90;
  struct Case {
    float exponent;
    float cosine;  // of the ray with the mirror direction (the normal)
    float expected;
  } cases[] = {
      {1, 1, 1},
      {1, 0.9f, float(std::sqrt((0.9 - std::cos(kPi / 4)) / (1 - std::cos(kPi / 4))))},
      {1, 0.7f, 0},  // outside the cone of 45 degrees
      {2, 0.9f, float(std::sqrt((0.9 - std::cos(kPi / 4)) / (1 - std::cos(kPi / 4))) * 0.9)},
      {0.5f, 0.9f, float(std::sqrt((0.9 - std::cos(kPi / 4)) / (1 - std::cos(kPi / 4))) / std::sqrt(0.9))},
      {-40, 0.72f, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exponent);
    group_.weightExponent = c.exponent;
    Arm(true, false);
    CRayInfo r{};
    const float s = std::sqrt(1 - c.cosine * c.cosine);
    r.worldDirection[0] = s;
    r.worldDirection[2] = c.cosine;
    r.skyLight[0] = r.skyLight[1] = r.skyLight[2] = 1;
    array_.glossy.Add2Sum(r);
    EXPECT_NEAR(array_.glossy.skySum[1], c.expected, 1e-5);
    EXPECT_EQ(array_.glossy.reverseSum[1], 0);  // bounce light is off
    r.rejected = 1;
    array_.glossy.Add2Sum(r);
    EXPECT_NEAR(array_.glossy.skySum[1], c.expected, 1e-5);
  }
}

TEST_F(GIGlossyTest, TheGlossyColourCombinesItsPartsByTheirAmounts) {
  settings_.glossySky = 0.5f;
  settings_.glossyReverse = 2;
  struct Case {
    bool sky, reverse;
    float resultExponent;
    float expected;  // green, with sky sums of 0.2 x G and bounce sums of 0.1 x G
  } cases[] = {
      {true, false, 1, 0.2f * 0.5f},
      {false, true, 1, 0.1f * 2},
      {true, true, 1, 0.2f * 0.5f + 0.1f * 2},
      // P(x) = x max(x)^(e-1) with x = bounce x 2 / 0.5 + sky: red 2, green 0.6
      {true, true, 2, 0.6f * 2.0f * 0.5f},
      {true, false, 2, 0.2f * 0.4f * 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sky << c.reverse << c.resultExponent);
    group_.resultExponent = c.resultExponent;
    Arm(c.sky, c.reverse);
    CGlossyRays& g = array_.glossy;
    const float G = 64;
    const float sky[3] = {0.4f, 0.2f, 0}, rev[3] = {0.4f, 0.1f, 0};
    for (int k = 0; k < 3; ++k) {
      g.skySum[k] = sky[k] * G;
      g.reverseSum[k] = rev[k] * G;
    }
    float colour[3] = {0, 0, 0};
    g.Result(colour);
    EXPECT_NEAR(colour[1], c.expected, 1e-5);
    EXPECT_EQ(colour[2], 0);
  }
}

// The HDRI share of the glossy cone an environment region covers, against
// the area of the region's intersection with the cone's disk counted on a
// fine grid of the projection plane.
class GIGlossyRegionTest : public GIGlossyTest {
 protected:
  // The region's corners given on the plane at distance 1 along m.
  void Region(const float m[3], const std::vector<std::array<float, 2>>& plane, CRayInfo* r) {
    float e1[3] = {0, 0, 0}, e2[3];
    e1[std::fabs(m[0]) < 0.6f ? 0 : 1] = 1;
    const float d = Dot(e1, m);
    for (int k = 0; k < 3; ++k) e1[k] -= d * m[k];
    const float l = std::sqrt(Dot(e1, e1));
    for (float& v : e1) v /= l;
    e2[0] = m[1] * e1[2] - m[2] * e1[1];
    e2[1] = m[2] * e1[0] - m[0] * e1[2];
    e2[2] = m[0] * e1[1] - m[1] * e1[0];
    *r = CRayInfo{};
    r->hdriFourCorners = plane.size() == 4;
    for (std::size_t c = 0; c < plane.size(); ++c) {
      float v[3];
      for (int k = 0; k < 3; ++k) v[k] = m[k] + plane[c][0] * e1[k] + plane[c][1] * e2[k];
      const float n = std::sqrt(Dot(v, v));
      for (int k = 0; k < 3; ++k) r->hdriCorners[c][k] = v[k] / n;
    }
    std::copy(m, m + 3, r->worldDirection);
    r->hdriConeCos = std::cos(1.5f);
    r->hdriConeSin = std::sin(1.5f);
    r->hdriColour[0] = r->hdriColour[1] = r->hdriColour[2] = 1;
  }
  // A four-corner region of red 1 that may overlap the cone from any side.
  static CRayInfo WideRegion(const float corners[4][3]) {
    CRayInfo r{};
    for (int c = 0; c < 4; ++c) std::copy(corners[c], corners[c] + 3, r.hdriCorners[c]);
    r.hdriFourCorners = 1;
    r.worldDirection[2] = 1;
    r.hdriConeCos = -1;
    r.hdriColour[0] = 1;
    return r;
  }
  static double Covered(const std::vector<std::array<float, 2>>& poly, double radius) {
    const int n = 1000;
    std::int64_t in = 0, all = 0;
    double lo[2] = {1e9, 1e9}, hi[2] = {-1e9, -1e9};
    for (const auto& p : poly)
      for (int k = 0; k < 2; ++k) lo[k] = std::min(lo[k], double(p[k])), hi[k] = std::max(hi[k], double(p[k]));
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const double x = lo[0] + (hi[0] - lo[0]) * (i + 0.5) / n, y = lo[1] + (hi[1] - lo[1]) * (j + 0.5) / n;
        bool inside = true;
        for (std::size_t c = 0; c < poly.size() && inside; ++c) {
          const auto& a = poly[c];
          const auto& b = poly[(c + 1) % poly.size()];
          inside = (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]) >= 0;
        }
        if (!inside) continue;
        ++all;
        in += x * x + y * y <= radius * radius;
      }
    return all ? double(in) / double(all) : 0;
  }
};

TEST_F(GIGlossyRegionTest, ARegionAddsTheShareOfTheConeItCovers) {
  array_.hdriMode = 1;
  array_.hdriNormaliser = 1;
  group_.angle = 40;  // half angle 20 degrees
  const float r = std::tan(float(20 * kPi / 180));
  using Poly = std::vector<std::array<float, 2>>;
  struct Case {
    const char* name;
    Poly plane;  // counter-clockwise
  } cases[] = {
      {"all corners inside the cone", {{-0.3f * r, -0.3f * r}, {0.3f * r, -0.3f * r}, {0.3f * r, 0.3f * r}}},
      {"the disk inside the region", {{-2 * r, -2 * r}, {2 * r, -2 * r}, {2 * r, 2 * r}, {-2 * r, 2 * r}}},
      {"one edge cuts the disk", {{0.5f * r, -5 * r}, {5 * r, -5 * r}, {5 * r, 5 * r}, {0.5f * r, 5 * r}}},
      {"one edge cuts off the centre", {{-0.5f * r, -5 * r}, {5 * r, -5 * r}, {5 * r, 5 * r}, {-0.5f * r, 5 * r}}},
      {"one corner inside", {{0.2f * r, 0.1f * r}, {4 * r, 0.1f * r}, {4 * r, 4 * r}, {0.2f * r, 4 * r}}},
      {"a corner inside, centre covered", {{-0.3f * r, -0.2f * r}, {4 * r, -0.2f * r}, {4 * r, 4 * r}, {-0.3f * r, 4 * r}}},
      {"two corners inside", {{-0.4f * r, 0.3f * r}, {0.4f * r, 0.3f * r}, {0.4f * r, 3 * r}, {-0.4f * r, 3 * r}}},
      {"a thin strip across the disk", {{-3 * r, -0.2f * r}, {3 * r, -0.2f * r}, {3 * r, 0.3f * r}, {-3 * r, 0.3f * r}}},
      {"a triangle around the disk", {{-3 * r, -2 * r}, {3 * r, -2 * r}, {0, 4 * r}}},
      {"a triangle cutting the rim thrice", {{-1.1f * r, -0.7f * r}, {1.1f * r, -0.7f * r}, {0, 1.3f * r}}},
  };
  const float mirrors[][3] = {{0, 0, 1}, {1, 0, 0}, {0, 0.6f, 0.8f}};
  for (const float* m : mirrors) {
    std::copy(m, m + 3, array_.shadingNormal);
    std::copy(m, m + 3, array_.geometricNormal);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << " mirror " << m[0] << ' ' << m[1] << ' ' << m[2]);
      InitGlossy(&array_, 3, true, false, settings_, group_, m);
      CRayInfo ray;
      Region(m, c.plane, &ray);
      array_.glossy.SquareHDRI(ray);
      const double want = Covered(c.plane, r);
      EXPECT_NEAR(array_.glossy.hdriSum[0], want, 0.02 * want + 1e-3);
      EXPECT_FALSE(UEAborted());
    }
  }
}

TEST_F(GIGlossyRegionTest, RegionsAwayFromTheConeOrBehindTheHorizonAddNothingWrong) {
  array_.hdriMode = 1;
  array_.hdriNormaliser = 1;
  const float m[3] = {0, 0, 1};
  InitGlossy(&array_, 3, true, false, settings_, group_, m);
  // A small region far from the cone: nothing.
  CRayInfo ray;
  const float r = array_.glossy.coneTan;
  Region(m, {{10 * r, 10 * r}, {11 * r, 10 * r}, {11 * r, 11 * r}}, &ray);
  ray.hdriConeCos = std::cos(0.05f);
  ray.hdriConeSin = std::sin(0.05f);
  const float far[3] = {0.7f, 0.7f, 0.1414f};
  std::copy(far, far + 3, ray.worldDirection);
  array_.glossy.SquareHDRI(ray);
  EXPECT_EQ(array_.glossy.hdriSum[0], 0);
  // Corners at and behind the plane's horizon (c <= 0) with the cone's
  // centre in the region: a finite share, at most the whole colour.
  for (const float behind : {0.0f, -0.3f, -1.0f}) {
    SCOPED_TRACE(behind);
    InitGlossy(&array_, 3, true, false, settings_, group_, m);
    const float corners[4][3] = {{-1, -1, 0.5f}, {1, -1, 0.5f}, {1, 1, behind}, {-1, 1, behind}};
    array_.glossy.SquareHDRI(WideRegion(corners));
    EXPECT_TRUE(std::isfinite(array_.glossy.hdriSum[0]));
    EXPECT_GE(array_.glossy.hdriSum[0], 0);
    EXPECT_LE(array_.glossy.hdriSum[0], 1);
  }
  // A region reaching past the horizon: its near side still overlaps the
  // cone as much as the spherical region does (counted on the disk through
  // the planes of the region's edges).
  InitGlossy(&array_, 3, true, false, settings_, group_, m);
  const float corners[4][3] = {{-0.3f, -0.3f, 1}, {0.3f, -0.3f, 1}, {0.3f, 1, -0.3f}, {-0.3f, 1, -0.3f}};
  array_.glossy.SquareHDRI(WideRegion(corners));
  const int n = 800;
  std::int64_t in = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const float x = r * (2 * (i + 0.5f) / n - 1), y = r * (2 * (j + 0.5f) / n - 1);
      if (x * x + y * y > r * r) continue;
      const float v[3] = {x, y, 1};
      bool inside = true;
      for (int c = 0; c < 4 && inside; ++c) {
        const float* a = corners[c];
        const float* b = corners[(c + 1) % 4];
        const float e[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        inside = Dot(e, v) >= 0;
      }
      in += inside;
    }
  const double want = double(in) * (2 * r / n) * (2 * r / n);
  ASSERT_GT(want, 0.2);
  EXPECT_NEAR(array_.glossy.area.overlap, want, 0.1 * want);

  // Almost no environment light in the cone: no glossy rays.
  InitGlossy(&array_, 3, true, false, settings_, group_, m);
  array_.glossy.hdriSum[0] = 64 * 0.9e-4f;
  EXPECT_EQ(AddGlossyRays(&array_), 0);
  InitGlossy(&array_, 3, true, false, settings_, group_, m);
  array_.glossy.hdriSum[0] = 64 * 2e-4f;
  EXPECT_GT(AddGlossyRays(&array_), 0);
  EXPECT_NEAR(rays_[100].hdriColour[0], 2e-4f, 1e-9);
}

}  // namespace
