// The element menu's motion import with the passes installed as at
// start-up: a BVH file onto an empty scene, answered yes throughout.
#include "animator/channels/curves/project_time.h"
#include "animator/interchange/motion/motion_import_install.h"
#include "animator/interchange/motion/tests/motion_scene_test.h"
#include "animator/interchange/motion_import_services.h"
#include "animator/palettes/import_questions.h"
#include "animator/palettes/motion_import_command.h"
#include "animator/palettes/motion_import_questions.h"
#include "animator/palettes/tests/chosen_motion_file.h"

using namespace motion_test;

namespace {

class YesToAll : public MotionImportQuestionServices {
 public:
  bool AskUnmatchedMotion(const MotionImportState&) override { return ++asked, true; }
  bool AskForMotionObject(MotionImportState&) override { return ++asked, true; }
  bool AskForMotionImportOptions(MotionImportState&, bool) override { return ++asked, true; }
  int asked = 0;
};

class YesFeedback : public RecordingFeedback {
 public:
  bool AskYesNo(const FWString&) override { return true; }
};

class MotionImportRoadTest : public MotionSceneTest {
 protected:
  void SetUp() override {
    MotionSceneTest::SetUp();
    saved_ = gProjectTime;
    MotionImports_Install();
    ImportQuestions::Install(&file_);
    MotionImportQuestions::Install(&yes_);
    UserFeedback::Install(&answers_);
  }
  void TearDown() override {
    MotionImports_Uninstall();
    ImportQuestions::Install(nullptr);
    MotionImportQuestions::Install(nullptr);
    gProjectTime = saved_;
    MotionSceneTest::TearDown();
  }
  ChosenMotionFile file_;
  YesToAll yes_;
  YesFeedback answers_;
  ProjectTime saved_;
};

TEST_F(MotionImportRoadTest, ABvhFileBecomesAnAnimatedJointHierarchy) {
  ASSERT_TRUE(ImportMotionCommand_CanRun());
  file_.path = Fixture("walk.bvh");
  ImportMotionCommand();
  EXPECT_TRUE(answers_.alerts.empty());
  Element* hips = Named("Hips");
  Element* neck = Named("Neck");
  ASSERT_TRUE(hips && neck);
  EXPECT_EQ(Element_GetParent(Element_GetParent(neck)), hips);
  EXPECT_EQ(Sample(hips, 1010, 3, 2), -2.5);
  EXPECT_EQ(Sample(neck, 1120, 2, 1), 45);
  // The render range becomes the motion's frames.
  EXPECT_EQ(gProjectTime.rangeFirst, 1);
  EXPECT_EQ(gProjectTime.rangeLast, 2);

  // A file of no known kind is refused by name and changes nothing.
  const std::size_t before = SceneElements().size();
  file_.path = Scratch("notes.txt", "hello\n").string();
  ImportMotionCommand();
  ASSERT_EQ(answers_.alerts.size(), 1u);
  EXPECT_NE(answers_.alerts[0].find("notes.txt"), std::string::npos) << answers_.alerts[0];
  EXPECT_EQ(SceneElements().size(), before);
}

// The program without the effector kind: a skeleton no element matches is
// refused before any question about making it, and nothing is made.
TEST_F(MotionImportRoadTest, ASkeletonThatCannotBeMadeIsRefusedBeforeAnyQuestion) {
  Effectors_Uninstall();
  const ProjectTime before = gProjectTime;
  file_.path = Fixture("walk.bvh");
  ImportMotionCommand();
  EXPECT_EQ(yes_.asked, 0);
  ASSERT_EQ(answers_.alerts.size(), 1u);
  EXPECT_NE(answers_.alerts[0].find("\"Hips\""), std::string::npos) << answers_.alerts[0];
  EXPECT_TRUE(SceneElements().empty());
  EXPECT_EQ(gProjectTime.rangeLast, before.rangeLast);
  Effectors_Install();
}

}  // namespace
