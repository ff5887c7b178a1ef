// Cameras and projection of the z-buffer engine: Project, Unproject and
// ProjectWithDepth agree with what is drawn.
#include <gtest/gtest.h>

#include <cmath>

#include "zdepth_test_support.h"

namespace {

using namespace trid_test;

// Position, direction and up all lie off the axes, so a swapped axis or a wrong sign in the view
// transform changes the results.
TriD_CameraRecord Perspective(float vShift, float hShift) {
  TriD_CameraRecord c;
  c.position = {0.5f, -0.3f, 6};
  c.direction = {-0.05f, 0.04f, -1};
  c.up = {0.1f, 1, 0};
  c.perspective = 1;
  c.SetFrustum(-0.6f, 0.6f, -0.45f, 0.45f, 0.2f, 50.0f);
  c.verticalShift = vShift, c.horizontalShift = hShift;
  return c;
}

// The left and top values place the port in its window; where they are not zero, window
// coordinates and image pixels differ by that offset.
struct CameraCase {
  const char* name;
  int width, height, left, top;
  TriD_CameraRecord camera;
};

std::vector<CameraCase> Cases() {
  TriD_CameraRecord ortho = PixelCamera(10, 10);
  // Replaces the frustum but keeps the eye at z = 10 looking down -z. Six units across 151 pixels
  // and four down 99 make the two scales slightly different, so they cannot be exchanged
  // unnoticed.
  ortho.SetFrustum(-3, 3, -2, 2, 0.1f, 30);
  return {
      {"perspective, even size", 160, 120, 0, 0, Perspective(0, 0)},
      {"perspective with shifts, odd size", 161, 117, 0, 0, Perspective(0.1f, -0.15f)},
      {"perspective, port placed in its window", 90, 71, 13, 7, Perspective(-0.05f, 0.2f)},
      {"orthographic, odd size", 151, 99, 0, 0, ortho},
  };
}

TEST(ZDepthProjection, UnprojectThenProjectGivesThePointBack) {
  for (const CameraCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    ZEngine z(c.width, c.height, c.left, c.top);
    z.engine.SetCamera(c.camera);
    z.Begin();
    for (float fx : {0.1f, 0.5f, 0.83f})
      for (float fy : {0.2f, 0.5f, 0.9f}) {
        Fpoint2 p;
        // Window coordinates include the port's offset: in the 90 by 71 port at (13, 7), fractions
        // 0.1 and 0.5 give (22, 42.5).
        p.Set(c.left + fx * c.width, c.top + fy * c.height);
        const Fxyz world = z.engine.Unproject(p);
        Fpoint2 back;
        ASSERT_TRUE(z.engine.Project(world, back));
        EXPECT_NEAR(back.x, p.x, 0.01f);
        EXPECT_NEAR(back.y, p.y, 0.01f);
      }
    z.End();
  }
}

// A one-pixel point drawn at a vertex lands on the pixel Project answers.
TEST(ZDepthProjection, DrawnPointLandsOnProjectedPixel) {
  for (const CameraCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Fxyz vertices[] = {{0.2f, 0.1f, 0.3f}, {-0.7f, 0.4f, -1.0f}, {0.9f, -0.6f, 1.2f}};
    for (const Fxyz& v : vertices) {
      // A new engine for each vertex keeps earlier points out of the count of lit pixels below.
      ZEngine z(c.width, c.height, c.left, c.top);
      z.engine.SetCamera(c.camera);
      z.Begin();
      Fpoint2 p;
      ASSERT_TRUE(z.engine.Project(v, p));
      z.engine.BeginPrimitive(1);
      z.engine.Vertex3(v.x, v.y, v.z);
      z.engine.EndPrimitive();
      z.End();
      ASSERT_EQ(z.CountLit(), 1);
      // Project answers in window coordinates while the image is indexed from zero, so the offset
      // comes off after rounding down: x = 22.7 with left = 13 is column 9.
      EXPECT_TRUE(z.Lit(int(std::floor(p.x)) - c.left, int(std::floor(p.y)) - c.top))
          << "projected to " << p.x << ", " << p.y;
    }
  }
}

TEST(ZDepthProjection, FieldOfViewAndDepth) {
  TriD_CameraRecord c;
  c.perspective = 1;
  c.SetFrustum(-1.5f, 1.5f, -1, 1, 1, 9);
  // The half height of 1 at near distance 1 gives 2 * atan(1), which is 90 degrees; the aspect is
  // 3 / 2.
  EXPECT_NEAR(c.FieldOfView(), 90.0, 1e-6);
  EXPECT_NEAR(c.Aspect(), 1.5, 1e-6);

  ZEngine z;
  TriD_CameraRecord ortho = PixelCamera(160, 120);
  ortho.SetFrustum(-80, 80, -60, 60, 2, 12);
  z.engine.SetCamera(ortho);
  z.Begin();
  Fxyz out;
  ASSERT_TRUE(z.engine.ProjectWithDepth({0, 0, 10 - 2}, out));  // on the near plane
  EXPECT_NEAR(out.z, 0.0f, 1e-6f);
  ASSERT_TRUE(z.engine.ProjectWithDepth({0, 0, 10 - 12}, out));  // on the far plane
  EXPECT_NEAR(out.z, 1.0f, 1e-6f);
  z.End();

  // A perspective point not beyond the near plane answers false and leaves
  // the output alone.
  ZEngine p;
  p.engine.SetCamera(Perspective(0, 0));
  p.Begin();
  Fpoint2 untouched;
  untouched.Set(-7, -7);
  // The point is 0.1 in front of the eye along z, short of the near distance of 0.2; the one at
  // 0.3 below is just past it, even with the slightly tilted direction.
  EXPECT_FALSE(p.engine.Project({0.5f, -0.3f, 6 - 0.1f}, untouched));
  EXPECT_EQ(untouched.x, -7.0f);
  EXPECT_TRUE(p.engine.Project({0.5f, -0.3f, 6 - 0.3f}, untouched));
  p.End();
}

}  // namespace
