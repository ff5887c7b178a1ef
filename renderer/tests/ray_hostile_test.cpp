#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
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

// Casts random rays (origins inside, outside and far away) through the tree
// and by brute force; answers the disagreements.
std::uint32_t Disagreements(RayScene* scene, std::uint32_t rays, std::uint32_t* hits) {
  const RayTracerFrame& f = theRayFrame;
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::uint32_t wrong = 0;
  *hits = 0;
  for (std::uint32_t i = 0; i < rays; ++i) {
    double o[3], target[3], d[3];
    const double spread = i % 3 == 0 ? 1 : i % 3 == 1 ? 3 : 1e12;
    // Origins in a cube about the box, so that flat scenes are met too.
    double reach = 0;
    for (int k = 0; k < 3; ++k) reach = std::max(reach, (f.sceneBoxMax[k] - f.sceneBoxMin[k]) / 2);
    for (int k = 0; k < 3; ++k) {
      const double centre = (f.sceneBoxMin[k] + f.sceneBoxMax[k]) / 2, half = (f.sceneBoxMax[k] - f.sceneBoxMin[k]) / 2;
      o[k] = centre + unit(rng) * reach * spread;
      target[k] = centre + unit(rng) * half;
      d[k] = target[k] - o[k];
    }
    // Every eighth ray runs along an axis.
    if (i % 8 == 0) d[(i / 8) % 3] = 0, d[(i / 8 + 1) % 3] = 0;
    RayRecord a{}, b{};
    PrepareRay(&a, o, d, std::numeric_limits<double>::max());
    PrepareRay(&b, o, d, std::numeric_limits<double>::max());
    const bool treeHit = CastRay(&a), bruteHit = BruteForceCast(&b, scene->AllFacets());
    *hits += bruteHit;
    if (treeHit && !std::isfinite(a.hitDistance + a.hitU + a.hitV)) ++wrong;
    // Hits within the hit window are one surface (facets meeting at an edge,
    // a pleated fan): the first found answers, and the orders differ.
    const bool tie = treeHit && bruteHit && std::fabs(a.hitDistance - b.hitDistance) <= 2e-6 * b.hitDistance;
    if (treeHit != bruteHit || (treeHit && a.hitFacet != b.hitFacet && !tie)) {
      if (++wrong < 4)
        ADD_FAILURE() << "ray " << i << " tree " << treeHit << " " << a.hitDistance << " brute " << bruteHit << " "
                      << b.hitDistance;
    }
  }
  return wrong;
}

struct HostileScene {
  const char* name;
  void (*make)(RayScene*);
  bool hits;  // whether random rays can meet it
};

// Scenes no split separates well, or whose numbers strain the tests: every
// build ends without error within the depth limit, lists every facet, and
// casts as brute force does.
TEST_F(RayHostileGeometryTest, PathologicalScenesBuildAndCastAsBruteForce) {
  const HostileScene scenes[] = {
      {"identical facets",
       [](RayScene* s) {
         GroupRec* g = s->AddGroup();
         for (int i = 0; i < 3000; ++i) s->AddFacet(g, {{-1, -1, -5}, {1, -1, -5}, {0, 1, -5}});
       },
       true},
      {"one plane",
       [](RayScene* s) {
         GroupRec* g = s->AddGroup();
         std::mt19937 rng(3);
         std::uniform_real_distribution<double> u(-10, 10);
         for (int i = 0; i < 5000; ++i) {
           const double x = u(rng), y = u(rng);
           s->AddFacet(g, {{x, y, -5}, {x + 0.3, y, -5}, {x, y + 0.3, -5}});
         }
       },
       true},
      {"fan around one vertex",
       [](RayScene* s) {
         GroupRec* g = s->AddGroup();
         Coord* hub = s->AddCoord(0, 0, -5);
         const int n = 6000;
         std::vector<Coord*> rim;
         for (int i = 0; i < n; ++i)
           rim.push_back(s->AddCoord(std::cos(2 * M_PI * i / n) * 4, std::sin(2 * M_PI * i / n) * 4, -5 + (i % 2)));
         for (int i = 0; i < n; ++i) s->AddFacetOn(g, {hub, rim[i], rim[(i + 1) % n]});
       },
       true},
      {"slivers",
       [](RayScene* s) {
         GroupRec* g = s->AddGroup();
         std::mt19937 rng(4);
         std::uniform_real_distribution<double> u(-10, 10);
         for (int i = 0; i < 4000; ++i) {
           const double x = u(rng), y = u(rng), z = u(rng);
           s->AddFacet(g, {{x, y, z}, {x + 5, y + 1e-9, z}, {x + 10, y, z + 3}});
         }
       },
       true},
      {"huge (1e60)",
       [](RayScene* s) {
         GroupRec* g = s->AddGroup();
         s->AddFacet(g, {{-1e60, -1e60, 1e60}, {1e60, -1e60, 1e60}, {0, 1e60, 1e60}});
         for (int i = 0; i < 40; ++i) {
           const double z = -1e60 + i * 1e58;
           s->AddFacet(g, {{-1e60, -1e60, z}, {1e60, -1e60, z}, {0, 1e60, z}});
         }
       },
       true},
      {"near the largest double (planes overflow: never hit)",
       [](RayScene* s) {
         GroupRec* g = s->AddGroup();
         s->AddFacet(g, {{-1e307, -1e307, 1e307}, {1e307, -1e307, 1e307}, {0, 1e307, 1e307}});
         for (int i = 0; i < 40; ++i) {
           const double z = -1e307 + i * 1e305;
           s->AddFacet(g, {{-1e307, -1e307, z}, {1e307, -1e307, z}, {0, 1e307, z}});
         }
       },
       false},
      {"tiny",
       [](RayScene* s) {
         GroupRec* g = s->AddGroup();
         std::mt19937 rng(6);
         std::uniform_real_distribution<double> u(-1e-30, 1e-30);
         for (int i = 0; i < 2000; ++i) {
           const double x = u(rng), y = u(rng), z = u(rng);
           s->AddFacet(g, {{x, y, z}, {x + 1e-31, y, z}, {x, y + 1e-31, z}});
         }
       },
       false},
  };
  for (const HostileScene& c : scenes) {
    SCOPED_TRACE(c.name);
    for (std::int32_t threads : {1, 8}) {
      SCOPED_TRACE(threads);
      RayScene scene;
      c.make(&scene);
      scene.Finish();
      PurgeMemoryBlocks(nullptr);
      UseThreads(threads);
      BuildBSPTree();
      ASSERT_FALSE(UEAborted());
      ASSERT_NE(theRayFrame.bspRoot, 0u);
      bool listed = false;
      const TreeFacts facts = CheckTree(scene.AllFacets(), &listed);
      EXPECT_TRUE(listed);
      EXPECT_LE(facts.maxDepth, 48u);
      EXPECT_TRUE(facts.facetsInBoxes);
      std::uint32_t hits = 0;
      EXPECT_EQ(Disagreements(&scene, 2500, &hits), 0u);
      if (c.hits) EXPECT_GT(hits, 100u);
    }
  }
}

}  // namespace
