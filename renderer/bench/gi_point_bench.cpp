// Irradiance of GI points in a lit room with bounce light only: CalcPt's
// stratified, refined rays against a brute-force estimate of the same points
// (independent cosine-weighted rays through the same tracer and shading).
// Both estimate the irradiance E = mean of the bounce light over
// cosine-weighted directions; a 65,536-ray estimate per point is the truth.
// Reported: CalcPt's points per second at 1 and 16 threads, its RMS error at
// 256 rays, and the rays and time the brute-force estimate needs to reach
// that error.  Goal: CalcPt at least twice as fast at equal error, and 16
// threads at least 10 times one.  And the dense evaluation of a slab of
// the smallest sample area against 1,024-ray brute force per point.
#include <benchmark/benchmark.h>
#include <omp.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "renderer/Source/CameraMain.h"
#include "renderer/Source/GI/BufferGI.h"
#include "renderer/Source/GI/FunctionsGI.h"
#include "renderer/Source/GI/IrradianceCache.h"
#include "renderer/Source/GI/PointGI.h"
#include "renderer/Source/GroupRecord.h"
#include "renderer/Source/LightRec.h"
#include "renderer/Source/RayTracer/BSPBuild.h"
#include "renderer/Source/RayTracer/LightEvaluation.h"
#include "renderer/Source/RayTracer/RayPool.h"
#include "renderer/Source/RayTracer/RayThreads.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/RayTracer/ReflectionBlur.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/RendererTables.h"
#include "renderer/Source/ShadeContext.h"
#include "renderer/Source/UMemory.h"
#include "renderer/Source/lights/LightFunctions.h"
#include "base/fourcc.h"
#include "renderer/services/errors/UError.h"
#include "renderer/tests/ray_scene.h"

