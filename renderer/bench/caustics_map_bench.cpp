// Cost of the caustics: the caustic photons of a glass sphere over a floor
// under a parallel light (coverage buffers, emission, tracing and maps) per
// photon, and a caustics map lookup against a brute-force sum over the same
// map's photons, for a map of 10^5 photons.  The goal for the lookup is at
// least 20 times the brute force.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "renderer/Source/CameraMain.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/BSPBuild.h"
#include "renderer/Source/RayTracer/CausticsManager.h"
#include "renderer/Source/RayTracer/CausticsMap.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bridge/HostRecord.h"
#include "renderer/services/errors/UError.h"
#include "renderer/tests/ray_scene.h"

namespace {

constexpr std::uint32_t kMapPhotons = 100000;

// Runs first in each benchmark here, before a map or scene is built, so that scene and preference
// state of one benchmark does not carry into the next.
void Start() {
  UEInitialize();
  InitMemory(2ull << 30);
  gRenderScene = RenderScene{};
  // One thread matches the arrays of BM_CausticPhotonsOfASphere, which hold a single traversal
  // stack, ray pool and depth counter.
  RendererPreferences().threadCount = 1;
  FinishCaustics();
  InitFilter(-1.953);
}

// 10^5 photons spread over a 10 x 10 square, radius 0.1.
CPhotonMap* Map(GroupRec* g) {
  // The caller owns the map and deletes it after its loop.
  auto* map = new CPhotonMap;
  map->Init(g, 1, nullptr, 0.1);
  // The fixed seed gives the lookup and the brute force the same photons, so their times compare
  // like with like.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(0, 10);
  const float one[3] = {1, 1, 1};
  for (std::uint32_t i = 0; i < kMapPhotons; ++i) {
    const double p[3] = {u(rng), u(rng), 0};
    map->Store(p, one);
  }
  // Build comes after the last Store and before the first lookup.
  map->Build();
  map->normalisation = 1;
  return map;
}

// Points in the photons' own square, from a different seed so that they do not coincide with
// photons. With 1,000 photons per unit area and a radius of 0.1, a query has about 31 of the
// 100,000 within reach (1,000 * pi * 0.01), fewer at the border.
std::vector<std::array<double, 3>> Queries() {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(0, 10);
  std::vector<std::array<double, 3>> q(4096);
  for (auto& p : q) p = {u(rng), u(rng), 0};
  return q;
}

void BM_CausticsMapEval(benchmark::State& state) {
  Start();
  GroupRec g{};
  g.attributes.word[65] = g.attributes.word[67] = g.attributes.word[68] = 1;
  CPhotonMap* map = Map(&g);
  const auto queries = Queries();
  std::size_t i = 0;
  for (auto _ : state) {
    float c[3];
    benchmark::DoNotOptimize(map->Eval(&g, queries[i++ % queries.size()].data(), c, 0));
  }
  state.SetItemsProcessed(state.iterations());
  delete map;
}
BENCHMARK(BM_CausticsMapEval);

void BM_CausticsBruteForce(benchmark::State& state) {
  Start();
  GroupRec g{};
  CPhotonMap* map = Map(&g);
  const auto queries = Queries();
  std::size_t i = 0;
  const double r2 = map->radiusSquared;
  for (auto _ : state) {
    const auto& q = queries[i++ % queries.size()];
    float sum = 0;
    // Visits the whole map for each query, so the cost grows with the photon count and not with
    // the photons in reach.
    for (std::uint32_t k = 0; k < map->photons.Count(); ++k) {
      const CausticPhoton& p = map->photons[k];
      const double dx = q[0] - p.position[0], dy = q[1] - p.position[1], dz = q[2] - p.position[2];
      const double d2 = dx * dx + dy * dy + dz * dz;
      // The squared distance, as a share of the squared radius, picks the filter entry: at half
      // the radius the share is 0.25 and the entry 2500, at the rim 10000. One channel is enough
      // because Map stores equal power in all three.
      if (d2 <= r2) sum += p.power[0] * float(gCausticFilter[std::uint32_t(d2 * 10000 / r2)]);
    }
    benchmark::DoNotOptimize(sum);
  }
  // An item is one query here and in BM_CausticsMapEval, so the ratio of their item rates is the
  // speed-up that the goal speaks of.
  state.SetItemsProcessed(state.iterations());
  delete map;
}
BENCHMARK(BM_CausticsBruteForce);

// A flat-faceted glass sphere of radius 1 over a floor 1.5 below its centre,
// 100 cells across the sphere.
void BM_CausticPhotonsOfASphere(benchmark::State& state) {
  Start();
  auto scene = std::make_unique<RayScene>();
  GroupRec* floor = scene->AddGroup();
  floor->attributes.word[31] = 1;
  floor->attributes.word[68] = 1;
  scene->AddFacet(floor, {{-4, -4, 6.5}, {-4, 4, 6.5}, {4, 4, 6.5}, {4, -4, 6.5}});
  GroupRec* glass = scene->AddGroup(0, 4096);
  glass->attributes.word[37] = 1.5f;
  glass->attributes.word[65] = glass->attributes.word[66] = glass->attributes.word[67] = 1;
  const int rings = 48, segments = 96;
  std::vector<Coord*> grid((rings + 1) * segments);
  for (int r = 0; r <= rings; ++r)
    for (int k = 0; k < segments; ++k) {
      // Ring 0 is the pole nearest the floor, at z = 6 with the floor at 6.5; r = 24, k = 0 gives
      // the equator point (1, 0, 5). At both poles the 96 points of a ring fall together.
      const double th = M_PI * r / rings, ph = 2 * M_PI * k / segments;
      grid[r * segments + k] =
          scene->AddCoord(std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), 5 + std::cos(th));
    }
  scene->AddRingFacets(glass, grid, rings, segments);
  scene->AddCoord(0, 0, 0);
  scene->Finish();
  std::vector<TraversalEntry> stack(4096);
  TraversalEntry* stacks[1] = {stack.data()};
  RayTracerFrame& f = theRayFrame;
  f = RayTracerFrame{};
  f.threadCount = 1;
  f.traversalStacks = stacks;
  BuildBSPTree();
  // Nine records, one more than the recursion depth of 8.
  std::vector<RayRecord> pool(9);
  RayRecord* pools[1] = {pool.data()};
  std::uint32_t depth[1] = {0};
  f.recursionDepth = 8;
  f.rayPools = pools;
  f.poolDepth = depth;
  LightRec light{};
  light.flags = kLightParallel;
  light.colour[0] = light.colour[1] = light.colour[2] = 1;
  light.direction[2] = -1;
  light.matrix[0].m[0][0] = 1;
  light.photonReals[0] = 2500;
  std::uint64_t photons = 0;
  for (auto _ : state) {
    // Clears the maps of the previous pass from both groups and from gCausticMaps, so that each
    // pass starts alike.
    floor->photonMaps = glass->photonMaps = nullptr;
    gCausticMaps = nullptr;
    CCausticsManager m;
    m.light = &light;
    benchmark::DoNotOptimize(m.Exec());
    photons += m.photonsToCreate;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(photons));
  // The frame holds pointers to the local stack, pool and depth arrays, so it is reset before they
  // go out of scope.
  theRayFrame = RayTracerFrame{};
}
BENCHMARK(BM_CausticPhotonsOfASphere)->Unit(benchmark::kMillisecond);

}  // namespace
