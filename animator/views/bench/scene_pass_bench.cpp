// A window's complete redraw of 1,000 cube groups lit in mode 5 through the
// z-buffer engine, against the same meshes drawn straight through the
// geometry drawer with the engine state set once.  The goal: the redraw
// costs at most 1.25 times the direct drawing ("ratio" of the second case,
// which runs both in one process).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "animator/display/drawing/geometry_drawer.h"
#include "animator/display/drawing/region.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/scene/element_lifecycle.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_stack.h"
#include "animator/scene/group_element.h"
#include "animator/scene/shell_services.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/views/TriD/trid_engine.h"
#include "animator/views/shade_rec.h"
#include "animator/views/view_set.h"
#include "framework/headless/headless_window_system.h"
#include "framework/window.h"

namespace {

constexpr int kGroups = 1000;
constexpr std::int32_t kShowGroups = 1 << 2;

class GroupRoutines : public scene_test::TestKindRoutines {
 public:
  GroupRoutines() : TestKindRoutines(kKindGroup) {}
  Element* Create(const FWString*) override {
    auto* g = new GroupElement;
    Element_InitFull(g, kKindGroup);
    return g;
  }
  void Free(Element* element) override {
    Element_FreeParts(element);
    delete static_cast<GroupElement*>(element);
  }
};

// The program's shell answers from its preferences; the test fixture's mock
// would be timed with the pass otherwise.
class PlainShell final : public ShellServices {
 public:
  bool NewElementsAnimated() override { return true; }
  void ShowAlert(int16_t, int16_t) override {}
  NewGroupPreferences NewGroupDefaults() override { return {}; }
  bool DeformNormals() override { return false; }
  bool ViewsShowOnlySelectedGroups() override { return false; }
  bool DragRedrawsCameraView() override { return false; }
};

std::unique_ptr<GroupDisplayMesh> Cube() {
  auto mesh = std::make_unique<GroupDisplayMesh>();
  auto vertices = std::make_unique<CVertexListVec<Fxyz>>();
  auto normals = std::make_unique<CVertexListVec<Fxyz>>();
  auto faces = std::make_unique<PolygonSet>();
  // Four vertices per face, each with the face's normal.
  const int axes[6][3] = {{0, 1, 2}, {0, 1, 2}, {1, 2, 0}, {1, 2, 0}, {2, 0, 1}, {2, 0, 1}};
  for (int f = 0; f < 6; ++f) {
    const double side = f % 2 ? 0.5 : -0.5;
    const int u = axes[f][0], v = axes[f][1], n = axes[f][2];
    const double corners[4][2] = {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}};
    for (int c = 0; c < 4; ++c) {
      const int k = f % 2 ? c : 3 - c;
      double p[3], normal[3] = {0, 0, 0};
      p[u] = corners[k][0], p[v] = corners[k][1], p[n] = side;
      normal[n] = side * 2;
      vertices->PushBack(p);
      normals->PushBack(normal);
    }
    PolygonSetAddPolygon(faces.get(), 4 * f, 4 * f + 1, 4 * f + 2, 4 * f + 3);
  }
  mesh->vertices = std::move(vertices);
  mesh->vertexNormals = std::move(normals);
  mesh->faceSet = std::move(faces);
  return mesh;
}

// A scene of cube groups and a shading record on the z-buffer engine.
class CubeScene : public scene_test::SceneTest {
 public:
  CubeScene() {
    SetUp();
    Shell::Install(&shell_);
    Element_SetKindRoutines(kKindGroup, &routines_);
    FWSetWindowSystem(std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(1280, 1024)));
    window_ = new FWWindow(0);
    window_->CreateInRect(nullptr, FWRect(0, 0, 400, 330));
    record = std::make_unique<WShadeRec>(window_, nullptr);
    ok = record->Setup(1, FWRect(0, 0, 400, 300), false, false);
    for (int i = 0; i < kGroups; ++i) {
      Element* g = Add(kKindGroup);
      GroupElement* r = Group_Record(g);
      r->displayMode = 5;
      meshes.push_back(Cube());
      r->mesh = meshes.back().get();
      r->source.extent.kind = 3;
      for (int c = 0; c < 8; ++c)
        for (int k = 0; k < 3; ++k) r->source.extent.corners[c][k] = float((c >> k) & 1) - 0.5f;
      groups.push_back(g);
    }
    ElementStack_RenumberAndOrder();
    view.SetShadeMode(5);
  }
  ~CubeScene() override {
    for (Element* g : groups) Group_Record(g)->mesh = nullptr;
    record.reset();
    TearDown();
    HierarchyOrder_Invalidate();
  }
  void TestBody() override {}

  // The scene pass's way: the window's complete redraw.
  void Redraw() {
    record->Invalidate();
    record->DrawComplete(view, nullptr, 1, kShowGroups);
  }
  // The same meshes straight through the drawer, the engine set once.
  void DrawDirect() {
    Engine3D::TriD_Engine* engine = record->GetEngine();
    GeometryDrawer& drawer = *record->GetDrawContext();
    engine->MakeCurrent();
    RegionBox bounds;
    RegionSetBox(&bounds, -0.5, -0.5, -0.5, 0.5, 0.5, 0.5);
    record->SetCameraForView(view, bounds);
    engine->BeginSceneClear();
    engine->SetMaterial(Engine3D::TriD_MaterialRecord(Engine3D::Fcolor{1, 1, 1, 1}));
    engine->SetMaterialEnabled(true);
    engine->SetDisplayListsEnabled(false);
    record->SetModelMatrixWithNormals(groups.front());
    for (const auto& mesh : meshes) {
      drawer.Reset();
      drawer.vertices = mesh->vertices.get();
      drawer.normals = mesh->vertexNormals.get();
      drawer.polygons = mesh->faceSet.get();
      drawer.Draw(5);
    }
    engine->EndScene();
  }

  bool ok = false;
  ViewSet view{false};
  std::unique_ptr<WShadeRec> record;
  std::vector<std::unique_ptr<GroupDisplayMesh>> meshes;
  std::vector<Element*> groups;

 private:
  GroupRoutines routines_;
  PlainShell shell_;
  FWWindow* window_ = nullptr;
};

void BM_DrawComplete(benchmark::State& state) {
  CubeScene scene;
  if (!scene.ok) return state.SkipWithError("no z-buffer engine");
  for (auto _ : state) scene.Redraw();
  state.SetItemsProcessed(state.iterations() * kGroups);
}
BENCHMARK(BM_DrawComplete)->Unit(benchmark::kMillisecond);

// Both in one run, alternating, so the ratio compares like with like.
void BM_DrawCompleteAgainstDirect(benchmark::State& state) {
  CubeScene scene;
  if (!scene.ok) return state.SkipWithError("no z-buffer engine");
  using Clock = std::chrono::steady_clock;
  Clock::duration redraw{}, direct{};
  for (auto _ : state) {
    auto t0 = Clock::now();
    scene.Redraw();
    auto t1 = Clock::now();
    scene.DrawDirect();
    auto t2 = Clock::now();
    redraw += t1 - t0, direct += t2 - t1;
  }
  const double r = std::chrono::duration<double>(redraw).count();
  const double d = std::chrono::duration<double>(direct).count();
  state.counters["redraw_ms"] = 1e3 * r / double(state.iterations());
  state.counters["direct_ms"] = 1e3 * d / double(state.iterations());
  state.counters["ratio"] = d > 0 ? r / d : 0;
  state.counters["goal"] = 1.25;
}
BENCHMARK(BM_DrawCompleteAgainstDirect)->Unit(benchmark::kMillisecond);

}  // namespace
