// The radiosity road through the program: the dialog's lists and its solve
// button write the scene and start the solver found under the radiosity
// program's name (here a stand-in that halves every object's colour), the
// automatic read-back takes the solution over, the views draw it, and a
// saved project brings it back when it is opened again.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "animator/channels/curves/project_time.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/elements/records/light_record.h"
#include "animator/files/project_operations.h"
#include "animator/files/radiosity_settings.h"
#include "animator/interchange/radiosity/radiosity_dialog.h"
#include "animator/interchange/radiosity/radiosity_lists.h"
#include "animator/interchange/radiosity/radiosity_reader.h"
#include "animator/handoff/render_driver.h"
#include "animator/handoff/scene_render_commands.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/element_removal.h"
#include "animator/scene/selection.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/app_setup.h"
#include "animator/views/view_element.h"
#include "base/files/fs_folders.h"
#include "base/ticks.h"
#include "framework/application.h"
#include "framework/dependable.h"
#include "framework/controls/control_access.h"
#include "framework/controls/list_box.h"
#include "framework/view_manager.h"
#include "rendered_scene_fixture.h"

namespace {

namespace fs = std::filesystem;

class RadiosityRoundTrip : public rendered_scene::RenderedSceneTest {
 protected:
  void SetUp() override {
    RenderedSceneTest::SetUp();
    Atlas::FS_Locator programs;
    Atlas::FS_ResolveFolder(kFolderPrograms, programs);
    programs_ = programs.PathString();
    solver_ = programs_ / "Radiosity";
    fs::copy_file(FIXTURE_SOLVER_PATH, solver_, fs::copy_options::overwrite_existing);
    new FWApp;  // the application object owns itself until FWDeleteApp
  }
  void TearDown() override {
    RadiosityDialogClose();
    FWFlushDeferredDeletes();
    if (FWHasApp()) FWDeleteApp();
    RadiosityClearLists(&GetRadiositySettings());
    fs::remove(solver_);
    fs::remove(programs_ / "RadScene.rcn");
    RenderedSceneTest::TearDown();
  }
  void AdjustOutput(ImageOutputSpec& output) override {
    output.qualityLevel = 7;  // no alpha channel: the background is painted
  }
  static void Click(std::int32_t id) {
    DFWDialogRadiosity* d = RadiosityDialog();
    d->DoControl(d->ViewMngr().FindViewById(id));
  }
  // The idle read-back, its interval passed on the program's driven clock
  // between calls, until the group has a solution; false when none came.
  // The solver is a process of its own: its file is waited for first.
  static bool ReadBackFor(const Element* group) {
    RadiositySettings* settings = &GetRadiositySettings();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!fs::exists(settings->resultFile.PathString()) && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (int i = 0; i < 50 && !RadiosityFindSolution(settings, group); ++i) {
      RadiosityIdleReload(settings);
      FWSleepNanoseconds(100'000'000);
    }
    return RadiosityFindSolution(settings, group) != nullptr;
  }

  // A saved new project, its cube in front of the camera the view looks
  // through, one frame to PNG; null, with a failure, without the cube.
  Element* SavedCubeInView() {
    if (!NewProject(Atlas::FS_Locator((folder_ / "room.prj").c_str()))) {
      ADD_FAILURE() << LastAlert();
      return nullptr;
    }
    UseTestOutput();
    gProjectTime.rangeMode = 3;  // the one frame
    MapsOff();
    Element* cube = Import("cube.fact", [](const fs::path& file) { group_file::WriteCubeObjectFile(file, 2); });
    AimCameraAtOrigin();
    SetViewElement(Element_FirstOfKind(kKindCamera));
    if (!SaveProject(FWStr<1>(""))) ADD_FAILURE() << LastAlert();
    return cube;
  }

