// The weld, the write-back and the edge search on a 200,000-triangle grid
// through the in-process host, beside std::sort of as many 12-byte keys.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "plugins/cloth/bench/bench_call.h"
#include "plugins/cloth/loop_subdivision.h"
#include "plugins/cloth/object_mesh.h"
#include "plugins/kit/plugin_memory.h"
#include "plugins/kit/plugin_shell.h"

namespace {

// Each benchmark first fills the shared grid with MakeGrid, then runs its mesh work inside
// RunInCall, which enters the plug-in shell through Main with Host as the callback. The shell
// finds the single entry in kEntries, and that entry calls the body left in gBody. Mesh code then
// asks Host for memory, vertices and faces, while the sorting yardstick for the weld needs no call
// at all.
constexpr int kSide = 317;  // 316 x 316 quads x 2 = 199,712 triangles

// The host of the benchmark: a grid group, memory from malloc, vertices
// and faces counted.
std::vector<HostVertexBlock> gVertices;
std::vector<HostFaceBlock> gFaces;
// Runs on across iterations and benchmarks; it is not reset, so added vertices keep getting new
// numbers.
int gAdded = 0;

std::int32_t Host(std::uint32_t code, std::uint32_t, void* block) {
  switch (code) {
    case kHost_MMAL:
      static_cast<HostMemAllocBlock*>(block)->block = std::malloc(std::size_t(static_cast<HostMemAllocBlock*>(block)->size));
      return 0;
    case kHost_MFRE:
      std::free(static_cast<HostMemFreeBlock*>(block)->block);
      return 0;
    case kHost_GETV: {
      auto* v = static_cast<HostVertexBlock*>(block);
      // Host numbers start at 1 and the vector at 0. Only the position is filled in; the block's
      // other fields stay as the caller left them.
      std::memcpy(v->position, gVertices[std::size_t(v->number - 1)].position, sizeof v->position);
      return 0;
    }
    case kHost_GETF: {
      auto* f = static_cast<HostFaceBlock*>(block);
      const HostFaceBlock& face = gFaces[std::size_t(f->number - 1)];
      f->vertexCount = face.vertexCount;
      std::memcpy(f->index, face.index, sizeof f->index);
      return 0;
    }
    case kHost_ADDV:
      // The first vertex added gets index 1, in keeping with the numbering from 1.
      static_cast<HostAddVertexBlock*>(block)->index = ++gAdded;
      return 0;
    case kHost_GLNK:
      // The one request that is refused; codes without a case report success and leave their block
      // untouched.
      return -1;
    default:
      return 0;
  }
}

void MakeGrid() {
  // The grid is built once per process and then shared, so a second call must not append to it.
  if (!gVertices.empty()) return;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      HostVertexBlock v{};
      v.position[0] = x;
      v.position[2] = y;
      gVertices.push_back(v);
    }
  for (int y = 0; y + 1 < kSide; ++y)
    for (int x = 0; x + 1 < kSide; ++x) {
      HostFaceBlock f{};
      f.vertexCount = 4;
      // Corners count from 1: the first quad is 1, 2, 319, 318.
      const int a = y * kSide + x + 1;
      f.index[0] = a, f.index[1] = a + 1, f.index[2] = a + kSide + 1, f.index[3] = a + kSide;
      gFaces.push_back(f);
    }
}

}  // namespace

// The benchmark owns the process's plug-in table: one selector that runs
// the body handed to it.
namespace {
// Points at RunInCall's own parameter, so it may be followed only while that call is running.
std::function<void()>* gBody = nullptr;
// The lambda captures nothing, hence the body reaches it through gBody.
const PlugInSelectorEntry kEntries[] = {{Atlas::MakeFourCC("BNCH"), sizeof(PlugInPlainRecord), [](PlugInCallContext&) {
                                           (*gBody)();
                                           return std::int32_t(0);
                                         }}};
HostGroupBlock GridBlock() {
  HostGroupBlock b{};
  b.group = 1;
  b.vertexCount = std::int32_t(gVertices.size());
  // Counts quads, 316 x 316 = 99,856, not the triangles made from them.
  b.faceCount = std::int32_t(gFaces.size());
  return b;
}
}  // namespace

void RunInCall(std::function<void()> body) {
  gBody = &body;
  PlugInPlainRecord record{};
  record.header.callback = Host;
  // The code and record size must stay the same as in kEntries.
  Main(Atlas::MakeFourCC("BNCH"), sizeof record, &record);
}

const PlugInShellTable& PlugInShell_Table() {
  // The 1 is the length of kEntries and has to change with it.
  static const PlugInShellTable table{kEntries, 1, nullptr};
  return table;
}

static void BM_BuildObjectMeshWeld(benchmark::State& state) {
  MakeGrid();
  RunInCall([&] {
    for (auto _ : state) {
      const HostGroupBlock block = GridBlock();
      // A fresh mesh for each pass, so its construction and destruction are part of the measured
      // time.
      ObjectMesh mesh(&block);
      benchmark::DoNotOptimize(mesh.BuildObjectMesh(&block, nullptr, kSolverFacetOptions, nullptr));
    }
  });
  // The rate is in vertices, 317 x 317 = 100,489 per iteration, as in the sort it is compared
  // with.
  state.SetItemsProcessed(state.iterations() * std::int64_t(gVertices.size()));
}
BENCHMARK(BM_BuildObjectMeshWeld)->Unit(benchmark::kMillisecond);

