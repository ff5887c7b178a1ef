// The import's road from the file: files the kit cannot read, the dialog's
// cancel and OK, merges, the take's span as the project's timing, names and
// formats, and which meshes the geometry converter takes.
#include "animator/interchange/fbx/import/fbx_scene_import.h"

#include <gtest/gtest.h>

#include "animator/channels/curves/project_time.h"
#include "animator/interchange/fbx/import/fbx_scene_info_dialog.h"
#include "animator/interchange/fbx/import/tests/fbx_import_test.h"
#include "animator/interchange/fbx/kit/fbx_kit_mesh.h"
#include "animator/rigging/world_element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "framework/controls/check_box.h"
#include "framework/controls/control_access.h"
#include "framework/controls/popup.h"
#include "framework/controls/static_text.h"
#include "framework/window_system.h"

namespace {

using namespace Atlas::FbxTest;

// These tests go through FbxSceneImport and read a real file from disk, where the fixture's Load
// hands over a scene already read. The keys for the dialog must be pressed before the import is
// called, because the call does not return until the dialog is closed.
class FbxSceneImport_ : public FbxImportTest {
 protected:
  Atlas::FS_Locator Written(const SceneSpec& s, const char* name = "scene.fbx") {
    return Atlas::FS_Locator(file_.Write(s, {7400, Form::kBinaryCompressed}, name).c_str());
  }
  // Counts elements of every kind, so a stray default light or world shows up too.
  int Elements() {
    int n = 0;
    for (Element* e = Element_ListHead(); e; e = Element_Next(e)) ++n;
    return n;
  }
};

TEST_F(FbxSceneImport_, AFileTheKitCannotReadGivesFalseAnAlertAndNothing) {
  const std::vector<std::uint8_t> whole = WriteFile(SpotLightScene(), {7400, Form::kBinaryCompressed});
  // Half of a valid file: the beginning reads as FBX, and the failure comes from the data breaking
  // off.
  file_.Folder().WriteFile("cut.fbx", std::string(whole.begin(), whole.begin() + whole.size() / 2));
  struct Case {
    const char* name;
    const char* alert;
  } cases[] = {{"cut.fbx", "Unable to read the FBX file \"cut.fbx\": "},
               {"missing.fbx", "Unable to initialize importer."},
               {"scene.dae", "\"scene.dae\" is a Collada file"}};
  file_.Folder().WriteFile("scene.dae", "<COLLADA/>");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    feedback_.alerts.clear();
    // Should an unreadable file get as far as the dialog, this key would accept it, and the checks
    // below would fail instead of the test waiting for input.
    Press(FWKey::kReturn);
    EXPECT_FALSE(FbxSceneImport(file_.Folder().Locator(c.name), false, false));
    ASSERT_EQ(feedback_.alerts.size(), 1u);
    // rfind from position 0 is a test for a prefix. The first alert goes on with a reason after
    // the colon, which is left open here.
    EXPECT_EQ(feedback_.alerts[0].rfind(c.alert, 0), 0u) << feedback_.alerts[0];
    EXPECT_EQ(Elements(), 0);
  }
}

TEST_F(FbxSceneImport_, ACancelledDialogChangesNothingEvenForAMerge) {
  for (const bool merge : {false, true}) {
    SCOPED_TRACE(merge);
    // 24 differs from the 30 frames a second an import sets, so a cancelled import that touched
    // the timing would be noticed. A cancel returns false like a failed read, but without an
    // alert.
    gProjectTime.framesPerSecond = 24;
    const int before = Elements();
    Press(FWKey::kEscape);
    EXPECT_FALSE(FbxSceneImport(Written(SpotLightScene()), merge, false));
    EXPECT_EQ(Elements(), before);
    EXPECT_EQ(gProjectTime.framesPerSecond, 24);
    EXPECT_TRUE(feedback_.alerts.empty());
  }
}

TEST_F(FbxSceneImport_, AnAcceptedMergeKeepsTheWorldAndTheTiming) {
  Element* world = Element_Create(kKindWorld);
  Element_AddToScene(world);
  gProjectTime.framesPerSecond = 24;
  gProjectTime.frameCount = 48;
  SceneSpec s = SpotLightScene();
  // A take of one second would set 30 frames at 30 a second in a new import. The 24 and 48 above
  // must survive it.
  AddTake(s, "Glow", {Keys("Spot", "T", 1, {0, kTicksPerSecond}, {10, 20})});
  Press(FWKey::kReturn);
  ASSERT_TRUE(FbxSceneImport(Written(s), true, false)) << (feedback_.alerts.empty() ? "" : feedback_.alerts[0]);
  EXPECT_TRUE(Named("Spot"));
  EXPECT_EQ(CountOfKind(kKindWorld), 1);
  // The fixture's scene has fog, which sets this bit in a new import. In a merge the existing
  // world must keep it clear.
  EXPECT_EQ(World_Record(world)->optionWord & 1, 0);
  EXPECT_EQ(gProjectTime.framesPerSecond, 24);
  EXPECT_EQ(gProjectTime.frameCount, 48);
}

