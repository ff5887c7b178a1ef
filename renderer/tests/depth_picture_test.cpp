/*
 * Renders a small depth picture of a generated scene twice, casting each pixel's ray through the
 * BSP tree and against all facets by brute force. The two pictures must match byte for byte before
 * the tree's picture is compared with the stored PNG or, on request, replaces it.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "ray_scene.h"
#include "ray_tracer_fixture.h"
#include "renderer/Source/RayTracer/BSPBuild.h"
#include "renderer/Source/RayTracer/OmpSync.h"
#include "renderer/Source/RayTracer/RayGeometry.h"

namespace {

using DepthPictureTest = RayTracerTest;

constexpr int kWidth = 160, kHeight = 120;

// Grey from the hit distance: near is light, the background black.
std::uint8_t Grey(bool hit, double t) {
  if (!hit) return 0;
  const double g = 255 * (1 - (t - 10) / 25);
  // A hit never falls below 16, so 0 always means a miss: distance 10 gives 255, 22.5 gives 128,
  // and 35 or more gives 16.
  return static_cast<std::uint8_t>(std::lround(std::clamp(g, 16.0, 255.0)));
}

TEST_F(DepthPictureTest, TheGeneratedSceneSeenThroughTheTreeEqualsBruteForceAndItsGoldenPicture) {
  RayScene scene;
  scene.Generated();
  scene.Finish();
  // Matches the loop's num_threads, so the thread numbers given to PrepareRay stay within 0 to 3.
  UseThreads(4);
  BuildBSPTree();
  ASSERT_FALSE(UEAborted());
  std::vector<std::uint8_t> tree(kWidth * kHeight), brute(kWidth * kHeight);
  int fork = 0, join = 0;
  SyncRelease(&fork);
#pragma omp parallel for schedule(dynamic) num_threads(4)
  for (int y = 0; y < kHeight; ++y) {
    SyncAcquire(&fork);
    const std::uint32_t thread = static_cast<std::uint32_t>(omp_get_thread_num());
    for (int x = 0; x < kWidth; ++x) {
      const double o[3] = {0, 2, 0};
      // Rays pass through pixel centres; y is negated so row 0 looks up, and -0.2 tilts the view
      // down.
      double d[3] = {(x - kWidth / 2 + 0.5) / 120.0, -(y - kHeight / 2 + 0.5) / 120.0 - 0.2, -1};
      const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
      for (double& c : d) c /= l;
      RayRecord a{}, b{};
      PrepareRay(&a, o, d, 1e3, 0x7, thread);
      PrepareRay(&b, o, d, 1e3, 0x7, thread);
      const bool ha = CastRay(&a), hb = BruteForceCast(&b, scene.AllFacets());
      tree[y * kWidth + x] = Grey(ha, a.hitDistance);
      brute[y * kWidth + x] = Grey(hb, b.hitDistance);
    }
    SyncRelease(&join);
  }
  SyncAcquire(&join);
  ASSERT_EQ(tree, brute);

  const std::string path = std::string(TEST_DATA_DIR) + "/golden/ray_depth_generated.png";
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (const char* update = std::getenv("SUITE_UPDATE_GOLDEN"); update && *update == '1') {
    image.width = kWidth;
    image.height = kHeight;
    image.format = PNG_FORMAT_GRAY;
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, tree.data(), 0, nullptr)) << image.message;
    return;
  }
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path << " (SUITE_UPDATE_GOLDEN=1 writes it)";
  // Set after the header read, which fills in the file's own format; PNG_IMAGE_SIZE and the
  // finishing read then use one byte per pixel.
  image.format = PNG_FORMAT_GRAY;
  ASSERT_EQ(int(image.width), kWidth);
  ASSERT_EQ(int(image.height), kHeight);
  std::vector<std::uint8_t> golden(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, golden.data(), 0, nullptr)) << image.message;
  int worst = 0, hits = 0;
  for (int i = 0; i < kWidth * kHeight; ++i) {
    worst = std::max(worst, std::abs(int(tree[i]) - int(golden[i])));
    hits += tree[i] != 0;
  }
  EXPECT_LE(worst, 1);
  // More than 4800 of the 19200 pixels must hit, so matching but nearly empty pictures fail.
  EXPECT_GT(hits, kWidth * kHeight / 4);
}

}  // namespace
