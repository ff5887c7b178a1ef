// FBX scenes through the program's scene import slot, as File > Open, the
// merge and the motion import reach it: the meshes become one object file
// the user names, placed and keyed by their nodes, skinned to their bones
// with the skin's weights as the bones' strength maps; the project saved,
// reopened and rendered.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "animator/channels/curves/project_time.h"
#include "animator/display/vertex/vertex_list.h"
#include "animator/elements/records/effector_links.h"
#include "animator/interchange/fbx/import/fbx_import_state.h"
#include "animator/interchange/fbx/import/fbx_node_conversion.h"
#include "animator/interchange/fbx/import/fbx_scene_import.h"
#include "animator/interchange/fbx/kit/fbx_kit_mesh.h"
#include "animator/interchange/fbx/kit/tests/support/kit_scene_file.h"
#include "animator/rigging/skin_services.h"
#include "animator/scene/deformation_records.h"
#include "animator/scene/scene_evaluation_services.h"
#include "animator/scene/undo_ring.h"
#include "animator/files/project_operations.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/group_element.h"
#include "animator/scene/group_map_entry.h"
#include "animator/scene/groups_services.h"
#include "animator/shell/scene_import_services.h"
#include "animator/translators/fbx/fm_fbx_importer.h"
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
using FbxVec3 = std::array<double, 3>;
using Points = std::vector<FbxVec3>;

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

// The skinned cube, with weights past the ends of 0..1 on two of its
// bones; the cube itself keeps still, its bones move.
SceneSpec WeighedSkinnedCube() {
  SceneSpec s = SkinnedScene();
  s.skins[0].clusters[0].weights = {1.2, 0.5};
  s.skins[0].clusters[1].weights = {-0.1, 0.5};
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

  // The points the bones weigh stand at 0 and 0.5 s where the file's own
  // skin puts them (the kit's blend of its links, z negated); the rest stay
  // where the cube's node puts them (its translation (1, 2, 3), z negated).
  // `posed`: the cube's points are those of the file's skin at time 0.
  void ExpectTheBonesMoveTheCubeAsTheKitMovesThem(Element* cube, const Atlas::FS_Locator& file, bool posed = false) {
    Atlas::FbxTest::KitSceneFile kit;
    Atlas::KFbxScene* scene = kit.Manager().CreateScene();
    Atlas::KFbxImporter* importer = kit.Manager().CreateImporter();
    ASSERT_TRUE(importer->Initialize(file.PathString().c_str()) && importer->Import(*scene));
    kit.Manager().DestroyImporter(importer);
    Atlas::KFbxMesh* mesh = Atlas::FbxTest::KitSceneFile::Named(*scene, "Cube").GetMesh();
    ASSERT_TRUE(mesh);
    const std::vector<Atlas::KFbxVector4>& raw = mesh->GetControlPoints();
    std::vector<Atlas::KFbxVector4> atZero = raw;
    BabelLib::FBXApplyLinks({}, *mesh, {}, atZero);
    // The points the limbs weigh (the root, a cross, skins nothing).
    std::vector<bool> limbs(raw.size(), false);
    for (int l = 0; l < mesh->GetLinkCount(); ++l) {
      const Atlas::KFbxLink& link = mesh->GetLink(l);
      if (std::string(link.GetLink()->GetName()) == "Hip") continue;
      for (std::size_t i = 0; i < link.GetControlPointIndices().size(); ++i)
        if (link.GetControlPointWeights()[i] > 0) limbs.at(std::size_t(link.GetControlPointIndices()[i])) = true;
    }
    const Points own = LocalPoints(cube);
    ASSERT_FALSE(own.empty());
    struct Time {
      std::int32_t frame;
      double seconds;
    };
    Points frames[2];
    for (int f = 0; f < 2; ++f) {
      const Time time = f == 0 ? Time{1, 0} : Time{16, 0.5};
      SCOPED_TRACE("at " + std::to_string(time.seconds) + " s");
      std::vector<Atlas::KFbxVector4> skinned = raw;
      BabelLib::FBXApplyLinks({}, *mesh, Atlas::KTime::FromSeconds(time.seconds), skinned);
      frames[f] = SkinnedAt(cube, time.frame);
      ASSERT_EQ(frames[f].size(), own.size());
      int followed = 0;
      for (std::size_t v = 0; v < own.size(); ++v) {
        SCOPED_TRACE("vertex " + std::to_string(v));
        FbxVec3 expected = {own[v][0] + 1, own[v][1] + 2, own[v][2] - 3};
        if (StrengthMap(cube, "Knee")->data.at(v) > 0 || StrengthMap(cube, "Ankle")->data.at(v) > 0) {
          // The group's point is the file's point, or where the file's
          // skin puts it at time 0.
          const FbxVec3 at = posed ? FbxVec3{own[v][0] + 1, own[v][1] + 2, own[v][2] - 3} : own[v];
          const std::vector<Atlas::KFbxVector4>& of = posed ? atZero : raw;
          std::size_t point = 0;
          while (point < of.size() &&
                 (!limbs[point] || std::hypot(of[point][0] - at[0], of[point][1] - at[1], of[point][2] + at[2]) > 1e-9))
            ++point;
          ASSERT_LT(point, of.size()) << "the group's point is the file's";
          expected = {skinned[point][0], skinned[point][1], -skinned[point][2]};
          ++followed;
        }
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(frames[f][v][std::size_t(k)], expected[std::size_t(k)], 1e-6) << k;
      }
      EXPECT_GE(followed, 3);
    }
    EXPECT_GT(Farthest(frames[0], frames[1]), 1) << "the knee's turn bends the cube";
  }
  // The group's own points, as its vertex list holds them.
  static Points LocalPoints(Element* group) {
    GroupElement* g = Group_Record(group);
    const VertexList* list = g && g->mesh && Groups::Get() ? Groups::Get()->MeshGetVertices(g->mesh) : nullptr;
    Points out;
    for (std::int32_t i = 0; list && i < list->Count(); ++i) {
      double p[4];
      list->Get(i, p);
      out.push_back({p[0], p[1], p[2]});
    }
    return out;
  }
  // The program's skinned points of the group at the frame, those of its
  // own vertex list blended as its display mesh is.
  static Points SkinnedAt(Element* group, std::int32_t frame) {
    SceneEvaluation::Require("scene").Scene_EvaluateAt(Time_FrameToTime(frame), Time_FrameToTime(frame), false);
    SkinServices& skins = Skins::Require("skins");
    skins.Skin_Prepare(group);
    const int table = group->attachments.empty() ? 1 : 2;  // as the display meshes choose
    Points out = LocalPoints(group);
    for (std::size_t i = 0; i < out.size(); ++i)
      skins.BoneWeightTransform(group, table, std::int32_t(i), out[i].data());
    return out;
  }
  static double Farthest(const Points& a, const Points& b) {
    double d = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
      d = std::max(d, std::hypot(a[i][0] - b[i][0], a[i][1] - b[i][1], a[i][2] - b[i][2]));
    return d;
  }

  ModelFileDialogs dialogs_;
};

