// A 1,000 x 1,000 quad grid built through the model callbacks ('ADDV',
// 'ADDF') against appending the same vertices and faces to the group's
// display mesh directly.  The callbacks should take at most three times as
// long.
#include <benchmark/benchmark.h>

#include <memory>

#include "animator/plugin_host/host_callbacks.h"
#include "animator/plugin_host/plugin_instance.h"
#include "animator/plugin_host/tests/geometry_test_doubles.h"
#include "animator/scene/group_element.h"

namespace {

constexpr int kSide = 1000;
// A side of 1000 quads needs 1001 vertices, so the grid has 1,002,001 vertices and 1,000,000
// faces.
constexpr int kRow = kSide + 1;

// A group with one model plug-in instance over test doubles. The doubles are installed before the
// group and the instance are made, and the instance is put in the plug-in list before a callback
// names it.
struct Fixture {
  Fixture() {
    DisplayMeshes::Install(&meshes);
    GroupPlugIns::Install(&groups);
    Element_InitFull(&group, kKindGroup);
    instance = PlugInInstanceNew(kPlugInKindModel, Atlas::FS_Locator("/p/grid.plm"), 0, PlugInHostCallbackModel,
                                 &group, kPlugInCreatorModel, nullptr, 0);
    PlugInListInsertAfter(nullptr, instance);
  }
  ~Fixture() {
    // The model goes while the instance and the doubles still stand. The doubles are uninstalled
    // last, because as members they die right after this body.
    Group_SetModel(&group, nullptr);
    PlugInFreeAll();
    DisplayMeshes::Install(nullptr);
    GroupPlugIns::Install(nullptr);
  }
  plugin_test::MeshesDouble meshes;
  plugin_test::GroupPlugInsDouble groups;
  GroupElement group;
  PlugInInstance* instance = nullptr;
};

void BM_GridThroughCallbacks(benchmark::State& state) {
  std::unique_ptr<Fixture> fixture;
  for (auto _ : state) {
    state.PauseTiming();
    // The old fixture must go before the new one is made: its destructor uninstalls the doubles,
    // and run after the new constructor it would take away those just installed.
    fixture.reset();
    fixture = std::make_unique<Fixture>();
    Fixture& f = *fixture;
    HostResetBlock reset{f.instance};
    PlugInHostCallbackModel(kHost_RSET, sizeof reset, &reset);
    state.ResumeTiming();
    HostAddVertexBlock v{};
    v.refcon = f.instance;
    for (int y = 0; y < kRow; ++y)
      for (int x = 0; x < kRow; ++x) {
        v.position[0] = x;
        v.position[1] = y;
        PlugInHostCallbackModel(kHost_ADDV, sizeof v, &v);
      }
    HostAddFaceBlock face{};
    face.refcon = f.instance;
    face.vertexCount = 4;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        // Callback indices count from 1, those of the direct mesh from 0. The first quad is 1, 2,
        // 1003, 1002 here and 0, 1, 1002, 1001 there.
        const int i = y * kRow + x + 1;
        face.index[0] = i, face.index[1] = i + 1, face.index[2] = i + kRow + 1, face.index[3] = i + kRow;
        PlugInHostCallbackModel(kHost_ADDF, sizeof face, &face);
      }
    benchmark::DoNotOptimize(Group_GetModel(&f.group));
  }
}
BENCHMARK(BM_GridThroughCallbacks)->Unit(benchmark::kMillisecond);

void BM_GridDirect(benchmark::State& state) {
  std::unique_ptr<GroupDisplayMesh> made;
  for (auto _ : state) {
    state.PauseTiming();
    // Replacing the mesh frees the one before it, so this stays in the paused part.
    made = std::make_unique<GroupDisplayMesh>();
    GroupDisplayMesh& mesh = *made;
    state.ResumeTiming();
    mesh.vertices = std::make_unique<CVertexListVec<Fxyz>>();
    mesh.faceSet = std::make_unique<PolygonSet>();
    for (int y = 0; y < kRow; ++y)
      for (int x = 0; x < kRow; ++x) {
        const double p[3] = {double(x), double(y), 0};
        mesh.vertices->PushBack(p);
      }
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const std::int32_t i = y * kRow + x;
        const std::int32_t indices[4] = {i, i + 1, i + kRow + 1, i + kRow};
        PolygonSetAddPolygonIndices(mesh.faceSet.get(), indices, 4, {0, 0, 0, 0});
      }
    benchmark::DoNotOptimize(mesh.faceSet->PolygonCount());
  }
}
BENCHMARK(BM_GridDirect)->Unit(benchmark::kMillisecond);

}  // namespace