TEST_F(FbxSceneImport_, ANewImportTakesTheTakesSpanForTheProjectsTiming) {
  struct Case {
    const char* name;
    std::int64_t start, stop;
    bool take;
    // The end time is that of the last frame, one frame before the stop. One second gives 30
    // frames, 0 to 29, ending at 29/30. With stop before start the count comes from the size of
    // the span, still 30, while the end stays one frame before the stop, at -1/30. Without a
    // length or a take, the default of 300 frames applies, ending at 299/30.
    int frames;
    double startTime, endTime;
  } cases[] = {{"one second", 0, kTicksPerSecond, true, 30, 0, 29.0 / 30},
               {"stop before start", kTicksPerSecond, 0, true, 30, 1, -1.0 / 30},
               {"no length", 0, 0, true, 300, 0, 9.9666666666},
               {"no take", 0, 0, false, 300, 0, 9.9666666666}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Neither value matches any expected result, so timing left untouched cannot pass.
    gProjectTime.framesPerSecond = 24;
    gProjectTime.frameCount = 10;
    SceneSpec s = SpotLightScene();
    if (c.take) {
      AddTake(s, "Take", {});
      s.takes[0].start = c.start;
      s.takes[0].stop = c.stop;
    }
    Press(FWKey::kReturn);
    ASSERT_TRUE(FbxSceneImport(Written(s), false, false));
    EXPECT_EQ(gProjectTime.frameCount, c.frames);
    EXPECT_DOUBLE_EQ(gProjectTime.framesPerSecond, 30);
    EXPECT_NEAR(gProjectTime.startTime, c.startTime, 1e-9);
    EXPECT_NEAR(gProjectTime.endTime, c.endTime, 1e-9);
    EXPECT_EQ(CountOfKind(kKindWorld), 1);
    // Each case needs an empty scene, or the next count of worlds would include this one's.
    ElementList_DeleteAll();
  }
}

// Answers the motion import's question as set, and counts it.
class AnsweringFeedback : public RecordingFeedback {
 public:
  bool AskYesNo(const FWString& text) override {
    questions.push_back(text.CString());
    return yes;
  }
  bool yes = false;
  std::vector<std::string> questions;
};

TEST_F(FbxSceneImport_, MotionOnlyAsksBeforeTheTakeSetsTheTimingAndMakesNoElements) {
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    AnsweringFeedback answers;
    answers.yes = yes;
    UserFeedback::Install(&answers);
    Time_ResetDefaults();
    // Set after the reset, so that answering no must leave 24 frames a second together with the
    // default 300 frames. Answering yes gives the half second at 30 a second, which is 15 frames.
    gProjectTime.framesPerSecond = 24;
    SceneSpec s = SpotLightScene();
    AddTake(s, "Half", {});
    s.takes[0].stop = kTicksPerSecond / 2;
    // Return closes the scene dialog. The question that follows is answered by AskYesNo and needs
    // no key.
    Press(FWKey::kReturn);
    ASSERT_TRUE(FbxSceneImport(Written(s), false, true));
    ASSERT_EQ(answers.questions.size(), 1u);
    EXPECT_EQ(answers.questions[0], "Set the render range and the project's length to the imported motion's frames?");
    EXPECT_EQ(gProjectTime.framesPerSecond, yes ? 30 : 24);
    EXPECT_EQ(gProjectTime.frameCount, yes ? 15 : 300);
    EXPECT_EQ(Elements(), 0);
    // The feedback object ends with this pass of the loop, so the installed pointer has to go back
    // to the fixture's.
    UserFeedback::Install(&feedback_);
  }
}

