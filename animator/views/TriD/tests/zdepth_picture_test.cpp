// The reference scenes drawn by the z-buffer engine into an off-screen
// port, against golden PNGs (within 2 levels per channel).
#include <gtest/gtest.h>

#include "framework/tests/golden_image.h"
#include "trid_test_scenes.h"
#include "zdepth_test_support.h"

namespace {

using namespace trid_test;

::testing::AssertionResult Draws(TestScene scene, const char* golden) {
  // The port, the image and the resources are declared before the engine, so all of them outlive
  // it: the engine's destructor still calls its port to detach itself.
  ImageBuffer image(FWRect(0, 0, 160, 120), 32);
  TriD_OffscreenPort port(&image);
  TestSceneResources resources;
  {
    // The inner block ends the engine's life before the pixels are compared, so the golden check
    // reads the image after the engine's teardown and the drawing is finished in either case.
    TriD_ZDepth engine(&port);
    DrawTestScene(engine, scene, resources);
  }
  return MatchesGolden(golden, image.GetPixels(), 160, 120, image.GetRowBytes(), 2);
}

TEST(ZDepthPicture, CubeUnlitOrthographic) {
  EXPECT_TRUE(Draws(TestScene::kCubeUnlitOrthographic, "zdepth_cube"));
}

TEST(ZDepthPicture, SphereLitByThreeLights) {
  EXPECT_TRUE(Draws(TestScene::kSphereThreeLights, "zdepth_sphere"));
}

TEST(ZDepthPicture, TexturesOutlinesAndPoints) {
  EXPECT_TRUE(Draws(TestScene::kTexturesLinesPoints, "zdepth_textures"));
}

TEST(ZDepthPicture, ImagesAndFog) { EXPECT_TRUE(Draws(TestScene::kImagesAndFog, "zdepth_images_fog")); }

}  // namespace