  // The solution's colours as the cube's light: half its white wherever
  // the plain render shows the cube lit through.
  static void ExpectHalfWhereLit(const rendered_scene::Rgb& plain, const rendered_scene::Rgb& solved) {
    ASSERT_FALSE(solved.bytes.empty());
    int cube = 0;
    for (int y = 0; y < plain.height; ++y)
      for (int x = 0; x < plain.width; ++x) {
        const std::uint8_t* lit = plain.At(x, y);
        if (lit[0] != 255 || lit[1] != 255 || lit[2] != 255) continue;
        ++cube;
        const std::uint8_t* p = solved.At(x, y);
        for (int k = 0; k < 3; ++k) ASSERT_NEAR(p[k], 127.5, 2.0) << x << ", " << y << " channel " << k;
      }
    EXPECT_GT(cube, 1000);
  }

  // The light and the group into the lists, the solver run from the
  // Render menu and its solution read back; false, with a failure, when
  // none came.
  bool Solve(Element* group, bool keepOwnGeometry) {
    RadiositySettings& settings = GetRadiositySettings();
    if (!RadiosityAddLight(&settings, Element_FirstOfKind(kKindLight)) || !RadiosityAddObject(&settings, group)) {
      ADD_FAILURE() << "not listed";
      return false;
    }
    settings.objects.back().keepOwnGeometry = keepOwnGeometry ? 1 : 0;
    settings.reloadMode = kRadiosityReloadAutomatic;
    settings.reloadInterval = 0.1f;
    RadiosityRenderMenuCommand();
    if (ReadBackFor(group)) return true;
    ADD_FAILURE() << RadiosityReaderOf(&settings).lastError;
    return false;
  }
  // Frame 0 through the renderer whatever becomes of it: the host's log,
  // with a failure when the host did not end by itself.
  std::string RenderLog() {
    PlaceRenderer(REZARO_PATH);
    if (!RenderToRenderer(Element_FirstOfKind(kKindCamera), Atlas::FS_Locator(Control().c_str()), 0)) {
      ADD_FAILURE() << LastAlert();
      return {};
    }
    const std::string log = RunHost();
    EXPECT_TRUE(WIFEXITED(status_)) << log;
    return log;
  }

  fs::path programs_, solver_;
};

TEST_F(RadiosityRoundTrip, TheSolversSolutionIsTakenOverDrawnAndKeptWithTheProject) {
  Element* cube = SavedCubeInView();
  ASSERT_NE(cube, nullptr);
  const rendered_scene::Rgb plain = RenderFrameZero();
  ASSERT_FALSE(plain.bytes.empty());

  // The dialog of Render > Radiosity...: the light and the cube into its
  // lists, the solution read back automatically, then Solve.
  if (!RadiosityDialog()) RadiosityDialogCreate();
  ASSERT_NE(RadiosityDialog(), nullptr);
  RadiosityDialogUpdate();
  Selection_Clear();
  Selection_AddOrRemove(Element_FirstOfKind(kKindLight));
  Click(43);
  Selection_Clear();
  Selection_AddOrRemove(cube);
  Click(48);
  RadiositySettings& settings = GetRadiositySettings();
  ASSERT_EQ(settings.lights.size(), 1u);
  ASSERT_EQ(settings.objects.size(), 1u);
  settings.reloadMode = kRadiosityReloadAutomatic;
  settings.reloadInterval = 0.1f;
  Click(3);
  ASSERT_TRUE(fs::exists(programs_ / "RadScene.rcn")) << LastAlert();
  ASSERT_TRUE(ReadBackFor(cube)) << "no solution taken over from " << settings.resultFile.PathString() << ": "
                                 << RadiosityReaderOf(&settings).lastError;
  EXPECT_EQ(settings.solutionId, 2) << "the id the scene asked for";

  // Drawn: the solver's own geometry (twelve triangles split in four) in
  // its colours, half the cube's.
  GroupDisplayMesh* drawn = RadiosityDisplayMesh(&settings, cube, nullptr);
  ASSERT_NE(drawn, nullptr);
  const RadiositySolution* solution = RadiosityFindSolution(&settings, cube);
  ASSERT_NE(solution, nullptr);
  EXPECT_EQ(solution->polygons.size(), 48u);
  ASSERT_FALSE(solution->colours.empty());
  // The cube's colour is white: every vertex at half of it.
  ASSERT_EQ(solution->colours.size(), solution->vertices.size() / 3 * 4);
  for (std::size_t i = 0; i < solution->colours.size(); ++i)
    EXPECT_NEAR(solution->colours[i], i % 4 == 3 ? 1.0f : 0.5f, 1.5f / 255) << i;
  const std::vector<float> solution_colours = solution->colours;

  // Rendered: the solution's colours are the cube's light.
  ExpectHalfWhereLit(plain, RenderFrameZero());

  // Radiosity switched off: the job reads the cube from its own file again,
  // and the picture is the plain one.
  settings.enabled = 0;
  const rendered_scene::Rgb off = RenderFrameZero();
  settings.enabled = 1;
  ASSERT_FALSE(off.bytes.empty());
  EXPECT_EQ(off.bytes, plain.bytes);

  // Saved and opened again: the lists, the result place and the solution.
  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  Atlas::FS_Locator result;
  RadiosityOutputLocation(&settings, &result);
  EXPECT_TRUE(fs::exists(result.PathString())) << result.PathString();
  FreeScene();
  ASSERT_TRUE(OpenProject()) << LastAlert();
  RadiositySettings& reread = GetRadiositySettings();
  ASSERT_EQ(reread.lights.size(), 1u);
  ASSERT_EQ(reread.objects.size(), 1u);
  EXPECT_EQ(reread.reloadMode, kRadiosityReloadAutomatic);
  Element* group = Element_FirstOfKind(kKindGroup);
  ASSERT_NE(group, nullptr);
  ASSERT_TRUE(ReadBackFor(group)) << RadiosityReaderOf(&reread).lastError;
  const RadiositySolution* again = RadiosityFindSolution(&reread, group);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->polygons.size(), 48u);
  EXPECT_EQ(again->colours, solution_colours);

