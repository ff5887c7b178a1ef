// CastRay against Embree 3's rtcIntersect1 on the same facets and the same
// rays: the Stanford bunny in a room of 12 quads, that bunny refined by
// three midpoint splits, and a 500 x 500 quad height field; the 1,048,576
// primary rays of a 1024 x 1024 camera and as many random rays; 1 and 16
// threads.  Each benchmark reports rays per second; the CastRay ones also
// the ratio to Embree (the median of five runs of each side by side, with the
// lowest and highest) and both build times, and fail when the two disagree
// (another facet, or t off by more than 1e-4 relative) on more than 0.01 %
// of the rays.
//
// Beside them, CastRay with each leaf test path against the records tested one
// by one, and where the walk's visits of a ray go.
//
// The opaque shadow walk against rtcOccluded1 on the same scenes: segments
// from the primary hits to one point light, and 16 segments from every
// fourth hit to the points of a 4 x 4 grid over a 1 x 1 rectangle there;
// reported as segments per second.  A segment on which the two disagree is
// judged by an exact test in double precision against every facet: it fails
// the benchmark when that test sides with Embree; the others are Embree's
// single precision (counted apart by where they come from: its own start
// facet met past tnear, a hit within its tnear of an end, a facet it meets
// within rounding).
#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "renderer/Source/CameraMain.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/ReflectionRays.h"
#include "renderer/Source/RayTracer/ShadowRays.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/RayTracer/BSPBuild.h"
#include "renderer/Source/RayTracer/BSPWalk.h"
#include "renderer/Source/RayTracer/LeafFacets.h"
#include "renderer/Source/RayTracer/RayGeometry.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/UMemory.h"
#include "renderer/services/errors/UError.h"
#include "renderer/bench/raycast/bench_scenes.h"
#include "renderer/bench/raycast/shadow_reference.h"
#include "renderer/tests/ray_scene.h"

namespace {

constexpr int kSide = 1024;
constexpr std::size_t kRays = std::size_t(kSide) * kSide;

enum RayKind { kPrimary = 0, kRandom = 1 };

struct Camera {
  double eye[3];
  double target[3];
};

// One scene in both engines, with the rays of both kinds.
struct Bench {
  RayScene scene;
  RTCDevice device = nullptr;
  RTCScene embree = nullptr;
  std::vector<Facet*> geometryFacets[2];  // by Embree geometry id: primitive -> facet
  Camera camera;
  std::vector<std::array<double, 6>> rays[2];
  double embreeBuild = 0;
  const GroupRec* firstGroup = nullptr;  // of its scene, as the tree's build finds it
  bool ready = false;
  std::string problem;
};

Bench* gBenches[3] = {};
std::vector<std::unique_ptr<TraversalEntry[]>> gStacks;
std::vector<TraversalEntry*> gStackTable;

void MakeRays(Bench* b) {
  const RayTracerFrame& f = theRayFrame;
  auto& primary = b->rays[kPrimary];
  primary.resize(kRays);
  double forward[3], right[3], up[3] = {0, 1, 0};
  for (int k = 0; k < 3; ++k) forward[k] = b->camera.target[k] - b->camera.eye[k];
  auto normalize = [](double* v) {
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int k = 0; k < 3; ++k) v[k] /= l;
  };
  normalize(forward);
  right[0] = forward[1] * up[2] - forward[2] * up[1];
  right[1] = forward[2] * up[0] - forward[0] * up[2];
  right[2] = forward[0] * up[1] - forward[1] * up[0];
  normalize(right);
  up[0] = right[1] * forward[2] - right[2] * forward[1];
  up[1] = right[2] * forward[0] - right[0] * forward[2];
  up[2] = right[0] * forward[1] - right[1] * forward[0];
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const double sx = (x + 0.5) / kSide * 2 - 1, sy = 1 - (y + 0.5) / kSide * 2;
      auto& r = primary[std::size_t(y) * kSide + x];
      double d[3];
      for (int k = 0; k < 3; ++k) d[k] = forward[k] + 0.6 * (sx * right[k] + sy * up[k]);
      normalize(d);
      for (int k = 0; k < 3; ++k) {
        r[k] = b->camera.eye[k];
        r[3 + k] = d[k];
      }
    }
  auto& random = b->rays[kRandom];
  random.resize(kRays);
  std::mt19937 rng(17);
  std::uniform_real_distribution<double> unit(0, 1);
  for (auto& r : random) {
    double d[3];
    for (int k = 0; k < 3; ++k) {
      r[k] = f.sceneBoxMin[k] + unit(rng) * (f.sceneBoxMax[k] - f.sceneBoxMin[k]);
      d[k] = unit(rng) * 2 - 1;
    }
    normalize(d);
    for (int k = 0; k < 3; ++k) r[3 + k] = d[k];
  }
}