// Times one operation on the grid's imported mesh.
template <class Operation>
void OnImportedGrid(benchmark::State& state, Operation operation) {
  MakeGrid();
  RunInCall([&] {
    const HostGroupBlock block = GridBlock();
    ObjectMesh mesh(&block);
    // Imported once, outside the loop. The operation then runs again and again on this same mesh,
    // so it meets whatever its previous pass left there.
    mesh.BuildObjectMesh(&block, nullptr, kSolverFacetOptions, nullptr);
    for (auto _ : state) benchmark::DoNotOptimize(operation(mesh));
  });
  state.SetItemsProcessed(state.iterations() * std::int64_t(gVertices.size()));
}

static void BM_WriteMeshToHost(benchmark::State& state) {
  OnImportedGrid(state, [](ObjectMesh& mesh) { return mesh.WriteMeshToHost(); });
}
BENCHMARK(BM_WriteMeshToHost)->Unit(benchmark::kMillisecond);

static void BM_BuildEdges(benchmark::State& state) {
  OnImportedGrid(state, [](ObjectMesh& mesh) { return mesh.BuildEdges(); });
}
BENCHMARK(BM_BuildEdges)->Unit(benchmark::kMillisecond);

// The yardstick: std::sort of as many 12-byte keys as the weld sorts vertices.
static void BM_SortTwelveByteKeys(benchmark::State& state) {
  MakeGrid();
  std::vector<std::array<float, 3>> keys(gVertices.size());
  std::mt19937 random(1);
  for (auto _ : state) {
    state.PauseTiming();
    // Refilled each time because the sort leaves the keys in order, and sorting them again would
    // measure a different case. The fixed seed repeats the same keys from run to run.
    for (auto& k : keys) k = {float(random() % 1000), float(random() % 1000), float(random() % 1000)};
    state.ResumeTiming();
    std::sort(keys.begin(), keys.end());
    benchmark::DoNotOptimize(keys.data());
  }
  state.SetItemsProcessed(state.iterations() * std::int64_t(keys.size()));
}
BENCHMARK(BM_SortTwelveByteKeys)->Unit(benchmark::kMillisecond);

// One Loop step on the grid's triangles (the copy made outside the
// timing), against sorting the same mesh's edge keys: the step should stay
// within a few sorts.
void WithImportedGrid(const std::function<void(ObjectMesh&)>& body) {
  // Unlike OnImportedGrid, the body runs the timing loop itself, so it can pause the clock or
  // prepare data first.
  MakeGrid();
  RunInCall([&] {
    const HostGroupBlock block = GridBlock();
    ObjectMesh mesh(&block);
    mesh.BuildObjectMesh(&block, nullptr, kSolverFacetOptions, nullptr);
    body(mesh);
  });
}

static void BM_LoopStep(benchmark::State& state) {
  WithImportedGrid([&](ObjectMesh& mesh) {
    state.counters["triangles"] = mesh.facets.Count();
    for (auto _ : state) {
      state.PauseTiming();
      // Subdividing changes the mesh, so each step starts from a copy of the same grid. The copy
      // is destroyed with the clock running again, so that cost is included.
      ObjectMesh copy(mesh);
      state.ResumeTiming();
      benchmark::DoNotOptimize(LoopSubdivide(copy));
    }
  });
}
BENCHMARK(BM_LoopStep)->Unit(benchmark::kMillisecond);

static void BM_SortEdgeKeys(benchmark::State& state) {
  WithImportedGrid([&](ObjectMesh& mesh) {
    std::vector<std::uint64_t> keys;
    for (std::int32_t i = 0; i < mesh.facets.Count(); ++i) {
      const MeshFacet& f = mesh.facets.At(i);
      for (std::int32_t k = 0; k < f.cornerCount; ++k) {
        // The remainder closes the outline: in a triangle, corner 2 pairs with corner 0.
        const std::uint32_t a = std::uint32_t(f.corners[k]), b = std::uint32_t(f.corners[(k + 1) % f.cornerCount]);
        // The smaller corner goes in the high half, so both directions of an edge give one key: 7
        // to 3 and 3 to 7 both become 3 in the high half and 7 in the low. An edge shared by two
        // faces is therefore listed twice.
        keys.push_back(std::uint64_t(std::min(a, b)) << 32 | std::max(a, b));
      }
    }
    std::mt19937 shuffle(7);
    // Walking the facets in order leaves the keys partly sorted; shuffling with a fixed seed
    // removes that order in the same way every run.
    std::shuffle(keys.begin(), keys.end(), shuffle);
    for (auto _ : state) {
      state.PauseTiming();
      // Each pass sorts a new copy, so it always starts from the shuffled order.
      std::vector<std::uint64_t> copy = keys;
      state.ResumeTiming();
      std::sort(copy.begin(), copy.end());
      benchmark::DoNotOptimize(copy.data());
    }
  });
}
BENCHMARK(BM_SortEdgeKeys)->Unit(benchmark::kMillisecond);