// The bones that skin the cube put its points where the file's own skin
// puts them; the saved and reopened project keeps the skin, and the
// renderer draws the cube bent between the frames.
TEST_F(FbxSceneImportRoad, TheSkinnedCubeComesInSavesReopensAndItsBonesBendItBetweenFrames) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "walk.prj").c_str()))) << LastAlert();
  UseTestOutput();
  MapsOff();
  dialogs_.answer = (folder_ / "walk.fac").string();
  const Atlas::FS_Locator file = Written(WeighedSkinnedCube());
  ASSERT_TRUE(Import(file)) << LastAlert();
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
    const std::set<int> expected = std::string(bone) == "Knee" ? std::set<int>{0, 127} : std::set<int>{0, 127, 255};
    EXPECT_EQ(values, expected) << bone;
  }
  // The take's second at 30 frames a second is the project's length.
  EXPECT_EQ(gProjectTime.frameCount, 30);
  ASSERT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  FreeScene();
  ASSERT_TRUE(OpenProject()) << LastAlert();
  cube = Named("Cube");
  ASSERT_TRUE(cube);
  ASSERT_TRUE(Element_GetSkin(cube)) << "the skin is kept";
  // The root of the skeleton is a cross, which skins nothing; the limbs are
  // bones, bound with their maps of the cube.
  struct Bound {
    const char* bone;
    bool skins;
  };
  for (const Bound& b : {Bound{"Hip", false}, Bound{"Knee", true}, Bound{"Ankle", true}}) {
    Element* bone = Named(b.bone);
    ASSERT_TRUE(bone) << b.bone;
    EXPECT_EQ(EffectorFindSkinBinding(bone, cube), b.skins) << b.bone;
    EXPECT_EQ(EffectorMapForGroup(bone, cube), StrengthMap(cube, b.bone)) << b.bone;
  }

  ExpectTheBonesMoveTheCubeAsTheKitMovesThem(cube, file);
  if (HasFailure()) return;

  AimCameraAtOrigin();
  // From well off, at the cube's height, looking across its middle.
  SetThree(Element_FirstOfKind(kKindCamera), 1010, 18, 0, -3);
  SetThree(Element_FirstOfKind(kKindCamera), 1100, 0, 0, -3);
  auto render = [&](std::int32_t frame) {
    gProjectTime.rangeMode = 2;
    gProjectTime.rangeFirst = gProjectTime.rangeLast = frame;
    return RenderWith(Element_FirstOfKind(kKindCamera));
  };
  const rendered_scene::Rgb first = render(1), later = render(16);
  ASSERT_EQ(first.width, 320);
  ASSERT_EQ(later.width, 320);
  // The cube's pixels (those not of the background, as the corner shows
  // it) differ between the frames where the cube bends.
  auto cubeAt = [](const rendered_scene::Rgb& image, int x, int y) {
    const std::uint8_t *corner = image.At(0, 0), *p = image.At(x, y);
    return p[0] != corner[0] || p[1] != corner[1] || p[2] != corner[2];
  };
  int inFirst = 0, changed = 0;
  for (int y = 0; y < first.height; ++y)
    for (int x = 0; x < first.width; ++x) {
      inFirst += cubeAt(first, x, y);
      changed += cubeAt(first, x, y) != cubeAt(later, x, y);
    }
  ASSERT_GT(inFirst, 1000) << "the cube is in the first frame";
  ASSERT_LT(inFirst, first.width * first.height / 4) << "and the corner shows the background";
  EXPECT_GT(changed, inFirst / 10) << "the cube bent between the frames";
}

