// FBX scenes through the program's scene import slot, as File > Open, the
// merge and the motion import reach it: the meshes become one object file
// the user names, placed and keyed by their nodes, with the skin's weights
// as strength maps; the project saved, reopened and rendered.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "animator/channels/curves/project_time.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/files/project_operations.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_map_entry.h"
#include "animator/scene/groups_services.h"
#include "animator/shell/scene_import_services.h"
#include "animator/translators/model_road.h"
#include "animator/translators/translator_registry.h"
#include "animator/translators/translator_startup.h"
#include "base/fbx/tests/support/fbx_fixtures.h"
#include "framework/application.h"
#include "framework/dependable.h"
#include "framework/event_manager.h"
#include "framework/file_dialog_services.h"
#include "framework/headless/headless_window_system.h"
#include "framework/modal_stack.h"
#include "framework/window_system.h"
#include "rendered_scene_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace Atlas::FbxTest;

// The model file's save dialog answers the path given, or cancels without one.
class ModelFileDialogs : public FileDialogServices {
 public:
  bool RunOpenDialog(const std::string&, const std::vector<FWFileFilter>&, const std::string&, std::int32_t&,
                     std::string&) override {
    return false;
  }
  bool RunSaveDialog(const std::string& title, const std::string& name, const std::vector<FWFileFilter>&,
                     std::string& path) override {
    titles.push_back(title);
    proposed.push_back(name);
    path = answer;
    return !answer.empty();
  }
  std::string answer;
  std::vector<std::string> titles, proposed;
};

// The skinned cube, moved 6 up in the second of its take; weights past the
// ends of 0..1 on two of its bones.
SceneSpec MovingSkinnedCube() {
  SceneSpec s = SkinnedScene();
  s.skins[0].clusters[0].weights = {1.2, 0.5};
  s.skins[0].clusters[1].weights = {-0.1, 0.5};
  s.takes[0].curves.push_back(Keys("Cube", "T", 1, {0, kTicksPerSecond}, {0, 6}));
  return s;
}

class FbxSceneImportRoad : public rendered_scene::RenderedSceneTest {
 protected:
  void SetUp() override {
    BabelLib::TranslatorStartup();
    RenderedSceneTest::SetUp();
    new FWApp;  // owns itself until FWDeleteApp
    BabelLib::RegisterImporters();
    BabelLib::ImportSettingsGet() = BabelLib::ImportSettings{};
    FileDialogs::Install(&dialogs_);
  }
  void TearDown() override {
    FileDialogs::Install(nullptr);
    FWFlushDeferredDeletes();
    if (FWHasApp()) FWDeleteApp();
    FWGetEventManager()->ResetQuit();
    FWGetModalStack() = {};
    RenderedSceneTest::TearDown();
    BabelLib::ReleaseImporters();
    BabelLib::TranslatorShutdown();
  }
  static void Press(std::uint16_t key) {
    auto& ws = dynamic_cast<FWHeadlessWindowSystem&>(FWGetWindowSystem());
    ws.InjectKeyDown(key);
    ws.InjectKeyUp(key);
  }
  Atlas::FS_Locator Written(const SceneSpec& s, const char* name = "walk.final.fbx",
                            FileForm form = {7400, Form::kBinaryCompressed}) {
    const std::vector<std::uint8_t> bytes = WriteFile(s, form);
    std::ofstream(folder_ / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    return Atlas::FS_Locator((folder_ / name).c_str());
  }
  bool Import(const Atlas::FS_Locator& file, bool merge = false) {
    Press(FWKey::kReturn);
    SceneImportServices* imports = SceneImports::Get();
    EXPECT_TRUE(imports);
    return imports && imports->ImportFbxScene(file, merge, false);
  }
  static Element* Named(const char* name) {
    for (Element* e = Element_ListHead(); e; e = Element_Next(e))
      if (Element_NameString(e) == name) return e;
    return nullptr;
  }
  static GroupMapEntry* StrengthMap(Element* group, const char* name) {
    GroupElement* g = Group_Record(group);
    for (Atlas::ObjectNode* n = g ? g->strengthMaps : nullptr; n; n = Atlas::ObjectNodeNext(n))
      if (static_cast<GroupMapEntry*>(n)->name == name) return static_cast<GroupMapEntry*>(n);
    return nullptr;
  }

  ModelFileDialogs dialogs_;
};

TEST_F(FbxSceneImportRoad, TheSkinnedCubeComesInSavesReopensAndMovesBetweenFrames) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "walk.prj").c_str()))) << LastAlert();
  UseTestOutput();
  MapsOff();
  dialogs_.answer = (folder_ / "walk.fac").string();
  ASSERT_TRUE(Import(Written(MovingSkinnedCube()))) << LastAlert();
  ASSERT_EQ(dialogs_.proposed, (std::vector<std::string>{"walk.fac"}));
  EXPECT_EQ(dialogs_.titles[0], "Save the FBX file's meshes as:");
  EXPECT_TRUE(fs::exists(folder_ / "walk.fac"));
  Element* cube = Named("Cube");
  ASSERT_TRUE(cube);
  ASSERT_EQ(Atlas::ObjectNodeKind(cube), kKindGroup);
  // Weights as bytes: 1.2 is 255, 0.5 is 127, -0.1 is 0.
  for (const char* bone : {"Hip", "Knee", "Ankle"}) {
    GroupMapEntry* map = StrengthMap(cube, bone);
    ASSERT_TRUE(map) << bone;
    std::set<int> values(map->data.begin(), map->data.end());
    const std::set<int> expected = std::string(bone) == "Hip" ? std::set<int>{0, 127, 255}
                                   : std::string(bone) == "Knee" ? std::set<int>{0, 127}
                                                                 : std::set<int>{0, 127, 255};
    EXPECT_EQ(values, expected) << bone;
  }
  // The take's second at 30 frames a second is the project's length.
  EXPECT_EQ(gProjectTime.frameCount, 30);
  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  FreeScene();
  ASSERT_TRUE(OpenProject()) << LastAlert();
  ASSERT_TRUE(Named("Cube"));
  AimCameraAtOrigin();
  auto render = [&](std::int32_t frame) {
    gProjectTime.rangeMode = 2;
    gProjectTime.rangeFirst = gProjectTime.rangeLast = frame;
    return RenderWith(Element_FirstOfKind(kKindCamera));
  };
  const rendered_scene::Rgb first = render(1), later = render(16);
  ASSERT_EQ(first.width, 320);
  ASSERT_EQ(later.width, 320);
  // The cube's pixels: their mean row moves up as the cube rises.
  auto meanRow = [](const rendered_scene::Rgb& image) {
    const std::uint8_t* corner = image.At(0, 0);
    double sum = 0, count = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const std::uint8_t* p = image.At(x, y);
        if (p[0] != corner[0] || p[1] != corner[1] || p[2] != corner[2]) sum += y, ++count;
      }
    return count > 0 ? sum / count : -1.0;
  };
  const double a = meanRow(first), b = meanRow(later);
  ASSERT_GT(a, 0) << "the cube is in the first frame";
  ASSERT_GT(b, 0) << "the cube is in the later frame";
  EXPECT_LT(b, a - 5) << "the cube rose between the frames";
}

