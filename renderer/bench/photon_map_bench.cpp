// Cost of the photon maps: the photon pass of a point light in a closed box
// of 12 quads holding a sphere (4 bounces) against bare CastRay calls of as
// many random rays in the same box, and balancing and
// searching a million photons, at 1 and 16 threads, against nanoflann's
// kd-tree build and radius search over the same photons and queries.  The
// goals are at least half the bare ray rate for the pass, and within twice
// nanoflann's times for balancing and searching at one thread.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#if __has_include(<nanoflann.hpp>)
#include <nanoflann.hpp>
// Set only where nanoflann's header is found; without it the two nanoflann benchmarks are neither
// compiled nor registered, and the rest still runs.
#define PHOTON_BENCH_NANOFLANN 1
#endif

#include "renderer/Source/CameraMain.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/BSPBuild.h"
#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/photons/PhotonGlue.h"
#include "renderer/Source/photons/PhotonManager.h"
#include "renderer/Source/photons/PhotonShooting.h"
#include "renderer/services/errors/UError.h"
#include "renderer/tests/ray_scene.h"

namespace {

constexpr std::int32_t kPhotons = 1000000;

// Owns the storage that theRayFrame reaches through raw pointers: the record pools, the traversal
// stacks, the tables of pointers to both, and the pool depths. It has to live, with its vectors
// unresized, for as long as rays are cast.
struct Frame {
  std::unique_ptr<RayScene> scene;
  std::vector<std::vector<RayRecord>> pools;
  std::vector<RayRecord*> poolTable;
  std::vector<std::uint32_t> depth;
  std::vector<std::unique_ptr<TraversalEntry[]>> stacks;
  std::vector<TraversalEntry*> stackTable;
  LightRec light{};
};

// A closed box from (-10, -10, -30) to (10, 10, -10), each wall two quads,
// with a sphere of radius 3 on its floor below the box's centre, where the
// light sits: every photon stays in the box until its bounces are spent.
void BoxWithSphere(RayScene* scene) {
  GroupRec* box = scene->AddGroup();
  const double lo[3] = {-10, -10, -30}, hi[3] = {10, 10, -10};
  for (int a = 0; a < 3; ++a) {
    // b and c are the two axes in the wall's plane. For a = 0 the walls stand at x = -10 and x =
    // 10, and each is split in y into -10..0 and 0..10 over the whole of z; 3 axes x 2 sides x 2
    // halves make the 12 quads.
    const int b = (a + 1) % 3, c = (a + 2) % 3;
    const double mid = 0.5 * (lo[b] + hi[b]);
    for (double side : {lo[a], hi[a]})
      for (const auto& [from, to] : {std::pair{lo[b], mid}, std::pair{mid, hi[b]}}) {
        auto corner = [&](double u, double v) {
          std::array<double, 3> p{};
          p[a] = side;
          p[b] = u;
          p[c] = v;
          return p;
        };
        const auto p0 = corner(from, lo[c]), p1 = corner(to, lo[c]), p2 = corner(to, hi[c]), p3 = corner(from, hi[c]);
        scene->AddFacet(box, {{p0[0], p0[1], p0[2]}, {p1[0], p1[1], p1[2]}, {p2[0], p2[1], p2[2]}, {p3[0], p3[1], p3[2]}});
      }
  }
  GroupRec* sphere = scene->AddGroup();
  const int rings = 16, segments = 24;
  // The lowest point is at y = -7 - 3 = -10, so the sphere touches the floor; its top, at y = -4,
  // stays 4 below the light.
  const double centre[3] = {0, -7, -20}, radius = 3;
  // 17 rows of 24 points. Rows 0 and 16 collapse onto the poles, and a row stops one step short of
  // the full turn, so its first point is not repeated.
  std::vector<Coord*> grid((rings + 1) * segments);
  for (int r = 0; r <= rings; ++r)
    for (int k = 0; k < segments; ++k) {
      const double th = M_PI * r / rings, ph = 2 * M_PI * k / segments;
      grid[r * segments + k] = scene->AddCoord(centre[0] + radius * std::sin(th) * std::cos(ph),
                                               centre[1] + radius * std::cos(th),
                                               centre[2] + radius * std::sin(th) * std::sin(ph));
    }
  scene->AddRingFacets(sphere, grid, rings, segments);
}

// Builds the scene, its tree and the per-thread ray state for `threads` threads. The result points
// to a static Frame that the next call overwrites, so one scene exists at a time.
Frame* Scene(int threads) {
  static Frame frame;
  UEInitialize();
  InitMemory(4ull << 30);
  gRenderScene = RenderScene{};
  RendererPreferences().threadCount = threads;
  omp_set_num_threads(threads);
  frame = Frame{};
  frame.scene = std::make_unique<RayScene>();
  BoxWithSphere(frame.scene.get());
  frame.scene->Finish();
  for (GroupRec* g = gRenderScene.firstGroup; g; g = g->next) {
    for (int k = 0; k < 3; ++k) g->attributes.word[k] = 0.7f;
    g->attributes.word[31] = 1;
    g->attributes.word[37] = 1;
  }
  RayTracerFrame& r = theRayFrame;
  // Cleared before the tables are hooked in, since clearing it later would wipe their pointers.
  r = RayTracerFrame{};
  for (int t = 0; t < threads; ++t) {
    // The table takes the address of the array itself, which stays put when the outer vector
    // grows.
    frame.stacks.emplace_back(new TraversalEntry[kTraversalDepth]());
    frame.stackTable.push_back(frame.stacks.back().get());
  }
  r.traversalStacks = frame.stackTable.data();
  BuildBSPTree();
  // The pools get their full size before their addresses are taken, so no later growth moves the
  // records.
  frame.pools.assign(threads, std::vector<RayRecord>(3));
  for (auto& p : frame.pools) frame.poolTable.push_back(p.data());
  frame.depth.assign(threads, 0);
  r.recursionDepth = 2;
  r.threadCount = static_cast<std::uint32_t>(threads);
  r.rayPools = frame.poolTable.data();
  r.poolDepth = frame.depth.data();
  InitThreads();
  for (int k = 0; k < 3; ++k) {
    // The middle of the scene's bounds, (0, 0, -20) for this box; it can be computed only once the
    // scene is finished.
    frame.light.position[k] = 0.5 * (gRenderScene.sceneBoundsMin[k] + gRenderScene.sceneBoundsMax[k]);
    frame.light.colour[k] = 1;
  }
  frame.light.intensity = 1;
  frame.light.direction[2] = 1;
  frame.light.matrix[0].m[0][0] = 1;
  return &frame;
}

// Undoes Scene and StartManager. The frame is cleared before the memory blocks are purged, so it
// keeps no pointers into them. FinishPhotonManager also runs here when no manager was started or
// when the last iteration has already finished it.
void Done() {
  FinishPhotonManager();
  FinishThreads();
  theRayFrame = RayTracerFrame{};
  PurgeMemoryBlocks(nullptr);
}

// Starts the manager with one light entry of a million photons. Scene must have run first: the
// entry keeps the address of the frame's light, and the thread count comes from the preferences
// set there.
void StartManager(Frame* f) {
  InitPhotonManager();
  PhotonLightEntry e;
  e.light = &f->light;
  e.flags = kPhotonStoreDirect;
  e.photonCount = kPhotons;
  e.nearDistance = 1;
  e.bounces = 4;
  e.energyBias = 1;
  // One block for each thread of the pass.
  for (std::int32_t t = 0; t < RendererPreferences().threadCount; ++t) {
    float r[2] = {0.1f, 0.1f};
    PhotonLightEntry::SetupDistBlock(e.blocks.AppendNew(), r);
  }
  f->light.photonMapIndex = 0;
  // The entry is moved into the manager, so `e` must not be used after this.
  thePhotonManager.Lights().Append(std::move(e));
}

// Starting and finishing the manager are part of the measured time. A fresh manager in each
// iteration keeps the stored count to that iteration's photons.
void BM_PhotonPass(benchmark::State& state) {
  Frame* f = Scene(static_cast<int>(state.range(0)));
  std::int64_t segments = 0;
  for (auto _ : state) {
    StartManager(f);
    benchmark::DoNotOptimize(thePhotonManager.StorePhotons());
    state.counters["stored"] = thePhotonManager.Stored();
    // In the closed box every segment ends in a stored hit.
    segments += thePhotonManager.Stored();
    FinishPhotonManager();
  }
  // The total divided by the elapsed time. This rate is the one to set against the items per
  // second of BM_CastRandomRays, as the items here are whole photons, which can have several
  // segments each.
  state.counters["segments"] = benchmark::Counter(double(segments), benchmark::Counter::kIsRate);
  state.SetItemsProcessed(state.iterations() * kPhotons);
  Done();
}

void BM_CastRandomRays(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  Frame* f = Scene(threads);
  for (auto _ : state) {
#pragma omp parallel for num_threads(threads) schedule(static)
    for (int n = 0; n < kPhotons; ++n) {
      // The seed depends on the index alone, so the rays are the same at 1 and 16 threads. The
      // product wraps at 32 bits: n = 2 gives 5308871522 - 4294967296 = 1013904226.
      std::uint32_t s = static_cast<std::uint32_t>(n) * 2654435761u;
      double d[3];
      const float up[3] = {0, 0, 1};
      DiffuseDirection(&s, up, d);
      // Directions are drawn about +z; turning every odd one round sends half of the rays the
      // other way.
      if (n & 1) d[2] = -d[2];
      RayRecord* r = NewRay(-1);
      InitRay(r, f->light.position, d, 0);
      benchmark::DoNotOptimize(CastRay(r));
      // A thread's pool has just three records, so the ray goes back before the next one is taken.
      DisposeRay(r);
    }
  }
  state.SetItemsProcessed(state.iterations() * kPhotons);
  Done();
}

// A million photon positions in a 20-unit cube, the same for every run.
std::vector<std::array<double, 3>> PhotonPositions() {
  // The fixed seed gives PhotonMap and nanoflann the same photons.
  std::mt19937 g(1);
  std::uniform_real_distribution<double> u(0, 20);
  std::vector<std::array<double, 3>> out(kPhotons);
  for (auto& p : out) p = {u(g), u(g), u(g)};
  return out;
}

// Stores the common positions with one power, direction and normal, so the photons differ in place
// alone. The positions are generated again on every call, which is why callers keep it out of the
// timing.
void FillMap(PhotonMap* map) {
  const std::uint8_t power[4] = {128, 128, 128, 129};
  const double dir[3] = {0, 0, -1};
  const float n[3] = {0, 0, 1};
  for (const auto& p : PhotonPositions()) map->Store(power, p.data(), dir, n, 0, false);
}

// The search queries and radius of BM_LocatePhotons.
constexpr float kSearchRadius = 0.5f;
std::array<float, 3> NextQuery(std::mt19937& g) {
  std::uniform_real_distribution<float> u(0, 20);
  // Braces evaluate their elements from left to right, so equal seeds give equal queries in both
  // search benchmarks.
  return {u(g), u(g), u(g)};
}

void BM_Balance(benchmark::State& state) {
  UEInitialize();
  InitMemory(4ull << 30);
  const int threads = static_cast<int>(state.range(0));
  RendererPreferences().threadCount = threads;
  omp_set_num_threads(threads);
  for (auto _ : state) {
    // Each iteration balances a newly filled map; filling and finishing it stay outside the
    // timing.
    state.PauseTiming();
    PhotonMap map;
    map.Init();
    FillMap(&map);
    state.ResumeTiming();
    benchmark::DoNotOptimize(map.Balance());
    state.PauseTiming();
    map.Finish();
    // The timer has to run again here because the library stops it itself after the last
    // iteration.
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kPhotons);
  PurgeMemoryBlocks(nullptr);
}

// Times single queries on one thread against a map that is filled and balanced once before the
// loop. Drawing the query is timed too, as it is in BM_NanoflannRadiusSearch.
void BM_LocatePhotons(benchmark::State& state) {
  UEInitialize();
  InitMemory(4ull << 30);
  RendererPreferences().threadCount = 1;
  PhotonMap map;
  map.Init();
  PhotonLightEntry e;
  float r[2] = {kSearchRadius, kSearchRadius};
  PhotonLightEntry::SetupDistBlock(e.blocks.AppendNew(), r);
  for (CPhotonDistVec& l : e.blocks[0].lists) l.ResizeEntries(257);
  for (CPhotonDistVec& l : e.blocks[0].lists) l.secondSize = 257;
  map.Lights().Append(std::move(e));
  FillMap(&map);
  map.Balance();
  // The same seed as in BM_NanoflannRadiusSearch, so both walk through one sequence of queries.
  std::mt19937 g(2);
  const float n[3] = {0, 0, 1};
  std::int64_t found = 0;
  for (auto _ : state) {
    const std::array<float, 3> query = NextQuery(g);
    const float* q = query.data();
    float M = 0;
    // The order matters: M is handed over by address here and its value goes into the search
    // below, after the block has been set up with the normal the photons were stored with.
    map.Lights()[0].InitSearch2(0, &M);
    map.Lights()[0].blocks[0].Setup(n, nullptr, nullptr, true);
    map.locate_raw_photons(1, q, M, 0);
    found += map.Lights()[0].blocks[0].lists[0].found;
  }
  // The mean number of photons per query, to be compared with nanoflann's counter of the same
  // name.
  state.counters["found"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
  map.Finish();
  PurgeMemoryBlocks(nullptr);
}

#ifdef PHOTON_BENCH_NANOFLANN
// nanoflann over the same photons: its point-cloud adaptor.
struct PhotonCloud {
  std::vector<std::array<float, 3>> points;
  std::size_t kdtree_get_point_count() const { return points.size(); }
  float kdtree_get_pt(std::size_t i, std::size_t d) const { return points[i][d]; }
  template <class Box>
  bool kdtree_get_bbox(Box&) const {
    // False makes nanoflann compute the bounding box from the points itself.
    return false;
  }
};
using PhotonKdTree =
    nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, PhotonCloud>, PhotonCloud, 3>;

PhotonCloud Cloud() {
  PhotonCloud cloud;
  for (const auto& p : PhotonPositions()) cloud.points.push_back({float(p[0]), float(p[1]), float(p[2])});
  return cloud;
}

void BM_NanoflannBuild(benchmark::State& state) {
  // The tree refers to the cloud without copying it, so the cloud must outlive every tree built
  // over it.
  const PhotonCloud cloud = Cloud();
  for (auto _ : state) {
    PhotonKdTree tree(3, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
    tree.buildIndex();
    benchmark::DoNotOptimize(&tree);
  }
  state.SetItemsProcessed(state.iterations() * kPhotons);
}

void BM_NanoflannRadiusSearch(benchmark::State& state) {
  const PhotonCloud cloud = Cloud();
  PhotonKdTree tree(3, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
  tree.buildIndex();
  std::mt19937 g(2);
  std::vector<std::pair<std::uint32_t, float>> hits;
  std::int64_t found = 0;
  for (auto _ : state) {
    const std::array<float, 3> q = NextQuery(g);
    hits.clear();
    // nanoflann's L2 distances are squared, so the radius is passed squared: 0.25 for 0.5.
    found += std::int64_t(tree.radiusSearch(q.data(), kSearchRadius * kSearchRadius, hits, nanoflann::SearchParams()));
  }
  // The density is 1000000 / 20^3 = 125 photons per cubic unit, so a search sphere of volume 0.524
  // wholly inside the cube holds about 65; queries near its faces find fewer.
  state.counters["found"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
}

BENCHMARK(BM_NanoflannBuild)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NanoflannRadiusSearch);
#endif

// The argument is the thread count. Real time is used because the CPU time measured by default is
// the main thread's alone and would miss the other workers.
BENCHMARK(BM_PhotonPass)->Arg(1)->Arg(16)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CastRandomRays)->Arg(1)->Arg(16)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Balance)->Arg(1)->Arg(16)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LocatePhotons);

}  // namespace
