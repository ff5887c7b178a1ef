/*
 * Builds the fixture in which previews draw to a recording engine. SetUp puts up a headless window
 * system, a dialog window and MakePreviewEngine as the view engine maker, so the engines are
 * counted and steered through static members that the tests share. Group and Cube add scene
 * elements whose meshes stay owned by the fixture; the records only borrow them and must let go
 * before they are freed. TearDown drops the maker, the clock and those borrowed pointers before
 * the window and the window system go.
 */
#include "animator/display/preview/tests/preview_test_support.h"

#include "animator/display/preview/tests/preview_cube.h"

#include "animator/display/drawing/region.h"
#include "animator/display/polygons/polygon_set.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/group_element.h"
#include "animator/views/display_settings.h"
#include "animator/views/view_colours.h"
#include "animator/views/view_engines.h"
#include "base/files/resource_file.h"
#include "framework/window.h"
#include "framework/window_system.h"

namespace preview_test {

namespace {

// Groups made with their real records, so their meshes can be read.
class GroupRoutines : public scene_test::TestKindRoutines {
 public:
  GroupRoutines() : TestKindRoutines(kKindGroup) {}
  Element* Create(const FWString*) override {
    auto* record = new GroupElement;
    ++alive;
    Element_InitFull(record, kKindGroup);
    return record;
  }
  // The mesh belongs to the test, so the record lets go of it before its parts are freed.
  void Free(Element* element) override {
    Group_Record(element)->mesh = nullptr;
    Element_FreeParts(element);
    delete static_cast<GroupElement*>(element);
    --alive;
  }
};

}  // namespace

PreviewEngine::PreviewEngine() = default;
// An older engine that dies leaves `last` on the newer one; only the newest clears it, so that it
// does not dangle.
PreviewEngine::~PreviewEngine() {
  if (last == this) last = nullptr;
}

// Counts each request to turn texturing on, even when it is on already.
void PreviewEngine::SetTexturingEnabled(bool on) {
  texturing = on;
  if (on) ++texturingTurnedOn;
}

// The clock moves once per batch, whatever n is: with msPerDraw at 5, three calls advance it 15
// ms.
void PreviewEngine::DrawArrayPrimitives(int kind, int n, const std::uint32_t* indices) {
  RecordingEngine::DrawArrayPrimitives(kind, n, indices);
  primitivesDrawn += n;
  if (clock && msPerDraw) clock->AdvanceMs(std::uint64_t(msPerDraw));
}

// A clone takes over the engine class only. Its lights and counters start afresh, and neither
// `made` nor `last` changes.
Engine3D::TriD_Engine* PreviewEngine::Clone() {
  ++clones;
  auto* clone = new PreviewEngine;
  clone->engineClass = engineClass;
  return clone;
}

// Failure is tested first, so a refused request leaves `made` and `last` as they were.
Engine3D::TriD_Engine* MakePreviewEngine(std::int32_t kind, Engine3D::TriD_EnginePort*) {
  if (PreviewEngine::fail) return nullptr;
  auto* engine = new PreviewEngine;
  engine->engineClass = kind;
  ++PreviewEngine::made;
  PreviewEngine::last = engine;
  return engine;
}

PreviewTest::PreviewTest() = default;
PreviewTest::~PreviewTest() = default;

void PreviewTest::SetUp() {
  SceneTest::SetUp();
  groupRoutines_ = new GroupRoutines;
  Element_SetKindRoutines(kKindGroup, groupRoutines_);
  auto system = std::make_unique<FWHeadlessWindowSystem>(FWHeadlessScreen(1280, 1024));
  // The plain pointer is taken before the move, which leaves `system` empty.
  ws = system.get();
  FWSetWindowSystem(std::move(system));
  resources = scene_test::OpenProgramResources();
  DisplaySettings_Init();
  GetDisplaySettings().defaultEngineKind = 1;
  InitViewColors();
  window = new FWWindow(0);
  ASSERT_TRUE(window->CreateInRect(nullptr, FWRect(0, 0, 240, 200)));
  // These are static and would otherwise carry over from the test before.
  PreviewEngine::made = PreviewEngine::clones = 0;
  PreviewEngine::clock = ws;
  PreviewEngine::msPerDraw = 0;
  PreviewEngine::fail = false;
  SetViewEngineMaker(&MakePreviewEngine);
}

void PreviewTest::TearDown() {
  SetViewEngineMaker(nullptr);
  PreviewEngine::clock = nullptr;
  for (Element* g : groups) Group_Record(g)->mesh = nullptr;
  delete window;
  window = nullptr;
  if (resources) CloseResourceFile(resources);
  FWSetWindowSystem(nullptr);
  DisplaySettings_Init();
  SceneTest::TearDown();
  // The routines go after the base's TearDown, since elements freed there may still need them.
  delete groupRoutines_;
}

// Quads share no vertices: quad q uses numbers 4q to 4q + 3, so the second of two has 4 to 7 and
// spans x from 1 to 2 when there is no offset.
Element* PreviewTest::Group(int quads, const double offset[3]) {
  Element* g = Add(kKindGroup);
  GroupElement* r = Group_Record(g);
  auto mesh = std::make_unique<GroupDisplayMesh>();
  auto vertices = std::make_unique<CVertexListVec<Fxyz>>();
  auto faces = std::make_unique<PolygonSet>();
  const double o[3] = {offset ? offset[0] : 0, offset ? offset[1] : 0, offset ? offset[2] : 0};
  for (int q = 0; q < quads; ++q) {
    const double x = o[0] + q;
    const double corners[4][3] = {{x, o[1], o[2]}, {x + 1, o[1], o[2]}, {x + 1, o[1] + 1, o[2]}, {x, o[1] + 1, o[2]}};
    for (const auto& v : corners) vertices->PushBack(v);
    PolygonSetAddPolygon(faces.get(), 4 * q, 4 * q + 1, 4 * q + 2, 4 * q + 3);
  }
  mesh->vertices = std::move(vertices);
  mesh->faceSet = std::move(faces);
  r->mesh = mesh.get();
  RegionInit(&r->source.extent, 0);
  // The box is one unit deep although the quads lie flat at its lowest z: two quads without an
  // offset give (0, 0, 0) to (2, 1, 1).
  RegionSetBox(&r->source.extent, o[0], o[1], o[2], o[0] + quads, o[1] + 1, o[2] + 1);
  meshes.push_back(std::move(mesh));
  groups.push_back(g);
  return g;
}

Element* PreviewTest::Cube() {
  Element* g = Add(kKindGroup);
  auto mesh = std::make_unique<GroupDisplayMesh>();
  MakeCube(Group_Record(g), mesh.get());
  meshes.push_back(std::move(mesh));
  groups.push_back(g);
  return g;
}

std::unique_ptr<DialogDrawEngine3D> PreviewTest::Preview(const FWRect& rect) {
  return std::make_unique<DialogDrawEngine3D>(window, rect);
}

// Takes a point in the dialog's coordinates to global ones, then to the main window's, in which
// the pointer state is given.
FWPointerState PreviewTest::PointerAt(int h, int v, bool down) {
  FWPoint p;
  p.Set(h, v);
  window->LocalToGlobal(p);
  return FWPointerState{ws->MapPoint(ws->MainWindow(), 0, FWPixelPoint{p.h, p.v}), down};
}

}  // namespace preview_test