TEST_F(FbxSceneImportRoad, AModelFileThatCannotBeWrittenGivesFalseAndAnAlertNamingIt) {
  std::ofstream(folder_ / "not-a-folder") << "x";
  dialogs_.answer = (folder_ / "not-a-folder" / "walk.fac").string();
  EXPECT_FALSE(Import(Written(MovingSkinnedCube())));
  EXPECT_NE(LastAlert().find("not-a-folder/walk.fac"), std::string::npos) << LastAlert();
  EXPECT_FALSE(Named("Cube"));
}

TEST_F(FbxSceneImportRoad, ACancelledModelFileLeavesTheMeshesOutAndBringsTheRest) {
  dialogs_.answer.clear();
  ASSERT_TRUE(Import(Written(MovingSkinnedCube())));
  EXPECT_FALSE(Named("Cube"));
  EXPECT_EQ(Element_FirstOfKind(kKindGroup), nullptr);
  EXPECT_TRUE(Element_FirstOfKind(kKindLight));
}

TEST_F(FbxSceneImportRoad, ANurbsSurfaceAndAPatchComeInAsGroupsOfTheirTessellation) {
  dialogs_.answer = (folder_ / "surfaces.fac").string();
  ASSERT_TRUE(Import(Written(SurfaceScene(), "surfaces.fbx", {6100, Form::kBinaryRaw}))) << LastAlert();
  struct Case {
    const char* name;
    int vertices;
    double low[3], high[3];
  };
  // The sheet: 4 x 4 samples (one span, step 3) over its four points.  The
  // patch: 3 x 3 (one span, step 2) over its corners, the middle sample, z
  // negated, at the top of the bump (three quarters of the inner points'
  // height in each direction).
  const Case cases[] = {{"Sheet", 16, {0, 0, 0}, {2, 1, 0}}, {"Bump", 9, {0, 0, -0.5625}, {3, 3, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Element* group = Named(c.name);
    ASSERT_TRUE(group);
    ASSERT_EQ(Atlas::ObjectNodeKind(group), kKindGroup);
    GroupElement* g = Group_Record(group);
    GroupsServices* groups = Groups::Get();
    ASSERT_TRUE(g && g->mesh && groups);
    const VertexList* list = groups->MeshGetVertices(g->mesh);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Count(), c.vertices);
    double low[3] = {1e300, 1e300, 1e300}, high[3] = {-1e300, -1e300, -1e300};
    for (std::int32_t i = 0; i < list->Count(); ++i) {
      double v[4];
      list->Get(i, v);
      for (int a = 0; a < 3; ++a) low[a] = std::min(low[a], v[a]), high[a] = std::max(high[a], v[a]);
    }
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(low[a], c.low[a], 1e-4) << a;
      EXPECT_NEAR(high[a], c.high[a], 1e-4) << a;
    }
  }
}

TEST_F(FbxSceneImportRoad, AnObjFileGoesToTheProgramsOwnImporterAsOneModel) {
  std::ofstream(folder_ / "tri.obj") << "v 0 0 0\nv 1 0 0\nv 0 1 0\ng Tri\nf 1 2 3\n";
  ASSERT_TRUE(Import(Atlas::FS_Locator((folder_ / "tri.obj").c_str()))) << LastAlert();
  ASSERT_TRUE(Element_FirstOfKind(kKindModelFile));
  EXPECT_TRUE(Element_FirstOfKind(kKindGroup));
  EXPECT_TRUE(dialogs_.proposed.empty()) << "no object file of the FBX import is asked for";
}

}  // namespace
