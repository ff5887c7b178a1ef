// The cloth's force evaluation per model and one frame of a 50 x 50 cloth,
// each beside its anchor measured in the same run: the product of an Eigen
// sparse matrix of 3 x 3 blocks on the same vertex adjacency with a vector.
// Goals: a force evaluation at most 3 times the product for springs and
// hinges, 5 times for the triangle models; the frame at most 4 times the
// product per residual evaluation.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "plugins/cloth/baked_frames.h"
#include "plugins/cloth/tests/cloth_fixtures.h"
#include "plugins/kit/plugin_shell.h"

#ifdef SUITE_HAVE_EIGEN
#include <Eigen/Sparse>
#endif

// The engine runs here outside any plug-in call: no selectors, no baked
// files.
const PlugInShellTable& PlugInShell_Table() {
  static const PlugInShellTable table{nullptr, 0, nullptr};
  return table;
}
std::int32_t WriteObjectFrame(CVeltrixTag&, CMeshTW&, bool) { return 0; }

namespace {

// The grid's side for about n vertices.
int SideFor(std::int64_t n) { return n >= 100000 ? 317 : 100; }

CVXItem Settings(std::int32_t stretch, std::int32_t bend) {
  CVXItem item = BareClothSettings();
  item.Model = stretch;
  item.SecondModel = bend;
  item.Param3 = 1;
  return item;
}

// A cloth grid, lying flat and then crumpled a little so every element
// works.
struct GridCloth {
  std::unique_ptr<ClothRig> rig;
  GridCloth(int side, const CVXItem& item) {
    rig = std::make_unique<ClothRig>(GridPositions(side, 5), GridFaces(side));
    rig->Load(item);
    std::uint32_t seed = 12345;
    for (ClothVertex& v : rig->object.Vertices()) {
      seed = seed * 1664525u + 1013904223u;
      v.workPosition.z += float(seed >> 8) / float(1 << 24) - 0.5f;
      v.workVelocity = {0, 0, float(seed >> 12) / float(1 << 20) - 0.5f};
    }
  }
};

void InternalForces(benchmark::State& state, std::int32_t stretch, std::int32_t bend) {
  GridCloth cloth(SideFor(state.range(0)), Settings(stretch, bend));
  ClothObject& o = cloth.rig->object;
  for (auto _ : state) {
    o.ClearForces();
    o.AddInternalForces();
    benchmark::DoNotOptimize(o.Vertices().data());
  }
  state.counters["vertices"] = double(o.Vertices().size());
}

void EdgeSprings(benchmark::State& s) { InternalForces(s, 1, 1); }
void StretchShear(benchmark::State& s) { InternalForces(s, 2, 1); }
void Corotated(benchmark::State& s) { InternalForces(s, 3, 1); }
void BendSprings(benchmark::State& s) { InternalForces(s, 0, 2); }
void Dihedral(benchmark::State& s) { InternalForces(s, 0, 3); }
void PlaneFit(benchmark::State& s) { InternalForces(s, 0, 4); }
BENCHMARK(EdgeSprings)->Arg(10000)->Arg(100000);
BENCHMARK(StretchShear)->Arg(10000)->Arg(100000);
BENCHMARK(Corotated)->Arg(10000)->Arg(100000);
BENCHMARK(BendSprings)->Arg(10000)->Arg(100000);
BENCHMARK(Dihedral)->Arg(10000)->Arg(100000);
BENCHMARK(PlaneFit)->Arg(10000)->Arg(100000);

// Counts the residual evaluations: the integrator resolves the contacts in
// every one.
class CountingDetector : public EngineTestDetector {
 public:
  std::int64_t* evaluations;
  explicit CountingDetector(std::int64_t* n) : evaluations(n) {}
  void ResolveContacts() override { ++*evaluations; }
};

void ClothFrame(benchmark::State& state) {
  CVXItem item = Settings(1, 3);
  ClothRig rig(GridPositions(50, 5), GridFaces(50));
  std::vector<float> pins(2500, 0.0f);
  pins[0] = pins[49] = 1;
  rig.SetMap(0, pins);
  ClothObject& cloth = rig.Load(item);
  std::int64_t evaluations = 0;
  EngineTestConnection owner;
  owner.objects = {&cloth};
  owner.settings.collisionCheck = 0;
  SubstepIntegrator integrator;
  integrator.SetOwner(&owner);
  integrator.Build(std::make_unique<CountingDetector>(&evaluations));
  const Matrix34 identity;
  std::int64_t frames = 0;
  for (auto _ : state) {
    cloth.ReadFrame(&rig.entry, &identity);
    benchmark::DoNotOptimize(integrator.StepFrame(1.0f / 24));
    ++frames;
  }
  integrator.Release();
  state.counters["vertices"] = 2500;
  state.counters["evaluations/frame"] = double(evaluations) / double(frames);
  // Time per vertex and per evaluation, to set beside the anchor's per row.
  state.counters["per vertex-evaluation"] =
      benchmark::Counter(double(evaluations) * 2500, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(ClothFrame)->Unit(benchmark::kMillisecond);

#ifdef SUITE_HAVE_EIGEN
// The anchor: y = A x with a 3 x 3 block for every vertex and every pair of
// vertices the grid's triangles join.
void SparseProduct(benchmark::State& state) {
  const int side = state.range(0) == 2500 ? 50 : SideFor(state.range(0));
  const int n = side * side;
  std::set<std::pair<int, int>> pairs;
  for (int i = 0; i < n; ++i) pairs.insert({i, i});
  for (const auto& f : GridFaces(side))
    for (int k = 0; k < 3; ++k) {
      const int a = f[std::size_t(k)], b = f[std::size_t((k + 1) % 3)];
      pairs.insert({a, b});
      pairs.insert({b, a});
    }
  std::vector<Eigen::Triplet<float>> entries;
  for (const auto& [a, b] : pairs)
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) entries.emplace_back(3 * a + r, 3 * b + c, 0.5f + 0.01f * float(r - c));
  Eigen::SparseMatrix<float> m(3 * n, 3 * n);
  m.setFromTriplets(entries.begin(), entries.end());
  Eigen::VectorXf x = Eigen::VectorXf::Constant(3 * n, 1.0f), y(3 * n);
  for (auto _ : state) {
    y.noalias() = m * x;
    benchmark::DoNotOptimize(y.data());
  }
  state.counters["vertices"] = n;
  state.counters["per vertex"] =
      benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(SparseProduct)->Arg(2500)->Arg(10000)->Arg(100000);
#endif

}  // namespace