TEST(FbxNames, TheModelFileNameFormatsAndExtensions) {
  // The name is cut at its first dot, not its last, so "ship.final" loses its second part as well.
  EXPECT_EQ(FBXModelFileName(Atlas::FS_Locator("/tmp/ship.final.fbx")), "ship.fac");
  EXPECT_EQ(FBXModelFileName(Atlas::FS_Locator("/tmp/ship")), "ship.fac");
  struct Case {
    const char* path;
    bool checked;
    // Format 0 is returned for FBX and also for anything unknown, so the extension check is what
    // tells them apart. Case does not matter, and a dot in a folder's name does not count as an
    // extension.
    int format;
  } cases[] = {{"/a/b.FBX", true, 0}, {"/a/b.obj", true, 5}, {"/a/b.3Ds", true, 4}, {"/a/b.dxf", true, 3},
               {"/a/b.dae", true, 0}, {"/a/b.lws", false, 0}, {"/a.obj/b", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FBXFileExtensionCheck(Atlas::FS_Locator(c.path)), c.checked);
    EXPECT_EQ(FBXFileFormatForPath(c.path), c.format);
  }
}

TEST_F(FbxSceneImport_, OnlyAMeshWithAPolygonOfMoreThanFourCornersIsTriangulated) {
  SceneSpec s;
  ModelSpec quads;
  quads.name = "Quads";
  quads.type = "Mesh";
  quads.mesh.points = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0};
  // A complemented index closes a polygon: this is a quad followed by a triangle, which stay as 2
  // polygons. Penta below has five corners and then three; the five-sided one becomes 3 triangles,
  // which makes 4 with the other.
  quads.mesh.polygonIndex = {0, 1, 2, ~3, 1, 4, ~2};
  ModelSpec penta = quads;
  penta.name = "Penta";
  penta.mesh.polygonIndex = {0, 1, 4, 2, ~3, 0, 1, ~2};
  s.models = {quads, penta};
  Atlas::KFbxScene& scene = Load(s);
  // Load leaves the manager unset, and the tessellation step is run here without the import that
  // would provide it.
  state_.manager = Atlas::KFbxSdkManager::Create();
  FBXTessellateScene(state_);
  EXPECT_EQ(KitSceneFile::Named(scene, "Quads").GetMesh()->GetPolygonCount(), 2);
  EXPECT_EQ(KitSceneFile::Named(scene, "Penta").GetMesh()->GetPolygonCount(), 4);
}

TEST_F(FbxSceneImport_, TheDialogShowsTheSceneAndOkTakesTheBoxesWithGeometryForEveryKind) {
  SceneSpec s = SkinnedScene();
  AddTake(s, "Second", {});
  Atlas::KFbxScene& scene = Load(s);
  state_.importer = file_.Manager().CreateImporter();
  ASSERT_TRUE(state_.importer->Initialize(file_.Write(s, {7400, Form::kBinaryCompressed}, "other.fbx").c_str()));
  // Load fills in neither the take count nor the names, so they are set by hand for the popup.
  state_.takeCount = 2;
  state_.takeNames = {"Walk", "Second"};
  state_.merge = true;
  state_.options.geometry = false;
  DFWModalFBXSceneInfo dialog(state_);
  ASSERT_TRUE(dialog.Build());
  auto text = [&](std::int32_t id) {
    auto* t = FWFindControl<StaticText>(&dialog, id);
    return t ? std::string(t->GetLabelText().CString()) : std::string("?");
  };
  EXPECT_EQ(text(3), "Merge FBX file...");
  EXPECT_EQ(text(9), "6");
  EXPECT_EQ(text(16), "7");
  EXPECT_EQ(text(21), "2");
  EXPECT_EQ(text(46), "1");  // the cube
  EXPECT_EQ(text(54), "3");  // three bones
  EXPECT_FALSE(FWGetCheckBoxValue(&dialog, 35));
  FWSetCheckBoxValue(&dialog, 35, true, nullptr);
  FWSetCheckBoxValue(&dialog, 24, false, nullptr);
  auto* takes = FWFindControl<Popup>(&dialog, 22);
  ASSERT_TRUE(takes);
  EXPECT_EQ(takes->GetItemCount(), 2);
  EXPECT_EQ(takes->GetSelectedItem(), 1);  // "Second", the current take
  takes->SelectItem(0);
  // Cleared after the dialog was built, so that finding them on again shows that OK copied the
  // geometry box to all three options.
  state_.options.nurbs = state_.options.patches = false;
  Press(FWKey::kReturn);
  ASSERT_NE(dialog.RunModal(), 0);
  EXPECT_TRUE(state_.options.geometry && state_.options.nurbs && state_.options.patches);
  EXPECT_FALSE(state_.options.cameras);
  // The popup's choice reaches the scene once the dialog is accepted: Second was current before,
  // Walk is now.
  EXPECT_EQ(scene.GetCurrentTakeName(), "Walk");
}

}  // namespace