  // A light of the scene facing the cube leaves the solved cube alone,
  // unless lights on solved objects are on: then it adds to the solution.
  Element* light = Element_FirstOfKind(kKindLight);
  LightSetType(light, 2);
  SetThree(light, 1010, 10, 0, 0);
  SetThree(light, 1100, 0, 0, 0);
  ExpectHalfWhereLit(plain, RenderFrameZero());
  RadiositySetLightsSolved(&reread, true);
  const rendered_scene::Rgb lit = RenderFrameZero();
  ASSERT_FALSE(lit.bytes.empty());
  for (int k = 0; k < 3; ++k) EXPECT_GT(lit.At(160, 120)[k], 160) << k;
}

// A listed group deleted while the dialog shows it leaves the list and its
// solution; undoing the delete brings the entry back and the dialog with it.
TEST_F(RadiosityRoundTrip, ADeletedGroupLeavesTheListAndItsUndoBringsItBack) {
  Undo_CreateRing(8);
  struct RingScope {
    ~RingScope() { Undo_DestroyRing(); }
  } ring;
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "room.prj").c_str()))) << LastAlert();
  Element* cube = Import("cube.fact", [](const fs::path& file) { group_file::WriteCubeObjectFile(file, 2); });
  ASSERT_NE(cube, nullptr);
  if (!RadiosityDialog()) RadiosityDialogCreate();
  ASSERT_NE(RadiosityDialog(), nullptr);
  RadiosityDialogUpdate();
  Selection_Clear();
  Selection_AddOrRemove(cube);
  Click(48);
  RadiositySettings& settings = GetRadiositySettings();
  ASSERT_EQ(settings.objects.size(), 1u);
  const std::int32_t id = cube->id;
  ListBox* rows = FWFindControl<ListBox>(RadiosityDialog(), 1047);
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->Items().Count(), 1);

  Undo_BeginStep();
  ASSERT_TRUE(Element_RemoveFromScene(cube, true));
  Undo_EndStep();
  RadiosityDialogRefresh();
  EXPECT_TRUE(settings.objects.empty());
  EXPECT_EQ(rows->Items().Count(), 0);

  Undo_PerformStep();
  Element* back = Element_FindById(id);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(GetRadiositySettings().objects.size(), 1u);
  EXPECT_EQ(GetRadiositySettings().objects[0].element, back);
  RadiosityDialogRefresh();
  EXPECT_EQ(rows->Items().Count(), 1);
}

