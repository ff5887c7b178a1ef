/*
 * Follows a camera sample's two neighbour rays, one pixel away along each screen axis, to the hit
 * of a reflected ray. InitRayDifferential places them on a mirror, the reflection, transparency
 * and refraction steps store outgoing directions beside them, and AcceptRayDifferential picks
 * those up through the hit's parent link to write points and footprints. Each stage reads what the
 * one before left in the shader record, so the calls must keep this order. The oversampling and
 * the projection come from the shared gRenderScene, which the fixture fills.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ray_scene.h"
#include "ray_tracer_fixture.h"
#include "renderer/Source/Projection.h"
#include "renderer/Source/RayTracer/RayUtilities.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/ShadeContext.h"

namespace {

// A mirror at z = -5 facing the eye; camera focal 100 sub-samples, oversampling 4.
class RayDifferentialTest : public RayTracerTest {
 protected:
  void SetUp() override {
    RayTracerTest::SetUp();
    CameraProjection& p = gRenderScene.camera.projection;
    p.perspective = true;
    p.focal = 100;
    p.inverseFocal = 0.01;
    gRenderScene.SubsampleCount = 4;
    GroupRec* g = scene_.AddGroup();
    mirror_ = scene_.AddFacet(g, {{-5, -5, -5}, {5, -5, -5}, {5, 5, -5}, {-5, 5, -5}});
    // The mirror has one depth all over, so screen x and y contribute nothing and the constant is
    // -1 / -5 = 0.2.
    mirror_->depthPlane[0] = mirror_->depthPlane[1] = 0;
    mirror_->depthPlane[2] = 0.2;  // screen depth -1 / z
    sample_.facet = mirror_;
    sample_.group = g;
    sample_.position[2] = -5;
    sample_.normal[2] = 1;
    sample_.view[2] = 1;  // towards the eye
  }
  RayScene scene_;
  Facet* mirror_ = nullptr;
  ShaderVarsRec sample_{};
};

TEST_F(RayDifferentialTest, ScreenPointsGoBackOntoTheFacetAndTheDominantAxis) {
  double x = 1, y = -2, z = -5;
  PointPerspective(&x, &y, &z);
  double p[3];
  ScreenToFacetPoint(mirror_, &p[0], &p[1], &p[2], x, y);
  EXPECT_NEAR(p[0], 1, 1e-12);
  EXPECT_NEAR(p[1], -2, 1e-12);
  EXPECT_NEAR(p[2], -5, 1e-12);
  struct Case {
    double a, b, c;
    std::int32_t axis;
    bool sign;
  };
  // These cases pin ties and sign. Equal sizes go to axis 2 before the others, and to axis 0
  // before axis 1. The sign is true for a positive component on axis 0 but for a negative one on
  // axis 2.
  for (const Case& c : {Case{0, 0, -1, 2, true}, Case{1, 1, 1, 2, false}, Case{0.1, -2, 1, 1, false},
                        Case{3, -2, 1, 0, true}, Case{-3, 2, 1, 0, false}, Case{1, 1, 0.5, 0, true}}) {
    std::int32_t axis = -1;
    bool sign = false;
    DominantAxis(c.a, c.b, c.c, &axis, &sign);
    EXPECT_EQ(axis, c.axis) << c.a << " " << c.b << " " << c.c;
    EXPECT_EQ(sign, c.sign) << c.a << " " << c.b << " " << c.c;
  }
}

TEST_F(RayDifferentialTest, AMirrorCarriesTheNeighbourRaysAsTheirMirrorImages) {
  // At depth 5 and focal 100 one sub-sample spans 5 / 100 = 0.05, so four of them give 0.2.
  InitRayDifferential(&sample_);
  // One pixel (4 sub-samples) back along each screen axis, on the mirror
  // (screen x and y run against eye x and y in front of the camera).
  EXPECT_NEAR(sample_.differential[0].point[0], 4 * 5 / 100.0, 1e-12);
  EXPECT_NEAR(sample_.differential[0].point[1], 0, 1e-12);
  EXPECT_NEAR(sample_.differential[0].point[2], -5, 1e-12);
  EXPECT_NEAR(sample_.differential[1].point[1], 4 * 5 / 100.0, 1e-12);
  // Length 2 is deliberate: the carried directions must keep the size of the incoming ones,
  // whatever the length of the reflected ray.
  const double reflected[3] = {0, 0, 2};
  ReflectionRayDifferential(&sample_, reflected);
  for (const RayDifferential& d : sample_.differential) {
    EXPECT_NEAR(d.carried[0], d.direction[0], 1e-12);
    EXPECT_NEAR(d.carried[1], d.direction[1], 1e-12);
    EXPECT_NEAR(d.carried[2], -d.direction[2], 1e-12);
  }
  TransparencyRayDifferential(&sample_);
  EXPECT_EQ(sample_.differential[1].carried[1], sample_.differential[1].direction[1]);
  const double straight[3] = {0, 0, -1};
  // Going straight on with a ratio of 1 bends nothing, hence the exact comparison.
  RefractionRayDifferential(&sample_, straight, 1.0);
  EXPECT_EQ(sample_.differential[0].carried[0], sample_.differential[0].direction[0]);
}

TEST_F(RayDifferentialTest, TheHitOfASecondaryRayTakesItsFootprint) {
  InitRayDifferential(&sample_);
  const double reflected[3] = {0, 0, 1};
  ReflectionRayDifferential(&sample_, reflected);
  // The reflected rays meet a wall at z = 5 facing them.
  ShaderVarsRec hit{};
  // The hit has no differentials of its own yet; the carried directions are reached through this
  // link.
  hit.parent = &sample_;
  hit.position[2] = 5;
  hit.normal[2] = -1;
  for (std::int32_t oversampling : {1, 4}) {
    gRenderScene.SubsampleCount = oversampling;
    AcceptRayDifferential(&hit);
    for (int i = 0; i < 2; ++i) {
      const RayDifferential& d = hit.differential[i];
      EXPECT_NEAR(d.point[2], 5, 1e-12);
      // At oversampling 4, f = 1.75 / 4 = 0.4375, so the footprint lies 0.4375 of the way from the
      // hit to the neighbour's point.
      const double f = oversampling == 1 ? 1 : 1.75 / oversampling;
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(d.footprint[k], f * d.point[k] + (1 - f) * hit.position[k], 1e-12);
      if (oversampling == 1)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(d.footprint[k], d.point[k]);
    }
  }
  // Texture coordinates at the footprint corners: linear over the triangle.
  const double v0[3] = {-10, -10, 5}, v1[3] = {10, -10, 5}, v2[3] = {-10, 10, 5};
  const float t0[2] = {0, 0}, t1[2] = {1, 0}, t2[2] = {0, 1};
  hit.facet = mirror_;
  float a[2], b[2];
  // The footprints are those of the loop's last pass, at oversampling 4. U runs from 0 at x = -10
  // to 1 at x = 10, so x = 0 would give 0.5.
  CalcRayTracePosUV12(&hit, v0, v1, v2, t0, t1, t2, a, b);
  EXPECT_NEAR(a[0], (hit.differential[0].footprint[0] + 10) / 20, 1e-6);
  EXPECT_NEAR(b[1], (hit.differential[1].footprint[1] + 10) / 20, 1e-6);
}

}  // namespace
