// The BSP build against Embree's BVH build (build quality high, as the
// ray-casting benchmark's) on the same facets in the same run: the refined
// bunny and the height field at 1, 4 and 16 threads.  Reported per run: the
// build's median seconds, Embree's median at the same thread count and at
// one thread, the ratios to both, and `speedup`, this run's median over the
// median of the one-thread run of the same scene before it.  Goals: 16
// threads at least 8 times faster than one; one thread within 1.5 times
// Embree's one-thread build.  The build's short parallel loops wait as the
// environment's OpenMP wait policy says: run it with OMP_WAIT_POLICY=PASSIVE,
// as the front end starts the renderer process (under the default policy a
// 16-thread build on a busy machine took about twice as long).  The label
// says which policy a run had.  The label ends with hashes of the tree and
// of its walk layout (facets by their place in the scene), which a change
// of speed keeps.
#include <benchmark/benchmark.h>
#include <embree3/rtcore.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "renderer/Source/CameraMain.h"
#include "renderer/Source/RayTracer/BSPBuild.h"
#include "renderer/Source/RayTracer/BSPHeap.h"
#include "renderer/Source/RayTracer/BSPLayout.h"
#include "renderer/Source/RayTracer/LeafFacets.h"
#include "renderer/Source/RayTracer/RayTracerFrame.h"
#include "renderer/Source/RenderScene.h"
#include "renderer/Source/UMemory.h"
#include "renderer/bench/raycast/bench_scenes.h"
#include "renderer/bench/median.h"
#include "renderer/bench/wait_policy.h"
#include "renderer/services/errors/UError.h"

namespace {

struct BuildScene {
  RayScene scene;
  std::string problem;
  std::vector<double> oneThread;  // this run's one-thread builds
};

// One scene at a time: a finished scene is the frame's scene.
std::unique_ptr<BuildScene> gScene;
SceneKind gKind;

BuildScene* Scene(SceneKind kind) {
  if (gScene && gKind == kind) return gScene.get();
  gScene.reset();
  gScene = std::make_unique<BuildScene>();
  gKind = kind;
  BuildScene* s = gScene.get();
  UEInitialize();
  InitMemory(8ull << 30);
  SetBSPBudgetOverride(4ll << 30);
  s->problem = MakeBenchScene(kind, &s->scene);
  if (s->problem.empty()) s->scene.Finish();
  return s;
}

// FNV-1a over what the tree and its layout hold, pointers replaced by the
// facets' places in the scene.
struct TreeHash {
  const std::unordered_map<const Facet*, std::uint32_t>* places;
  std::uint64_t h = 1469598103934665603ull;
  void Put(const void* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<const unsigned char*>(p)[i]) * 1099511628211ull;
  }
  template <class T>
  void Put(const T& v) {
    Put(&v, sizeof v);
  }
  void PutFacet(const Facet* f) { Put(places->at(f)); }

  void Tree(std::uintptr_t ref) {
    if (!ref) return Put('0');
    if (IsBSPNode(ref)) {
      const BSPNode* n = AsBSPNode(ref);
      Put('N');
      Put(n->axis);
      Put(n->split);
      Put(n->count);
      Tree(n->lower);
      return Tree(n->upper);
    }
    const BSPLeaf* l = AsBSPLeaf(ref);
    Put('L');
    Put(l->count);
    Put(l->depth);
    Put(l->boxMin);
    Put(l->boxMax);
    for (std::uint32_t i = 0; i < l->count; ++i) PutFacet(l->Facets()[i]);
  }

  void Layout(const BSPFlatNode* nodes, std::uint32_t at) {
    const BSPFlatNode& n = nodes[at];
    Put(n.kind);
    Put(n.lower);
    if (n.kind < kFlatLeaf) {
      Put(n.split);
      Layout(nodes, n.lower);
      return Layout(nodes, n.lower + 1);
    }
    if (n.kind != kFlatLeaf || !n.leaf) return;
    Put(n.leaf->count);
    Put(n.leaf->boxMin);
    Put(n.leaf->boxMax);
    for (std::uint32_t i = 0; i < n.leaf->count; ++i) {
      const LeafFacet* r = n.leaf->facetTests[i];
      PutFacet(r->facet);
      Put(r->plane);
      Put(r->origin);
      Put(r->edge);
    }
  }
};