// A group that keeps its own geometry takes only colours from the solution:
// a render shows its own geometry in them.
TEST_F(RadiosityRoundTrip, AGroupKeepingItsOwnGeometryIsRenderedInTheSolvedColours) {
  Element* cube = SavedCubeInView();
  ASSERT_NE(cube, nullptr);
  const rendered_scene::Rgb plain = RenderFrameZero();
  ASSERT_TRUE(Solve(cube, true));
  ASSERT_EQ(RadiosityFindSolution(&GetRadiositySettings(), cube)->ownGeometry, 0);
  ExpectHalfWhereLit(plain, RenderFrameZero());
}

// A group keeping its own geometry whose object file is gone, cut or
// damaged after the solution was read: the job stops with the renderer's
// message naming the file; neither the program nor the renderer falls over.
TEST_F(RadiosityRoundTrip, AKeptGroupWhoseObjectFileIsDamagedFallsBackCleanly) {
  Element* cube = SavedCubeInView();
  ASSERT_NE(cube, nullptr);
  ASSERT_TRUE(Solve(cube, true));
  const fs::path object = folder_ / "cube.fact";
  ASSERT_TRUE(fs::exists(object));
  const std::string whole = [&] {
    std::ifstream in(object, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  struct Damage {
    const char* what;
    std::function<void()> apply;
  };
  const Damage damages[] = {
      {"cut in half", [&] { fs::resize_file(object, whole.size() / 2); }},
      {"its bytes flipped", [&] {
         std::string bytes = whole;
         for (std::size_t i = 12; i < bytes.size(); i += 7) bytes[i] = char(~bytes[i]);
         std::ofstream(object, std::ios::binary | std::ios::trunc) << bytes;
       }},
      {"gone", [&] { fs::remove(object); }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    std::ofstream(object, std::ios::binary | std::ios::trunc) << whole;
    d.apply();
    const std::string log = RenderLog();
    const std::size_t error = log.find("error-text");
    ASSERT_NE(error, std::string::npos) << log;
    EXPECT_NE(log.find("cube.fact", error), std::string::npos) << log;
    EXPECT_NE(log.find("client-exit"), std::string::npos) << log;
  }
}

// Solved coordinates and normals no solid can have reach the renderer as
// they were read: it renders the frame all the same, and neither it nor
// the program falls over.
TEST_F(RadiosityRoundTrip, SolvedCoordinatesOfNoSolidNeitherCrashTheProgramNorTheRenderer) {
  Element* cube = SavedCubeInView();
  ASSERT_NE(cube, nullptr);
  ASSERT_TRUE(Solve(cube, false));
  auto* solution = const_cast<RadiositySolution*>(RadiosityFindSolution(&GetRadiositySettings(), cube));
  ASSERT_NE(solution->ownGeometry, 0);
  const std::vector<double> vertices = solution->vertices;
  const std::vector<float> normals = solution->normals;
  for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -0.0}) {
    SCOPED_TRACE(bad);
    solution->vertices = vertices;
    solution->normals = normals;
    for (std::size_t i = 0; i < solution->vertices.size(); i += 7) solution->vertices[i] = bad;
    for (std::size_t i = 0; i < solution->normals.size(); i += 5) solution->normals[i] = float(bad);
    const std::string log = RenderLog();
    EXPECT_NE(log.find("client-exit"), std::string::npos) << log;
    std::size_t pictures = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder_ / "out")) ++pictures;
    EXPECT_EQ(pictures, 1u) << log;
    for (const auto& e : fs::directory_iterator(folder_ / "out")) fs::remove_all(e.path());
  }
}

}  // namespace