void EmbreeScene(Bench* b) {
  b->device = rtcNewDevice(nullptr);
  b->embree = rtcNewScene(b->device);
  rtcSetSceneBuildQuality(b->embree, RTC_BUILD_QUALITY_HIGH);
  AttachFacets(b->device, b->embree, b->scene.AllFacets(), b->geometryFacets);
  const auto start = std::chrono::steady_clock::now();
  rtcCommitScene(b->embree);
  b->embreeBuild = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double BuildTree(std::int32_t threads) {
  RendererPreferences().threadCount = threads;
  gStacks.clear();
  gStackTable.clear();
  for (std::int32_t t = 0; t < threads; ++t) {
    gStacks.emplace_back(new TraversalEntry[kTraversalDepth]());
    gStackTable.push_back(gStacks.back().get());
  }
  PurgeMemoryBlocks(nullptr);
  theRayFrame = RayTracerFrame{};
  theRayFrame.traversalStacks = gStackTable.data();
  const auto start = std::chrono::steady_clock::now();
  BuildBSPTree();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Bench* Get(int kind) {
  if (Bench* made = gBenches[kind]) {
    // An argument product goes through the scenes in turn and comes back to
    // one made before: its groups go back to the scene the tree is built from.
    if (made->ready && gRenderScene.firstGroup != made->firstGroup) made->scene.Finish();
    return made;
  }
  auto* b = new Bench;
  gBenches[kind] = b;
  UEInitialize();
  InitMemory(8ull << 30);
  SetBSPBudgetOverride(4ll << 30);
  gRenderScene = RenderScene{};
  b->problem = MakeBenchScene(static_cast<SceneKind>(kind), &b->scene);
  if (!b->problem.empty()) return b;
  b->camera = kind == kHeightField ? Camera{{0, 4, -8}, {0, -2, -22}} : Camera{{0, 1, -8}, {0, 0, -20}};
  b->scene.Finish();
  b->firstGroup = gRenderScene.firstGroup;
  BuildTree(1);
  MakeRays(b);
  EmbreeScene(b);
  b->ready = true;
  return b;
}

// The scene of `kind`, or null with the benchmark skipped for its problem.
Bench* ReadyBench(benchmark::State& state, int kind) {
  Bench* b = Get(kind);
  if (!b->ready) {
    state.SkipWithError(b->problem.c_str());
    return nullptr;
  }
  if (gRenderScene.firstGroup != b->firstGroup) {
    state.SkipWithError("the tree would be built from another scene's groups");
    return nullptr;
  }
  return b;
}

struct Outcome {
  bool hit;
  const Facet* facet;
  double t;
};

void CastAll(Bench* b, RayKind kind, std::int32_t threads, std::vector<Outcome>* out) {
  const auto& rays = b->rays[kind];
  const double maximum = 4 * theRayFrame.sceneDiameter;
#pragma omp parallel for schedule(dynamic, 1024) num_threads(threads)
  for (std::int64_t i = 0; i < std::int64_t(rays.size()); ++i) {
    RayRecord ray;
    PrepareRay(&ray, rays[i].data(), rays[i].data() + 3, maximum, 0x7,
               static_cast<std::uint32_t>(omp_get_thread_num()));
    const bool hit = CastRay(&ray);
    if (out) (*out)[i] = Outcome{hit, ray.hitFacet, ray.hitDistance};
  }
}

void EmbreeAll(Bench* b, RayKind kind, std::int32_t threads, std::vector<Outcome>* out) {
  const auto& rays = b->rays[kind];
  const float maximum = static_cast<float>(4 * theRayFrame.sceneDiameter);
#pragma omp parallel for schedule(dynamic, 1024) num_threads(threads)
  for (std::int64_t i = 0; i < std::int64_t(rays.size()); ++i) {
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRayHit rh{};
    rh.ray.org_x = float(rays[i][0]);
    rh.ray.org_y = float(rays[i][1]);
    rh.ray.org_z = float(rays[i][2]);
    rh.ray.dir_x = float(rays[i][3]);
    rh.ray.dir_y = float(rays[i][4]);
    rh.ray.dir_z = float(rays[i][5]);
    rh.ray.tnear = 1e-6f;
    rh.ray.tfar = maximum;
    rh.ray.mask = 0xFFFFFFFF;
    rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(b->embree, &context, &rh);
    if (out) {
      const bool hit = rh.hit.geomID != RTC_INVALID_GEOMETRY_ID;
      const Facet* f = nullptr;
      if (hit) f = b->geometryFacets[rh.hit.geomID][rh.hit.primID];
      (*out)[i] = Outcome{hit, f, rh.ray.tfar};
    }
  }
}

double Seconds(void (*cast)(Bench*, RayKind, std::int32_t, std::vector<Outcome>*), Bench* b, RayKind kind,
               std::int32_t threads) {
  const auto start = std::chrono::steady_clock::now();
  cast(b, kind, threads, nullptr);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Embree works in single precision: its results carry the rounding of the
// origin and the vertices, a few units in the last place of the scene's
// largest coordinate.
double FloatRounding() {
  double largest = 0;
  for (int k = 0; k < 3; ++k)
    largest = std::max({largest, std::fabs(theRayFrame.sceneBoxMin[k]), std::fabs(theRayFrame.sceneBoxMax[k])});
  return 8 * largest * std::numeric_limits<float>::epsilon();
}

constexpr int kRatioPairs = 5;

void BM_CastRay(benchmark::State& state) {
  Bench* b = ReadyBench(state, static_cast<int>(state.range(0)));
  if (!b) return;
  const auto kind = static_cast<RayKind>(state.range(1));
  const auto threads = static_cast<std::int32_t>(state.range(2));
  const double build = BuildTree(threads);
  std::vector<Outcome> ours(kRays), theirs(kRays);
  CastAll(b, kind, threads, &ours);
  EmbreeAll(b, kind, threads, &theirs);
  // Embree's t carries the float rounding besides the relative 1e-4 allowed.
  const double rounding = FloatRounding();
  std::size_t wrong = 0, hitMiss = 0, facet = 0, distance = 0;
  for (std::size_t i = 0; i < kRays; ++i) {
    const Outcome& a = ours[i];
    const Outcome& e = theirs[i];
    const bool far = a.hit && e.hit && std::fabs(a.t - e.t) > 1e-4 * a.t + rounding;
    hitMiss += a.hit != e.hit;
    facet += a.hit && e.hit && a.facet != e.facet;
    distance += a.hit && e.hit && a.facet == e.facet && far;
    if (a.hit != e.hit || (a.hit && (a.facet != e.facet || far))) ++wrong;
  }
  if (wrong * 10000 > kRays) {
    const std::string text = std::to_string(wrong) + " of " + std::to_string(kRays) + " rays disagree with Embree";
    state.SkipWithError(text.c_str());
    return;
  }
  for (auto _ : state) CastAll(b, kind, threads, nullptr);
  // The ratio from pairs of runs side by side, the median of their ratios
  // and its spread: on a shared machine one pair alone follows the load.
  std::array<double, kRatioPairs> ratios{}, embreeSeconds{};
  for (int i = 0; i < kRatioPairs; ++i) {
    embreeSeconds[i] = Seconds(EmbreeAll, b, kind, threads);
    ratios[i] = Seconds(CastAll, b, kind, threads) / embreeSeconds[i];
  }
  std::sort(ratios.begin(), ratios.end());
  std::sort(embreeSeconds.begin(), embreeSeconds.end());
  state.counters["rays/s"] = benchmark::Counter(double(kRays) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["embree rays/s"] = kRays / embreeSeconds[kRatioPairs / 2];
  state.counters["embree/ours"] = ratios[kRatioPairs / 2];
  state.counters["embree/ours lo"] = ratios.front();
  state.counters["embree/ours hi"] = ratios.back();
  state.counters["build s"] = build;
  state.counters["embree build s"] = b->embreeBuild;
  state.counters["disagree"] = double(wrong);
  state.counters["hit or miss"] = double(hitMiss);
  state.counters["other facet"] = double(facet);
  state.counters["t off"] = double(distance);
  state.SetLabel(std::string(kSceneNames[state.range(0)]) + (kind == kPrimary ? ", primary" : ", random"));
}

// CastRay with each leaf test path this machine runs on the same tree and
// rays (1 thread): rays per second and the ratio to the records tested one
// by one, measured side by side.
void BM_LeafTestPath(benchmark::State& state) {
  Bench* b = ReadyBench(state, static_cast<int>(state.range(0)));
  if (!b) return;
  const auto kind = static_cast<RayKind>(state.range(1));
  const auto path = static_cast<LeafTestPath>(state.range(2));
  if (path > BestLeafTestPath()) {
    state.SkipWithError("the processor runs no such path");
    return;
  }
  BuildTree(1);
  double scalar = 0, ours = 0;
  for (auto _ : state) {
    UseLeafTestPath(LeafTestPath::kScalar);
    scalar += Seconds(CastAll, b, kind, 1);
    UseLeafTestPath(path);
    ours += Seconds(CastAll, b, kind, 1);
  }
  UseLeafTestPath(BestLeafTestPath());
  state.counters["rays/s"] = double(kRays) * state.iterations() / ours;
  state.counters["ours/scalar"] = ours / scalar;
  const char* names[] = {"scalar", "SSE4.1", "AVX2"};
  state.SetLabel(std::string(kSceneNames[state.range(0)]) + (kind == kPrimary ? ", primary, " : ", random, ") +
                 names[state.range(2)]);
}
BENCHMARK(BM_LeafTestPath)
    ->ArgsProduct({{kBunnyRoom, kRefinedBunny, kHeightField}, {kPrimary, kRandom}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The walk's visits, counted by the layout's nodes noting each call the walk
// makes of them: inner nodes entered, the far children it stacked and those
// it came back for, the leaves and empty children it ended a way down at,
// and the leaves it tested.
struct VisitCounts {
  double inner = 0, stacked = 0, taken = 0, ends = 0, leaves = 0, hits = 0, hitDepth = 0;
};
struct CountedNodes : bsp_walk::LayoutNodes {
  VisitCounts* counts;
  bool Inner(Ref n) const {
    const bool inner = LayoutNodes::Inner(n);
    ++(inner ? counts->inner : counts->ends);
    return inner;
  }
  void Pushed(Ref n) const {
    ++counts->stacked;
    LayoutNodes::Pushed(n);
  }
  Ref Take(std::uintptr_t k) const {
    ++counts->taken;
    return LayoutNodes::Take(k);
  }
  void Reached(Ref n) const {
    ++counts->leaves;
    LayoutNodes::Reached(n);
  }
};

// Per ray of each kind (1 thread), through CastRay's walk and leaf test;
// fails when a ray's hit is not CastRay's.
void BM_WalkVisits(benchmark::State& state) {
  Bench* b = ReadyBench(state, static_cast<int>(state.range(0)));
  if (!b) return;
  const auto kind = static_cast<RayKind>(state.range(1));
  BuildTree(1);
  if (!theRayFrame.layout.nodes) {
    state.SkipWithError("no layout");
    return;
  }
  const RayTracerFrame& f = theRayFrame;
  const double maximum = 4 * f.sceneDiameter;
  VisitCounts counts;
  std::size_t differ = 0;
  for (auto _ : state) {
    counts = VisitCounts{};
    CountedNodes nodes;
    nodes.counts = &counts;
    for (const auto& r : b->rays[kind]) {
      RayRecord ray, cast;
      PrepareRay(&ray, r.data(), r.data() + 3, maximum);
      PrepareRay(&cast, r.data(), r.data() + 3, maximum);
      double tmin = 0, tmax = maximum;
      bool hit = false;
      if (RayBoxIntersect(ray.origin, ray.direction, f.sceneBoxMin, f.sceneBoxMax, &tmin, &tmax)) {
        const double inverse[3] = {1 / ray.direction[0], 1 / ray.direction[1], 1 / ray.direction[2]};
        const auto visit = [&](BSPLeaf* leaf) {
          ray.hitFacet = nullptr;
          ray.hitDistance = ray.hitWindowLow = ray.hitWindowHigh = maximum;
          if (!RayNodeIntersect(&ray, leaf)) return false;
          ++counts.hits;
          counts.hitDepth += leaf->depth;
          return true;
        };
        hit = bsp_walk::Walk<false>(nodes, &ray, inverse, f.traversalStacks[0], tmin, tmax, visit);
      }
      const bool castHit = CastRay(&cast);
      differ += hit != castHit || (hit && (ray.hitFacet != cast.hitFacet || ray.hitDistance != cast.hitDistance));
    }
  }
  if (differ) {
    state.SkipWithError((std::to_string(differ) + " rays end otherwise than through CastRay").c_str());
    return;
  }
  const double rays = double(kRays);
  state.counters["inner"] = counts.inner / rays;
  state.counters["both sides"] = counts.taken / rays;
  state.counters["far stacked"] = counts.stacked / rays;
  state.counters["empty"] = (counts.ends - counts.leaves) / rays;
  state.counters["leaves"] = counts.leaves / rays;
  state.counters["leaves missed"] = (counts.leaves - counts.hits) / rays;
  state.counters["hit depth"] = counts.hitDepth / std::max(counts.hits, 1.0);
  state.SetLabel(std::string(kSceneNames[state.range(0)]) + (kind == kPrimary ? ", primary" : ", random"));
}
BENCHMARK(BM_WalkVisits)
    ->ArgsProduct({{kBunnyRoom, kRefinedBunny, kHeightField}, {kPrimary, kRandom}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_Embree(benchmark::State& state) {
  Bench* b = ReadyBench(state, static_cast<int>(state.range(0)));
  if (!b) return;
  const auto kind = static_cast<RayKind>(state.range(1));
  const auto threads = static_cast<std::int32_t>(state.range(2));
  for (auto _ : state) EmbreeAll(b, kind, threads, nullptr);
  state.counters["rays/s"] = benchmark::Counter(double(kRays) * state.iterations(), benchmark::Counter::kIsRate);
  state.SetLabel(std::string(kSceneNames[state.range(0)]) + (kind == kPrimary ? ", primary" : ", random"));
}

// Shadow segments: from a primary hit (on its facet) to a light point.
struct Segment {
  double from[3];
  double to[3];
  Facet* facet;
};

struct ShadowSet {
  std::vector<Segment> segments[2];  // point light, rectangle
  std::vector<RayRecord> pools;      // per thread: the record and the spare
  std::vector<RayRecord*> poolTable;
  std::vector<std::uint32_t> depth;
  bool ready = false;
};
ShadowSet gShadows[3];

// The light above the camera, inside the scene.
void LightPoint(const Bench* b, double out[3]) {
  for (int k = 0; k < 3; ++k) out[k] = b->camera.eye[k] + (k == 1 ? 2.0 : 0.0);
}

ShadowSet* Segments(int kind, Bench* b) {
  ShadowSet& set = gShadows[kind];
  if (set.ready) return &set;
  // Every group casts shadows and none is translucent: every facet is opaque.
  for (Facet* f : b->scene.AllFacets()) f->group->attributeFlags |= 0x200;
  BuildTree(1);
  std::vector<Outcome> hits(kRays);
  CastAll(b, kPrimary, 1, &hits);
  double light[3];
  LightPoint(b, light);
  const auto& rays = b->rays[kPrimary];
  for (std::size_t i = 0; i < kRays; ++i) {
    if (!hits[i].hit) continue;
    Segment s{};
    for (int k = 0; k < 3; ++k) {
      s.from[k] = rays[i][k] + hits[i].t * rays[i][3 + k];
      s.to[k] = light[k];
    }
    s.facet = const_cast<Facet*>(hits[i].facet);
    set.segments[0].push_back(s);
    if (i % 4 != 0) continue;
    for (int j = 0; j < 16; ++j) {
      Segment r = s;
      r.to[0] = light[0] - 0.5 + (j % 4 + 0.5) / 4;
      r.to[2] = light[2] - 0.5 + (j / 4 + 0.5) / 4;
      set.segments[1].push_back(r);
    }
  }
  set.ready = true;
  return &set;
}

// The thread records that shadow rays take (the spare of a pool of depth 1).
void ShadowPools(ShadowSet* set, std::int32_t threads) {
  set->pools.assign(std::size_t(threads) * 2, RayRecord{});
  set->poolTable.resize(std::size_t(threads));
  set->depth.assign(std::size_t(threads), 0);
  for (std::int32_t t = 0; t < threads; ++t) set->poolTable[std::size_t(t)] = &set->pools[std::size_t(t) * 2];
  theRayFrame.rayPools = set->poolTable.data();
  theRayFrame.poolDepth = set->depth.data();
  theRayFrame.recursionDepth = 1;
  theRayFrame.threadCount = static_cast<std::uint32_t>(threads);
}

// The walk of each segment; whether light passes, per segment.
void WalkAll(const std::vector<Segment>& segments, std::int32_t threads, std::vector<char>* out) {
#pragma omp parallel num_threads(threads)
  {
    LightRec light;
    LightPixel slot{};
    light.threadSlots = &slot;
    ShaderVarsRec v{};
    v.threadIndex = static_cast<std::uint32_t>(omp_get_thread_num());
#pragma omp for schedule(dynamic, 1024)
    for (std::int64_t i = 0; i < std::int64_t(segments.size()); ++i) {
      const Segment& s = segments[std::size_t(i)];
      v.facet = s.facet;
      v.group = s.facet->group;
      float colour[3] = {1, 1, 1};
      const bool lit = AliasedShadowRay(&v, &light, s.from, s.to, colour);
      if (out) (*out)[std::size_t(i)] = lit;
    }
  }
}

// The segment as Embree's ray, 0 < t <= 1.
RTCRay EmbreeSegment(const Segment& s) {
  RTCRay ray{};
  ray.org_x = float(s.from[0]);
  ray.org_y = float(s.from[1]);
  ray.org_z = float(s.from[2]);
  ray.dir_x = float(s.to[0] - s.from[0]);
  ray.dir_y = float(s.to[1] - s.from[1]);
  ray.dir_z = float(s.to[2] - s.from[2]);
  // Off the surface the segment starts on: the walk skips that facet.
  ray.tnear = 1e-5f;
  ray.tfar = 1;
  ray.mask = 0xFFFFFFFF;
  return ray;
}

void OccludedAll(Bench* b, const std::vector<Segment>& segments, std::int32_t threads, std::vector<char>* out) {
#pragma omp parallel for schedule(dynamic, 1024) num_threads(threads)
  for (std::int64_t i = 0; i < std::int64_t(segments.size()); ++i) {
    RTCIntersectContext context;
    rtcInitIntersectContext(&context);
    RTCRay ray = EmbreeSegment(segments[std::size_t(i)]);
    rtcOccluded1(b->embree, &context, &ray);
    if (out) (*out)[std::size_t(i)] = ray.tfar >= 0;
  }
}

// Embree's nearest hit on the segment as rtcOccluded1 sees it.
const Facet* EmbreeSegmentHit(Bench* b, const Segment& s, double* t) {
  RTCIntersectContext context;
  rtcInitIntersectContext(&context);
  RTCRayHit rh{};
  rh.ray = EmbreeSegment(s);
  rh.hit.geomID = RTC_INVALID_GEOMETRY_ID;
  rtcIntersect1(b->embree, &context, &rh);
  *t = rh.ray.tfar;
  if (rh.hit.geomID == RTC_INVALID_GEOMETRY_ID) return nullptr;
  return b->geometryFacets[rh.hit.geomID][rh.hit.primID];
}

// The segments on which the walk and Embree disagree, judged by the exact
// test in double precision: ours is wrong only where that test sides with
// Embree.  Each disagreement also gets the kind of place it comes from.
struct DisagreeCounts {
  std::size_t oursWrong = 0, embreeOff = 0;
  std::size_t atEnd = 0, ownFacet = 0, grazing = 0, clear = 0;
};

DisagreeCounts JudgeDisagreements(Bench* b, const std::vector<Segment>& segments, const std::vector<char>& ours,
                                  const std::vector<char>& theirs) {
  const double rounding = FloatRounding();
  DisagreeCounts c;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (ours[i] == theirs[i]) continue;
    const Segment& s = segments[i];
    const SegmentReference ref = ExactSegment(b->scene.AllFacets(), s.facet, s.from, s.to);
    const bool wrong = ref.blocked == !theirs[i];
    (wrong ? c.oursWrong : c.embreeOff)++;
    double embreeT = 0;
    const Facet* embreeFacet = EmbreeSegmentHit(b, s, &embreeT);
    const double length = std::sqrt((s.to[0] - s.from[0]) * (s.to[0] - s.from[0]) +
                                    (s.to[1] - s.from[1]) * (s.to[1] - s.from[1]) +
                                    (s.to[2] - s.from[2]) * (s.to[2] - s.from[2]));
    // Embree's tnear and its single-precision origin decide hits this close to an end.
    const double endNoise = 1e-5 * length + rounding;
    const char* kind;
    if (embreeFacet == s.facet) {
      kind = "own facet", ++c.ownFacet;
    } else if ((ref.blocked && ref.fromEnd <= endNoise) ||
               (embreeFacet && std::min(embreeT, 1 - embreeT) * length <= endNoise)) {
      kind = "at an end", ++c.atEnd;
    } else if (ref.nearestEdge <= rounding ||
               (embreeFacet && FacetGap(embreeFacet, s.from, s.to, embreeT) <= rounding)) {
      kind = "grazing", ++c.grazing;
    } else {
      kind = "clear", ++c.clear;
    }
    // The first few of the segments that fail the benchmark, for the one who mends the walk.
    if (wrong && c.oursWrong <= 10)
      std::fprintf(stderr,
                   "segment %zu: ours %s, embree %s (t %.9g gap %.3g), exact %s t %.9g from end %.3g edge %.3g "
                   "nearest edge %.3g: %s\n",
                   i, ours[i] ? "lit" : "blocked", theirs[i] ? "lit" : "blocked", embreeT,
                   embreeFacet ? FacetGap(embreeFacet, s.from, s.to, embreeT) : 0.0, ref.blocked ? "blocked" : "lit",
                   ref.t, ref.fromEnd, ref.edgeDistance, ref.nearestEdge, kind);
  }
  return c;
}

void BM_ShadowWalk(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  Bench* b = ReadyBench(state, kind);
  if (!b) return;
  ShadowSet* set = Segments(kind, b);
  const auto& segments = set->segments[state.range(1)];
  const auto threads = static_cast<std::int32_t>(state.range(2));
  BuildTree(threads);
  ShadowPools(set, threads);
  std::vector<char> ours(segments.size()), theirs(segments.size());
  WalkAll(segments, threads, &ours);
  OccludedAll(b, segments, threads, &theirs);
  const DisagreeCounts c = JudgeDisagreements(b, segments, ours, theirs);
  const std::size_t wrong = c.oursWrong;
  state.counters["disagree"] = double(wrong);
  state.counters["embree off"] = double(c.embreeOff);
  state.counters["at an end"] = double(c.atEnd);
  state.counters["own facet"] = double(c.ownFacet);
  state.counters["grazing"] = double(c.grazing);
  state.counters["clear"] = double(c.clear);
  if (wrong != 0) {
    const std::string text =
        std::to_string(wrong) + " of " + std::to_string(segments.size()) + " segments disagree with Embree";
    state.SkipWithError(text.c_str());
    return;
  }
  const auto start = std::chrono::steady_clock::now();
  OccludedAll(b, segments, threads, nullptr);
  const double embreeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (auto _ : state) WalkAll(segments, threads, nullptr);
  const auto again = std::chrono::steady_clock::now();
  WalkAll(segments, threads, nullptr);
  const double oursSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - again).count();
  state.counters["segments/s"] =
      benchmark::Counter(double(segments.size()) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["embree segments/s"] = double(segments.size()) / embreeSeconds;
  state.counters["embree/ours"] = oursSeconds / embreeSeconds;
  state.SetLabel(std::string(kSceneNames[kind]) + (state.range(1) == 0 ? ", point light" : ", 1 x 1 rectangle"));
}

void ShadowArgs(benchmark::internal::Benchmark* b) {
  for (int scene : {kBunnyRoom, kRefinedBunny, kHeightField})
    for (int set : {0, 1})
      for (int threads : {1, 16}) b->Args({scene, set, threads});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_ShadowWalk)->Apply(ShadowArgs);

// CalcLight at the primary hits of the height field for each light kind,
// without shadows and with ray-traced ones (shadowed while lit).
void BM_CalcLight(benchmark::State& state) {
  Bench* b = ReadyBench(state, kHeightField);
  if (!b) return;
  ShadowSet* set = Segments(kHeightField, b);
  const auto& points = set->segments[0];
  BuildTree(1);
  ShadowPools(set, 1);
  LightRec light;
  LightPixel slot{};
  light.threadSlots = &slot;
  light.internalFlags = 1u << kLightClassShift;
  light.colour[0] = light.colour[1] = light.colour[2] = 1;
  LightPoint(b, light.position);
  const int kind = static_cast<int>(state.range(0));
  const char* names[] = {"point", "spot", "parallel", "tube"};
  if (kind == 1) {
    light.flags = kLightSpot;
    light.direction[1] = 1;
    light.cone = 0.5f, light.edge = 0.8f;
  } else if (kind == 2) {
    light.flags = kLightParallel;
    light.direction[1] = 1;
  } else if (kind == 3) {
    light.flags = 0x20;
    light.tubeAxis[0] = 1;
    light.tubeLength = 4;
  }
  const bool shadows = state.range(1) != 0;
  if (shadows) light.flags |= kLightRayShadow;
  ShaderVarsRec v{};
  v.opacity = 1;
  v.groupFlags = shadows ? 0x400 : 0;
  std::size_t lit = 0, n = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < points.size(); i += 16) {
      const Segment& s = points[i];
      for (int k = 0; k < 3; ++k) v.position[k] = s.from[k];
      v.facet = s.facet;
      v.group = s.facet->group;
      v.pixelX = static_cast<std::int32_t>(i);
      // The facet's normal turned towards the camera that saw the point.
      const double* p = s.facet->plane;
      double facing = 0;
      for (int k = 0; k < 3; ++k) facing += p[k] * (b->camera.eye[k] - s.from[k]);
      const float sign = facing < 0 ? -1.0f : 1.0f;
      lit += CalcLight(&v, &light, sign * float(p[0]), sign * float(p[1]), sign * float(p[2]));
      ++n;
    }
  }
  state.counters["samples/s"] = benchmark::Counter(double(n), benchmark::Counter::kIsRate);
  state.counters["lit"] = double(lit) / double(std::max<std::size_t>(n, 1));
  state.SetLabel(std::string(names[kind]) + (shadows ? ", shadowed" : ", no shadows"));
}
BENCHMARK(BM_CalcLight)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMicrosecond);

void Args(benchmark::internal::Benchmark* b) {
  for (int scene : {kBunnyRoom, kRefinedBunny, kHeightField})
    for (int rays : {kPrimary, kRandom})
      for (int threads : {1, 16}) b->Args({scene, rays, threads});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_CastRay)->Apply(Args);
BENCHMARK(BM_Embree)->Apply(Args);

}  // namespace