// A merge into a project standing half a second on binds the skin with the
// bones of time 0, where the file's skin is taken, not of the project's time.
TEST_F(FbxSceneImportRoad, AMergeAtALaterTimeBindsTheSkinWithTheBonesOfTimeZero) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "walk.prj").c_str()))) << LastAlert();
  Undo_CreateRing(8);
  struct RingScope {
    ~RingScope() { Undo_DestroyRing(); }
  } ring;
  gProjectTime.frameCount = 30;
  gProjectTime.currentFrame = 16;
  gProjectTime.currentTime = 0.5;
  dialogs_.answer = (folder_ / "walk.fac").string();
  const Atlas::FS_Locator file = Written(WeighedSkinnedCube());
  ASSERT_TRUE(Import(file, true)) << LastAlert();
  EXPECT_EQ(gProjectTime.currentFrame, 16);
  Element* cube = Named("Cube");
  ASSERT_TRUE(cube && Element_GetSkin(cube));
  // The import is no undo step: no Undo takes the skin alone off the cube.
  EXPECT_FALSE(Undo_IsAvailable());
  // The scene stands at the project's time again, where the knee is turned.
  Atlas::Matrix4 after, atCurrent;
  Element_GetPivotFrame(Named("Knee"), &after);
  SceneEvaluation::Require("scene").Scene_EvaluateAt(0.5, 0.5, false);
  Element_GetPivotFrame(Named("Knee"), &atCurrent);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(after.m[i][j], atCurrent.m[i][j], 1e-9) << i << j;
  ExpectTheBonesMoveTheCubeAsTheKitMovesThem(cube, file);
}

// Two characters of one rig share their bones' names: a merge of the
// second skins its cube to its own bones, not to the first one's.
TEST_F(FbxSceneImportRoad, ASecondCharacterOfTheSameBoneNamesIsSkinnedToItsOwnBones) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "walk.prj").c_str()))) << LastAlert();
  dialogs_.answer = (folder_ / "first.fac").string();
  ASSERT_TRUE(Import(Written(WeighedSkinnedCube(), "first.fbx"))) << LastAlert();
  dialogs_.answer = (folder_ / "second.fac").string();
  ASSERT_TRUE(Import(Written(WeighedSkinnedCube(), "second.fbx"), true)) << LastAlert();
  ASSERT_EQ(Element_CountOfKind(kKindGroup), 2);
  ASSERT_EQ(Element_CountOfKind(kKindEffector), 6);
  // Each cube's bones are the two limbs of the skeleton made with it.
  for (std::int32_t n : {1, 2}) {
    SCOPED_TRACE("cube " + std::to_string(n));
    Element* cube = Element_NthOfKind(kKindGroup, n);
    std::vector<std::int32_t> bones;
    for (std::int32_t b = 1; b <= 6; ++b)
      if (EffectorFindSkinBinding(Element_NthOfKind(kKindEffector, b), cube)) bones.push_back(b);
    EXPECT_EQ(bones, (n == 1 ? std::vector<std::int32_t>{2, 3} : std::vector<std::int32_t>{5, 6}));
  }
}

