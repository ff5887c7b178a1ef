// A motion file imported onto a model of the started program, as
// Animation > Import Scene Motion... does: its track matched to the model by
// name, keyed, kept by the saved project and seen in the rendered frames.
// The program makes no skeletons yet: a file whose tracks match nothing is
// refused with its reason, and the scene is left as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "animator/channels/channel.h"
#include "animator/channels/curves/curve_block.h"
#include "animator/elements/effector_element.h"
#include "animator/files/project_operations.h"
#include "animator/handoff/render_driver.h"
#include "animator/interchange/motion_import_services.h"
#include "animator/palettes/import_questions.h"
#include "animator/palettes/motion_import_command.h"
#include "animator/palettes/motion_import_questions.h"
#include "animator/palettes/tests/chosen_motion_file.h"
#include "animator/scene/element_access.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/element_registry.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/edit_commands.h"
#include "animator/shell/preferences_commands.h"
#include "animator/files/tests/recording_feedback.h"
#include "animator/interchange/motion_import_state.h"
#include "animator/program/tests/x11/group_object_file.h"
#include "rendered_scene_fixture.h"

namespace {

namespace fs = std::filesystem;
using rendered_scene::ReadRgbPng;
using rendered_scene::Rgb;

bool Background(const std::uint8_t* p) { return p[0] == 0 && p[1] == 64 && p[2] == 128; }

// OK to every question, counted; the options take the file's rotation
// orders when asked to.
class OkToAll : public MotionImportQuestionServices {
 public:
  bool AskUnmatchedMotion(const MotionImportState&) override { return ++asked, true; }
  bool AskForMotionObject(MotionImportState&) override { return ++asked, true; }
  bool AskForMotionImportOptions(MotionImportState& state, bool) override {
    if (takeOrders && (state.options & kMotionOrdersDiffer)) state.options |= kMotionApplyOrders | kMotionTakeFileOrders;
    return ++asked, true;
  }
  int asked = 0;
  bool takeOrders = false;
};

// Yes to taking the motion's frames.
class YesFeedback : public RecordingFeedback {
 public:
  bool AskYesNo(const FWString&) override { return true; }
};

class ImportedMotionProject : public rendered_scene::RenderedSceneTest {
 protected:
  void SetUp() override {
    RenderedSceneTest::SetUp();
    ImportQuestions::Install(&file_);
    MotionImportQuestions::Install(&ok_);
  }
  void TearDown() override {
    ImportQuestions::Install(nullptr);
    MotionImportQuestions::Install(nullptr);
    RenderedSceneTest::TearDown();
  }
  void AdjustOutput(ImageOutputSpec& output) override {
    output.qualityLevel = 7;  // no alpha channel: the background is painted
  }
  // One track of the name moving along z from 0 to 3 over frames 1 to 11;
  // with `rotations`, turning about X, Y, Z in that order too.
  std::string WriteSlide(const std::string& track, bool rotations = false) {
    std::string text = "HIERARCHY\nROOT " + track + "\n{\n\tOFFSET 0 0 0\n\tCHANNELS " +
                       (rotations ? "6 Xposition Yposition Zposition Xrotation Yrotation Zrotation"
                                  : "3 Xposition Yposition Zposition") +
                       "\n}\nMOTION\nFrames: 11\nFrame Time: 0.033333\n";
    for (int f = 0; f <= 10; ++f) text += "0 0 " + std::to_string(0.3 * f) + (rotations ? " 0 10 0\n" : "\n");
    const fs::path path = folder_ / "slide.bvh";
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  static double ZAt(Element* e, std::int32_t frame) {
    Channel* c = Channel_FindById(Element_GetChannels(e), 1010);
    double v = std::nan("");
    if (c) Curve_FrameTableGet(Channel_GetCurve(c, 4), frame, &v);
    return v;
  }
  // The frame through the renderer process; empty, with a failure, when
  // none of 320 x 240 came.
  Rgb RenderFrame(std::int32_t frame) {
    gProjectTime.rangeMode = 2;
    gProjectTime.rangeFirst = gProjectTime.rangeLast = frame;
    for (const auto& e : fs::directory_iterator(folder_ / "out")) fs::remove(e.path());
    return RenderFrameZero();
  }

  ChosenMotionFile file_;
  OkToAll ok_;
};

TEST_F(ImportedMotionProject, AMotionMatchedToAModelIsSavedReopenedAndMovesItInTheRender) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "slide.prj").c_str()))) << LastAlert();
  UseTestOutput();
  MapsOff();
  Element* box = Import("box.fact", [](const fs::path& file) { group_file::WriteCubeObjectFile(file, 2); });
  ASSERT_NE(box, nullptr);
  Element_SetName(box, FWStr<31>("box"));
  AimCameraAtOrigin();

  ASSERT_TRUE(ImportMotionCommand_CanRun()) << "the program installs the motion import";
  file_.path = WriteSlide("box");
  ImportMotionCommand();
  EXPECT_EQ(ok_.asked, 1) << "a file whose tracks all match asks only the options";
  EXPECT_EQ(ZAt(box, 1), 0);
  EXPECT_DOUBLE_EQ(ZAt(box, 11), 3);

  EXPECT_TRUE(SaveProject(FWStr<1>(""))) << LastAlert();
  FreeScene();
  ASSERT_TRUE(OpenProject()) << LastAlert();
  box = Element_FirstOfKind(kKindGroup);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(ZAt(box, 1), 0) << "the keys are kept by the project";
  EXPECT_DOUBLE_EQ(ZAt(box, 6), 1.5);
  EXPECT_DOUBLE_EQ(ZAt(box, 11), 3);

  // Seen from (10, 0, 0): at frame 1 the cube of side 2 fills the middle;
  // at frame 11 it has moved 3 sideways and the middle is background.
  const Rgb first = RenderFrame(1);
  const Rgb last = RenderFrame(11);
  ASSERT_FALSE(first.bytes.empty() || last.bytes.empty());
  EXPECT_FALSE(Background(first.At(160, 120))) << "the model in the middle at the first frame";
  EXPECT_TRUE(Background(last.At(160, 120))) << "the model moved away from the middle";
  int moved = 0;
  for (int x = 0; x < 320; ++x) moved += !Background(last.At(x, 120));
  EXPECT_GT(moved, 10) << "the model is still in the picture at the last frame";
}