namespace {

constexpr std::uint32_t kDepth = 4;
constexpr int kMaxThreads = 16;
constexpr int kPoints = 64;
constexpr std::int32_t kRays = 256;

// A room of 6 x 6 x 6 around the eye: the floor at z = 5 (the points lie
// on it), a red wall, a white ceiling lit by a parallel light from below.
struct Room {
  std::unique_ptr<RayScene> scene;
  Facet* floor = nullptr;
  std::vector<std::vector<RayRecord>> pools;
  std::vector<RayRecord*> poolTable;
  std::vector<std::uint32_t> depth;
  std::vector<std::unique_ptr<TraversalEntry[]>> stacks;
  std::vector<TraversalEntry*> stackTable;
  std::vector<std::uint8_t> blur, gi;
  std::vector<LightPixel> slots;
  LightRec light{};
};

GroupRec* Solid(RayScene& s) {
  GroupRec* g = s.AddGroup();
  g->flags |= 0x200;
  g->attributes.word[31] = 1;
  return g;
}

Room& Build() {
  static Room room;
  static bool built = false;
  if (built) return room;
  built = true;
  UEInitialize();
  InitMemory(2ull << 30);
  FillByteToUnitTable();
  gRenderScene = RenderScene{};
  RendererPreferences().threadCount = kMaxThreads;
  room.scene = std::make_unique<RayScene>();
  RayScene& s = *room.scene;
  room.floor = s.AddFacet(Solid(s), {{-3, -3, 5}, {3, -3, 5}, {3, 3, 5}, {-3, 3, 5}});
  Facet* red = s.AddFacet(Solid(s), {{3, -3, 5}, {3, 3, 5}, {3, 3, -1}, {3, -3, -1}});
  Facet* left = s.AddFacet(Solid(s), {{-3, -3, -1}, {-3, 3, -1}, {-3, 3, 5}, {-3, -3, 5}});
  Facet* back = s.AddFacet(Solid(s), {{-3, 3, -1}, {3, 3, -1}, {3, 3, 5}, {-3, 3, 5}});
  Facet* front = s.AddFacet(Solid(s), {{-3, -3, 5}, {3, -3, 5}, {3, -3, -1}, {-3, -3, -1}});
  Facet* ceiling = s.AddFacet(Solid(s), {{-3, -3, -1}, {3, -3, -1}, {3, 3, -1}, {-3, 3, -1}});
  for (Facet* f : {room.floor, left, back, front, ceiling}) f->color = ARGB{255, 200, 200, 200};
  red->color = ARGB{255, 220, 40, 40};
  s.Finish();
  RayTracerFrame& r = theRayFrame;
  r = RayTracerFrame{};
  for (int t = 0; t < kMaxThreads; ++t) {
    room.stacks.emplace_back(new TraversalEntry[kTraversalDepth]());
    room.stackTable.push_back(room.stacks.back().get());
  }
  r.traversalStacks = room.stackTable.data();
  BuildBSPTree();
  room.pools.assign(kMaxThreads, std::vector<RayRecord>(kDepth + 1));
  for (auto& p : room.pools) room.poolTable.push_back(p.data());
  room.depth.assign(kMaxThreads, 0);
  room.blur.assign(kMaxThreads, 0);
  room.gi.assign(kMaxThreads, 0);
  r.recursionDepth = kDepth;
  r.threadCount = kMaxThreads;
  r.rayPools = room.poolTable.data();
  r.poolDepth = room.depth.data();
  BlurRayActive = room.blur.data();
  GIRayActive = room.gi.data();
  InitReflectionBlur();
  room.slots.assign(kMaxThreads, LightPixel{});
  for (LightPixel& p : room.slots) p.pixelX = -1;
  room.light.colour[0] = room.light.colour[1] = room.light.colour[2] = 1;
  room.light.threadSlots = room.slots.data();
  room.light.internalFlags = 1u << kLightClassShift;
  room.light.flags = kLightParallel;
  // Toward the light: it shines up onto the ceiling and the red wall.
  room.light.direction[0] = -0.6;
  room.light.direction[2] = 0.8;
  gRayBufferLights = &room.light;

  gRayCellStore = &theBufferGI.mRayCells;
  GIBufferSettings& g = theBufferGI.settings;
  g = GIBufferSettings{};
  g.enabled = 1;
  g.rayCount = kRays;
  g.coneAngle = 180;
  g.reverseLevel = 1;
  g.reverseAccuracy = 4;
  g.diffuseBias = g.luminanceBias = g.saturation = 1;
  theBufferGI.mMode = 2;
  gAccuracyScale = 2;
  if (!theBufferGI.InitArrays()) std::abort();
  return room;
}

std::vector<CRPoint> Points() {
  Room& room = Build();
  std::vector<CRPoint> points(kPoints);
  for (int i = 0; i < kPoints; ++i) {
    CRPoint& p = points[std::size_t(i)];
    p.facet = room.floor;
    p.position[0] = -2.5 + 5.0 * (i % 8) / 7;
    p.position[1] = -2.5 + 5.0 * (i / 8) / 7;
    p.position[2] = 5;
    p.normal[2] = -1;
  }
  return points;
}

// The brute-force estimate of a point with n independent cosine-weighted
// rays (its own generator, seeded by the point and the run).
double Reference(const CRPoint& p, int n, std::uint32_t seed, int thread) {
  std::uint32_t s = seed * 2654435761u + 1;
  auto next = [&s] {
    s = s * 1664525u + 1013904223u;
    return (s >> 8) * (1.0 / 16777216.0);
  };
  double sum = 0;
  GIRayActive[thread] = 1;  // hits are shaded as bounce light, as CalcPt's are
  for (int i = 0; i < n; ++i) {
    const double u = next(), v = next();
    const double r = std::sqrt(u), phi = 2 * std::numbers::pi * v;
    const float d[3] = {float(r * std::cos(phi)), float(r * std::sin(phi)), float(-std::sqrt(1 - u))};
    float result[6] = {0, 0, 0, 0, 0, 0};
    CastRayGI(kCastScene, p.facet, p.position, d, 0, result, nullptr, thread);
    sum += result[3];
  }
  GIRayActive[thread] = 0;
  return sum / n;
}

const std::vector<double>& Truth() {
  static std::vector<double> truth;
  if (!truth.empty()) return truth;
  const std::vector<CRPoint> points = Points();
  truth.resize(points.size());
#pragma omp parallel for num_threads(kMaxThreads) schedule(dynamic, 1)
  for (int i = 0; i < kPoints; ++i)
    truth[std::size_t(i)] = Reference(points[std::size_t(i)], 65536, 7777u + std::uint32_t(i), omp_get_thread_num());
  return truth;
}

double Rms(const std::vector<double>& a, const std::vector<double>& b) {
  double e = 0;
  for (std::size_t i = 0; i < a.size(); ++i) e += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(e / double(a.size()));
}

// CalcPt over the points at the given thread count; the red irradiance.
std::vector<double> RunCalcPt(int threads) {
  std::vector<CRPoint> points = Points();
  std::vector<double> out(points.size());
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
  for (int i = 0; i < kPoints; ++i) {
    CRPoint& p = points[std::size_t(i)];
    theBufferGI.CalcPt(&p, true, omp_get_thread_num());
    out[std::size_t(i)] = p.irradiance[0];
  }
  return out;
}

std::vector<double> RunReference(int threads, int rays, std::uint32_t run) {
  const std::vector<CRPoint> points = Points();
  std::vector<double> out(points.size());
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
  for (int i = 0; i < kPoints; ++i)
    out[std::size_t(i)] =
        Reference(points[std::size_t(i)], rays, run * 131u + std::uint32_t(i), omp_get_thread_num());
  return out;
}

void BM_CalcPt(benchmark::State& state) {
  const int threads = int(state.range(0));
  const std::vector<double>& truth = Truth();
  std::vector<double> last;
  for (auto _ : state) {
    last = RunCalcPt(threads);
    benchmark::DoNotOptimize(last.data());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  state.counters["rms_error"] = Rms(last, truth);
  double a = 0, b = 0;
  for (std::size_t i = 0; i < truth.size(); ++i) a += last[i], b += truth[i];
  state.counters["mean"] = a / double(truth.size());
  state.counters["truth_mean"] = b / double(truth.size());
}

// The brute-force estimate at the ray count that first reaches CalcPt's
// RMS error (doubling from 16), timed at the given thread count.
void BM_ReferenceAtEqualError(benchmark::State& state) {
  const int threads = int(state.range(0));
  const std::vector<double>& truth = Truth();
  const double target = Rms(RunCalcPt(threads), truth);
  int rays = 16;
  while (rays < 65536 && Rms(RunReference(threads, rays, 1), truth) > target) rays *= 2;
  std::uint32_t run = 2;
  for (auto _ : state) benchmark::DoNotOptimize(RunReference(threads, rays, run++).data());
  state.SetItemsProcessed(state.iterations() * kPoints);
  state.counters["rays_per_point"] = rays;
  state.counters["calcpt_rms_error"] = target;
}

// The dense evaluation of a slab (sample area 1 x 1): a grid of cells over
// the floor, one point each, every point computed by rays and averaged with
// its neighbours, as EvalBuffer does it.  The peer is a brute-force estimate
// of the same points with 1,024 cosine-weighted rays each.
constexpr std::int32_t kGridSide = 24;

// Fills the grid with fresh floor points from the grid's line store: side
// cells a side, evaluated with the given quad size (1: dense).  In quad
// mode the camera makes a cell the floor's share of the screen, so that
// footprints in cells and in the world agree.
std::vector<CRPoint*> FillGrid(std::int32_t side = kGridSide, std::int32_t quadSize = 1) {
  Room& room = Build();
  CBufferGI& b = theBufferGI;
  CameraProjection& c = gRenderScene.camera.projection;
  c.perspective = true;
  const bool dense = quadSize == 1;
  c.focal = dense ? 320 : double(side - 1);
  c.inverseFocal = 1.0 / c.focal;
  gRenderScene.SubsampleCount = 1;
  SetDataSize(1, false);
  for (CRPoint** cells : b.mLines) ReleaseMemoryBlock(cells);
  b.mLines.SetCapacity(0);
  b.mLineStore.Destroy();
  b.mNumCols = b.mNumLines = side;
  b.mQuadSize = dense ? 2 : quadSize;
  b.m1x1 = dense;
  // The colour threshold the frame's settings give 256 rays at a colour
  // tolerance of 0.05 (the dense mode does not read it).
  b.mRayStep = float(1.53 / std::sqrt(double(kRays)) / 0.05);
  b.mFirstLine = 0;
  b.mWindow = gGIWindow = GIWindow{0, 0, side, side, side, side};
  for (std::int32_t y = 0; y < side; ++y)
    if (!b.Alloc1Line()) std::abort();
  for (CThreadGI& t : b.mThreads) t.mOctagons.FreeAll();
  std::vector<CRPoint*> points;
  for (std::int32_t y = 0; y < side; ++y)
    for (std::int32_t x = 0; x < side; ++x) {
      auto* p = static_cast<CRPoint*>(b.mLineStore.Alloc(gPointSizes.point, y));
      if (!p) std::abort();
      std::memset(static_cast<void*>(p), 0, gPointSizes.point);
      p->facet = room.floor;
      p->position[0] = -2.5 + 5.0 * x / (side - 1);
      p->position[1] = -2.5 + 5.0 * y / (side - 1);
      p->position[2] = 5;
      p->normal[2] = -1;
      p->radius = dense ? 1000000 : float(0.85 * quadSize * 5.0 / (side - 1));
      b.mLines[std::uint32_t(y)][x] = p;
      points.push_back(p);
    }
  return points;
}

// Brute-force red irradiance of the grid's points.
const std::vector<double>& DenseReference() {
  static std::vector<double> reference;
  if (!reference.empty()) return reference;
  const std::vector<CRPoint*> points = FillGrid();
  reference.resize(points.size());
#pragma omp parallel for num_threads(kMaxThreads) schedule(dynamic, 4)
  for (std::int32_t i = 0; i < std::int32_t(points.size()); ++i)
    reference[std::size_t(i)] = Reference(*points[std::size_t(i)], 1024, 4242u + std::uint32_t(i), omp_get_thread_num());
  return reference;
}

void BM_DenseSlab(benchmark::State& state) {
  const int threads = int(state.range(0));
  const std::vector<double>& reference = DenseReference();
  omp_set_num_threads(threads);
  for (auto _ : state) {
    state.PauseTiming();
    FillGrid();
    GILineBuffers lines{};
    state.ResumeTiming();
    if (!theBufferGI.EvalBuffer(&lines)) {
      UEErrorRecord e;
      UEGetError(&e);
      state.SkipWithError(("the evaluation failed: " + Atlas::FourCCText(e.tag) + " " + std::to_string(e.code)).c_str());
      break;
    }
  }
  omp_set_num_threads(kMaxThreads);
  // The grid holds the packed copies now.
  double difference = 0, sum = 0;
  std::int32_t n = 0;
  for (std::int32_t y = 0; y < kGridSide; ++y)
    for (std::int32_t x = 0; x < kGridSide; ++x) {
      const CRPoint* p = theBufferGI.mLines[std::uint32_t(y)][x];
      if (!IsPointLink(p)) continue;
      difference += p->irradiance[0] - reference[std::size_t(y * kGridSide + x)];
      sum += reference[std::size_t(y * kGridSide + x)];
      ++n;
    }
  state.SetItemsProcessed(state.iterations() * kGridSide * kGridSide);
  state.counters["mean_difference"] = n ? difference / std::max(sum, 1e-9) : 0;
  state.counters["points"] = n;
}

void BM_DenseReference(benchmark::State& state) {
  const int threads = int(state.range(0));
  const std::vector<CRPoint*> points = FillGrid();
  std::uint32_t run = 1;
  for (auto _ : state) {
    std::vector<double> out(points.size());
#pragma omp parallel for num_threads(threads) schedule(dynamic, 4)
    for (std::int32_t i = 0; i < std::int32_t(points.size()); ++i)
      out[std::size_t(i)] = Reference(*points[std::size_t(i)], 1024, run * 977u + std::uint32_t(i), omp_get_thread_num());
    benchmark::DoNotOptimize(out.data());
    ++run;
  }
  state.SetItemsProcessed(state.iterations() * kGridSide * kGridSide);
}

// The whole evaluation of a slab of 65 x 65 cells over the floor at a
// sample area of 8 x 8 (quads, mesh repair, refinement, fill) against the
// dense evaluation of the same cells, which computes every point.  Reported:
// the points computed by rays, the points the slab gave a value (computed
// or filled from the mesh; the rest are interpolated by the shading pass)
// and their mean difference from the dense light.  The same comparison on
// a whole frame, with its goal, is gi_box_bench.cpp's.
constexpr std::int32_t kSlabSide = 65;

// The red light of every cell's first point after an evaluation at the
// quad size; the points CalcPt computed into *computed.
std::vector<double> EvaluateSlab(std::int32_t quadSize, double* computed, benchmark::State* state) {
  CBufferGI& b = theBufferGI;
  const std::vector<CRPoint*> points = FillGrid(kSlabSide, quadSize);
  std::uint64_t before = 0;
  for (const CThreadGI& t : b.mThreads) before += t.mStatistics[4];
  GILineBuffers lines{};
  if (state) state->ResumeTiming();
  const bool done = b.EvalBuffer(&lines);
  if (state) state->PauseTiming();
  std::vector<double> red;
  if (!done) return red;
  std::uint64_t after = 0;
  for (const CThreadGI& t : b.mThreads) after += t.mStatistics[4];
  *computed = double(after - before);
  for (std::int32_t y = 0; y < kSlabSide; ++y)
    for (std::int32_t x = 0; x < kSlabSide; ++x) {
      // Points the mesh left without a value take theirs from the quad
      // interpolation of the shading pass: they are left out.
      const CRPoint* p = b.mLines[std::uint32_t(y)][x];
      const bool valued = IsPointLink(p) && (p->flags & (kPointComputed | kPointMeshVisited));
      red.push_back(valued ? p->irradiance[0] : -1);
    }
  return red;
}

const std::vector<double>& DenseSlabLight() {
  static std::vector<double> light;
  if (light.empty()) {
    omp_set_num_threads(kMaxThreads);
    double computed = 0;
    light = EvaluateSlab(1, &computed, nullptr);
  }
  return light;
}

void BM_SampleAreaSlab(benchmark::State& state) {
  const int threads = int(state.range(0));
  const std::int32_t quadSize = std::int32_t(state.range(1));
  const std::vector<double>& dense = DenseSlabLight();
  omp_set_num_threads(threads);
  double computed = 0;
  std::vector<double> red;
  for (auto _ : state) {
    state.PauseTiming();
    red = EvaluateSlab(quadSize, &computed, &state);
    state.ResumeTiming();
    if (red.empty()) {
      UEErrorRecord e;
      UEGetError(&e);
      state.SkipWithError(("the evaluation failed: " + Atlas::FourCCText(e.tag) + " " + std::to_string(e.code)).c_str());
      break;
    }
  }
  omp_set_num_threads(kMaxThreads);
  double difference = 0, sum = 0, valued = 0;
  for (std::size_t i = 0; i < red.size() && i < dense.size(); ++i)
    if (red[i] >= 0 && dense[i] >= 0) difference += red[i] - dense[i], sum += dense[i], ++valued;
  state.SetItemsProcessed(state.iterations() * kSlabSide * kSlabSide);
  state.counters["computed_points"] = computed;
  state.counters["valued_points"] = valued;
  state.counters["mean_difference"] = sum > 0 ? difference / sum : 0;
}

}  // namespace

// The secondary cache over the room's floor, built once: 20,000 cache
// points of which the build computes a part.
void BuildFloorCache() {
  static bool built = false;
  if (built) return;
  built = true;
  Room& room = Build();
  CBufferGI& b = theBufferGI;
  IrradianceCacheState& c = b.mCache;
  b.mQuadSize = 1;
  theBufferGI.settings.secondaryRays = kRays;
  for (int i = 0; i < 200; ++i)
    for (int j = 0; j < 100; ++j) {
      CIPoint* p = c.points.Alloc();
      p->facet = room.floor;
      p->position[0] = -2.5 + 5.0 * i / 199;
      p->position[1] = -2.5 + 5.0 * j / 99;
      p->position[2] = 5;
      p->normal[2] = -1;
      p->view[2] = -1;
      p->octagon.U[0] = p->octagon.V[1] = 0.15f;
      p->octagon.SetFromFootprint(p->normal, &p->radius);
    }
  COctBox box{{-3, -3, 4}, {3, 3, 6}};
  c.octree.SetBox(box);
  b.mCalcPhase.Init(1000);
  if (BuildIrradPoints(b) != 1) std::abort();
}

// LookupIrradPoints per secondary sample, against CalcPt of the same
// samples (what a sample without a cache costs).  Goal: 50 times faster.
void BM_LookupIrradPoints(benchmark::State& state) {
  const int threads = int(state.range(0));
  BuildFloorCache();
  const std::vector<CRPoint> points = Points();
  std::int64_t answered = 0;
  for (auto _ : state) {
#pragma omp parallel for num_threads(threads) schedule(static) reduction(+ : answered)
    for (int i = 0; i < kPoints * 64; ++i) {
      CRPoint s = points[std::size_t(i % kPoints)];
      s.position[0] += 0.001 * (i / kPoints);
      s.radius = 1000000;
      ShaderVarsRec v{};
      v.view[2] = -1;
      v.threadIndex = std::uint32_t(omp_get_thread_num());
      bool marker = false;
      answered += LookupIrradPoints(theBufferGI, &s, &v, &marker) ? 1 : 0;
      benchmark::DoNotOptimize(s.irradiance);
    }
  }
  state.SetItemsProcessed(state.iterations() * kPoints * 64);
  state.counters["answered"] = double(answered) / double(state.iterations() * kPoints * 64);
  state.counters["computed_points"] = theBufferGI.mCache.computed;
}

void BM_SecondaryCalcPt(benchmark::State& state) {
  const int threads = int(state.range(0));
  BuildFloorCache();
  for (auto _ : state) {
    std::vector<CRPoint> points = Points();
#pragma omp parallel for num_threads(threads) schedule(dynamic, 1)
    for (int i = 0; i < kPoints; ++i) {
      // A secondary sample without glossy light takes every light kind.
      points[std::size_t(i)].flags |= 0x10000;
      theBufferGI.CalcPt(&points[std::size_t(i)], false, omp_get_thread_num());
    }
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

BENCHMARK(BM_LookupIrradPoints)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SecondaryCalcPt)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SampleAreaSlab)
    ->Args({1, 1})
    ->Args({1, 8})
    ->Args({16, 1})
    ->Args({16, 8})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_DenseSlab)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_DenseReference)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_CalcPt)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReferenceAtEqualError)->Arg(1)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