// Bones a file places past the numbers' range would throw the cube's
// points out of the scene, and the renderer would refuse the frame: they
// skin nothing, and the cube renders.
TEST_F(FbxSceneImportRoad, BonesPlacedPastTheRangeOfNumbersSkinNothingAndTheFrameRenders) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "far.prj").c_str()))) << LastAlert();
  UseTestOutput();
  MapsOff();
  SceneSpec s = WeighedSkinnedCube();
  for (ModelSpec& m : s.models)
    if (m.name != "Cube") m.translation = {1e308, -1e308, 1e308};
  dialogs_.answer = (folder_ / "far.fac").string();
  ASSERT_TRUE(Import(Written(s, "far.fbx"))) << LastAlert();
  Element* cube = Named("Cube");
  ASSERT_TRUE(cube);
  EXPECT_FALSE(Element_GetSkin(cube));
  for (const FbxVec3& p : SkinnedAt(cube, 16))
    for (double v : p) ASSERT_TRUE(std::isfinite(v));
  AimCameraAtOrigin();
  gProjectTime.rangeMode = 2;
  gProjectTime.rangeFirst = gProjectTime.rangeLast = 16;
  EXPECT_EQ(RenderWith(Element_FirstOfKind(kKindCamera)).width, 320) << LastAlert();
}

// A file's bind that flattens the points is no bind: those bones bind the
// cube as it stands at time 0.
TEST_F(FbxSceneImportRoad, ABindOfTheFileThatFlattensThePointsBindsTheCubeAsItStands) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "flat.prj").c_str()))) << LastAlert();
  SceneSpec s = WeighedSkinnedCube();
  s.skins[0].clusters[1].transform.fill(0);
  s.skins[0].clusters[2].transform = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  dialogs_.answer = (folder_ / "flat.fac").string();
  ASSERT_TRUE(Import(Written(s, "flat.fbx"))) << LastAlert();
  Element* cube = Named("Cube");
  ASSERT_TRUE(cube && Element_GetSkin(cube));
  EXPECT_TRUE(EffectorFindSkinBinding(Named("Knee"), cube));
  EXPECT_TRUE(EffectorFindSkinBinding(Named("Ankle"), cube));
  const Points own = LocalPoints(cube), rest = SkinnedAt(cube, 1);
  ASSERT_EQ(rest.size(), own.size());
  for (std::size_t v = 0; v < own.size(); ++v) {
    SCOPED_TRACE("vertex " + std::to_string(v));
    const FbxVec3 placed = {own[v][0] + 1, own[v][1] + 2, own[v][2] - 3};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(rest[v][std::size_t(k)], placed[std::size_t(k)], 1e-9) << k;
  }
  EXPECT_GT(Farthest(rest, SkinnedAt(cube, 16)), 1) << "the bones still bend it";
}

// With the dialog's shapes and skin at time 0 the meshes' points are posed
// by the file's skin at time 0, and the bones carry them on from there to
// where the file's skin puts them.
TEST_F(FbxSceneImportRoad, PointsPosedAtTimeZeroAreCarriedOnAsTheFilesSkinCarriesThem) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "posed.prj").c_str()))) << LastAlert();
  dialogs_.answer = (folder_ / "posed.fac").string();
  const Atlas::FS_Locator file = Written(WeighedSkinnedCube(), "posed.fbx");
  // The import's steps after its dialog, with the box on.
  ASSERT_TRUE(FBXKitInit());
  FbxImportState& s = FbxImport_State();
  s.importer = s.manager->CreateImporter();
  ASSERT_TRUE(s.importer->Initialize(file.PathString().c_str()) && s.importer->Import(*s.scene));
  s.options.ResetForDialog();
  s.options.deformations = true;
  s.merge = s.motionOnly = false;
  FBXCountScene(s);
  FBXImportWorldSettings(s);
  FBXTessellateScene(s);
  const bool built = FBXBuildModelFile(s, file);
  if (built) FBXProcessNodes(s);
  s.manager->DestroyImporter(s.importer);
  FBXKitRelease();
  ASSERT_TRUE(built) << LastAlert();
  Element* cube = Named("Cube");
  ASSERT_TRUE(cube && Element_GetSkin(cube));
  ExpectTheBonesMoveTheCubeAsTheKitMovesThem(cube, file, true);
}

TEST_F(FbxSceneImportRoad, AModelFileThatCannotBeWrittenGivesFalseAndAnAlertNamingIt) {
  std::ofstream(folder_ / "not-a-folder") << "x";
  dialogs_.answer = (folder_ / "not-a-folder" / "walk.fac").string();
  EXPECT_FALSE(Import(Written(WeighedSkinnedCube())));
  EXPECT_NE(LastAlert().find("not-a-folder/walk.fac"), std::string::npos) << LastAlert();
  EXPECT_FALSE(Named("Cube"));
}

TEST_F(FbxSceneImportRoad, ACancelledModelFileLeavesTheMeshesOutAndBringsTheRest) {
  dialogs_.answer.clear();
  ASSERT_TRUE(Import(Written(WeighedSkinnedCube())));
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

