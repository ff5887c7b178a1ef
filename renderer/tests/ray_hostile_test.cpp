#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "ray_scene.h"
#include "ray_tracer_fixture.h"
#include "renderer/Source/RayTracer/BSPBuild.h"
#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/UMemory.h"

namespace {

class RayHostileGeometryTest : public RayTracerTest {};

// Axis-aligned quads (box faces, floors) of random size scattered in a cube
// of side `scale`: their planes lie exactly on the cuts made just outside
// them, where a hit point's rounding matters.
void AlignedQuads(RayScene* scene, double scale, std::uint32_t count, std::uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  GroupRec* g = scene->AddGroup();
  for (std::uint32_t i = 0; i < count; ++i) {
    const int axis = static_cast<int>(i % 3);
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    double lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
      lo[k] = (unit(rng) - 0.5) * scale;
      hi[k] = lo[k] + unit(rng) * scale * 0.2;
    }
    hi[axis] = lo[axis];
    double c[4][3];
    const bool su[4] = {false, true, true, false}, sv[4] = {false, false, true, true};
    for (int j = 0; j < 4; ++j) {
      for (int k = 0; k < 3; ++k) c[j][k] = lo[k];
      c[j][u] = su[j] ? hi[u] : lo[u];
      c[j][v] = sv[j] ? hi[v] : lo[v];
    }
    scene->AddFacet(g, {{c[0][0], c[0][1], c[0][2]},
                        {c[1][0], c[1][1], c[1][2]},
                        {c[2][0], c[2][1], c[2][2]},
                        {c[3][0], c[3][1], c[3][2]}});
  }
}

// Tree and brute force must meet the same facet at every scale of scene.
TEST_F(RayHostileGeometryTest, TreeAndBruteForceAgreeAtHugeAndTinyScales) {
  for (double scale : {1.0, 1e8, 1e30}) {
    SCOPED_TRACE(scale);
    RayScene scene;
    AlignedQuads(&scene, scale, 600, 5);
    scene.Finish();
    PurgeMemoryBlocks(nullptr);
    UseThreads(1);
    BuildBSPTree();
    ASSERT_FALSE(UEAborted());
    ASSERT_NE(theRayFrame.bspRoot, 0u);
    const RayTracerFrame& f = theRayFrame;
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::uint32_t wrong = 0, hits = 0;
    for (int i = 0; i < 20000; ++i) {
      double o[3], d[3];
      // Axis-parallel rays from inside the box hit the aligned quads head on.
      for (int k = 0; k < 3; ++k) {
        o[k] = (f.sceneBoxMin[k] + f.sceneBoxMax[k]) / 2 + unit(rng) * (f.sceneBoxMax[k] - f.sceneBoxMin[k]) / 2;
        d[k] = 0;
      }
      d[i % 3] = i % 2 ? 1 : -1;
      RayRecord a{}, b{};
      PrepareRay(&a, o, d, 1e300);
      PrepareRay(&b, o, d, 1e300);
      const bool treeHit = CastRay(&a), bruteHit = BruteForceCast(&b, scene.AllFacets());
      hits += bruteHit;
      if (treeHit != bruteHit || (treeHit && a.hitFacet != b.hitFacet)) {
        if (++wrong < 4)
          ADD_FAILURE() << "ray " << i << " tree " << treeHit << " " << a.hitDistance << " brute " << bruteHit << " "
                        << b.hitDistance;
      }
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_GT(hits, 1000u);
  }
}

}  // namespace