// The model turns in another order than the file: the import gives it the
// file's, keys it and takes the motion's frames, and one Edit > Undo gives
// back all of it.
TEST_F(ImportedMotionProject, AnImportThatGaveAModelTheFilesRotationOrderIsUndoneWholeByOneEditUndo) {
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "turn.prj").c_str()))) << LastAlert();
  struct Ring {
    Ring() { Undo_CreateRing(8); }
    ~Ring() { Undo_DestroyRing(); }
  } ring;
  Element* box = Import("box.fact", [](const fs::path& file) { group_file::WriteCubeObjectFile(file, 2); });
  ASSERT_NE(box, nullptr);
  Element_SetName(box, FWStr<31>("box"));
  const std::int32_t order = Element_GetRotationMode(box);
  const ProjectTime before = gProjectTime;

  ok_.takeOrders = true;
  file_.path = WriteSlide("box", true);
  YesFeedback yes;
  UserFeedback::Install(&yes);
  ImportMotionCommand();
  UserFeedback::Install(&feedback_->feedback);
  EXPECT_TRUE(yes.alerts.empty()) << yes.alerts[0];
  EXPECT_NE(Element_GetRotationMode(box), order) << "the file's order";
  EXPECT_DOUBLE_EQ(ZAt(box, 11), 3);
  EXPECT_EQ(gProjectTime.rangeLast, 11);

  EXPECT_TRUE(EditCommands_Run(kEditItemUndo));
  EXPECT_EQ(Element_GetRotationMode(box), order);
  EXPECT_TRUE(std::isnan(ZAt(box, 11))) << "the keys are gone";
  EXPECT_EQ(gProjectTime.rangeFirst, before.rangeFirst);
  EXPECT_EQ(gProjectTime.rangeLast, before.rangeLast);
  EXPECT_EQ(gProjectTime.rangeMode, before.rangeMode);
}

// Tracks that match nothing become new effectors: without the effector kind
// the import is refused.
TEST_F(ImportedMotionProject, ASkeletonMatchingNothingWithoutTheEffectorKindIsRefusedAndTheSceneStaysAsItWas) {
  struct WithoutEffectors {
    WithoutEffectors() { Effectors_Uninstall(); }
    ~WithoutEffectors() { Effectors_Install(); }
  } without;
  ASSERT_TRUE(NewProject(Atlas::FS_Locator((folder_ / "nothing.prj").c_str()))) << LastAlert();
  const ProjectTime before = gProjectTime;
  const std::int32_t elements = Element_CountAll();
  file_.path = WriteSlide("Hips");
  ImportMotionCommand();
  EXPECT_EQ(ok_.asked, 0);
  EXPECT_NE(LastAlert().find("\"Hips\""), std::string::npos) << LastAlert();
  EXPECT_EQ(Element_CountAll(), elements);
  EXPECT_EQ(gProjectTime.rangeLast, before.rangeLast);
}

}  // namespace