std::string TreeHashes(const RayScene& scene) {
  std::unordered_map<const Facet*, std::uint32_t> places;
  for (const Facet* f : scene.AllFacets()) places.emplace(f, std::uint32_t(places.size()));
  TreeHash tree{&places}, layout{&places};
  tree.Tree(theRayFrame.bspRoot);
  if (theRayFrame.layout.nodes) layout.Layout(theRayFrame.layout.nodes, 0);
  char text[64];
  std::snprintf(text, sizeof text, "tree %08x, layout %08x", unsigned(tree.h ^ (tree.h >> 32)),
                unsigned(layout.h ^ (layout.h >> 32)));
  return text;
}

double OurBuild(std::int32_t threads) {
  RendererPreferences().threadCount = threads;
  PurgeMemoryBlocks(nullptr);
  theRayFrame = RayTracerFrame{};
  const auto start = std::chrono::steady_clock::now();
  BuildBSPTree();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median of three Embree builds on a device of `threads` threads.
double EmbreeBuild(BuildScene* s, int threads) {
  const std::string config = "threads=" + std::to_string(threads);
  RTCDevice device = rtcNewDevice(config.c_str());
  std::vector<double> times;
  for (int i = 0; i < 3; ++i) {
    RTCScene scene = rtcNewScene(device);
    rtcSetSceneBuildQuality(scene, RTC_BUILD_QUALITY_HIGH);
    std::vector<Facet*> facetsOf[2];
    AttachFacets(device, scene, s->scene.AllFacets(), facetsOf);
    const auto start = std::chrono::steady_clock::now();
    rtcCommitScene(scene);
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    rtcReleaseScene(scene);
  }
  rtcReleaseDevice(device);
  return Median(times);
}

void BM_BSPBuild(benchmark::State& state) {
  const auto kind = static_cast<SceneKind>(state.range(0));
  const auto threads = static_cast<std::int32_t>(state.range(1));
  BuildScene* s = Scene(kind);
  if (!s->problem.empty()) {
    state.SkipWithError(s->problem.c_str());
    return;
  }
  std::vector<double> times;
  for (auto _ : state) {
    const double t = OurBuild(threads);
    if (UEAborted()) {
      state.SkipWithError("the build failed");
      return;
    }
    times.push_back(t);
    state.SetIterationTime(t);
  }
  const double ours = Median(times);
  if (threads == 1) s->oneThread.insert(s->oneThread.end(), times.begin(), times.end());
  const double embree = EmbreeBuild(s, threads), embree1 = threads == 1 ? embree : EmbreeBuild(s, 1);
  state.counters["build s"] = ours;
  state.counters["embree s"] = embree;
  state.counters["embree 1t s"] = embree1;
  state.counters["ours/embree"] = ours / embree;
  state.counters["ours/embree 1t"] = ours / embree1;
  if (!s->oneThread.empty()) state.counters["speedup"] = Median(s->oneThread) / ours;
  state.counters["nodes"] = double(theBSPHeap.nodes);
  state.SetLabel(std::string(kSceneNames[kind]) + ", " + std::to_string(threads) + " threads, " + WaitPolicyLabel() +
                 ", " + TreeHashes(s->scene));
}

}  // namespace

BENCHMARK(BM_BSPBuild)
    ->Args({kRefinedBunny, 1})
    ->Args({kRefinedBunny, 4})
    ->Args({kRefinedBunny, 16})
    ->Args({kHeightField, 1})
    ->Args({kHeightField, 4})
    ->Args({kHeightField, 16})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
