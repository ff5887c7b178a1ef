// The radiosity dialog's changes: one undo step each, none for a value that
// is already stored, the limits of the number fields, and the status line.
#include "animator/interchange/radiosity/radiosity_edits.h"
#include "animator/interchange/radiosity/radiosity_install.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "animator/interchange/radiosity/radiosity_lists.h"
#include "animator/interchange/radiosity/radiosity_reader.h"
#include "animator/interchange/radiosity/radiosity_texts.h"
#include "animator/interchange/radiosity/tests/radiosity_test_support.h"
#include "animator/interchange/radiosity/tests/solution_authoring.h"
#include "animator/scene/element.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/tests/scene_test_support.h"
#include "animator/scene/tests/selection_test_support.h"

namespace fs = std::filesystem;

namespace {

// Calls the edit functions behind the radiosity dialog directly, with no dialog or screen. Each
// edit reports by its return value whether anything changed, and the installed undo log counts the
// steps it made. The edits work on the shared settings, which hold plain pointers to this
// fixture's elements, so the lists must be empty again before the fixture is destroyed. Change
// messages are drained around each test so that one test's redraws are not taken for another's.
class RadiosityEditsTest : public ::testing::Test {
 protected:
  // Draining comes last, so messages caused by the set-up itself are gone when the test starts.
  void SetUp() override {
    root_ = radiosity_test::ScratchFolder("radiosity_edits");
    Undo::Install(&undo_);
    RadiosityClearLists(&GetRadiositySettings());
    light_.kind = kKindLight;
    group_.kind = kKindGroup;
    camera_.kind = kKindCamera;
    scene_test::DrainChanges();
  }
  // The lists are cleared while the elements they point to still exist, and the undo log is
  // uninstalled before it is destroyed with the fixture.
  void TearDown() override {
    RadiosityClearLists(&GetRadiositySettings());
    Undo::Install(nullptr);
    scene_test::DrainChanges();
    fs::remove_all(root_);
  }
  // Reading the queue also empties it: a second call reports only what was sent after the first.
  // The loop looks at all messages, and one match is enough.
  bool Redrew() {
    bool views = false;
    for (const ChangeMessage& m : scene_test::DrainChanges()) views = views || (m.code == 9 && m.mask == 0x7ffff000u);
    return views;
  }

  fs::path root_;
  scene_test::UndoLog undo_;
  radiosity_test::Feedback feedback_;
  Element light_, group_, camera_;
};

TEST_F(RadiosityEditsTest, WholeFieldsAreFlooredAndHeldToTheirRange) {
  // The fraction is dropped, so 12.75 becomes 12, while -5 and 100000 go to the ends of the range,
  // 0 and 32760. The upper end itself is allowed.
  const std::pair<double, std::int32_t> cases[] = {{-5, 0}, {100000, 32760}, {12.75, 12}, {32760, 32760}};
  for (auto [entered, stored] : cases) {
    RadiosityEditWholeOption(&RadiositySolutionOptions::timeLimit, entered);
    EXPECT_EQ(GetRadiositySettings().options.timeLimit, stored) << entered;
  }
  // The option is named by a pointer to member, so one function serves all real-valued fields of
  // this kind. A negative error is raised to 0.
  EXPECT_TRUE(RadiosityEditRealOption(&RadiositySolutionOptions::areaError, -3.0));
  EXPECT_EQ(GetRadiositySettings().options.areaError, 0.0);
}

TEST_F(RadiosityEditsTest, AnUnchangedValueMakesNoUndoStep) {
  // These calls pass what the settings already hold, so each returns false. The step count is
  // checked once after all four and must still be 0.
  EXPECT_FALSE(RadiosityEditResultName("Rad00001.fac"));
  EXPECT_FALSE(RadiosityEditWholeOption(&RadiositySolutionOptions::timeLimit, 7200));
  EXPECT_FALSE(RadiosityEditReloadMode(kRadiosityReloadOnRequest));
  EXPECT_FALSE(RadiosityEditAddLights({&camera_})) << "a camera gives no light";
  EXPECT_EQ(undo_.steps, 0);

  EXPECT_TRUE(RadiosityEditResultName("Hall.fac"));
  EXPECT_EQ(undo_.steps, 1);
  EXPECT_STREQ(GetRadiositySettings().resultName.CString(), "Hall.fac");
}

TEST_F(RadiosityEditsTest, ListsGrowOnceAndRemovedGroupsLoseTheirSolution) {
  // One usable element is enough for true: the light is added and the camera skipped. Offering the
  // same light again changes nothing and returns false.
  EXPECT_TRUE(RadiosityEditAddLights({&light_, &camera_}));
  EXPECT_FALSE(RadiosityEditAddLights({&light_}));
  EXPECT_EQ(GetRadiositySettings().lights.size(), 1u);
  EXPECT_TRUE(RadiosityEditAddGroups({&group_, &light_}));
  ASSERT_EQ(GetRadiositySettings().objects.size(), 1u);
  // Three add calls, two steps: the repeated light made none.
  EXPECT_EQ(undo_.steps, 2);

  auto solution = std::make_unique<RadiositySolution>();
  solution->element = &group_;
  RadiosityReaderOf(&GetRadiositySettings()).solutions.push_back(std::move(solution));
  // Called for its side effect, to throw away the messages of the adds above. The check after the
  // removal then sees only what the removal sent.
  Redrew();
  // The argument lists row positions, not elements; 0 is the only entry. The group's solution must
  // leave the reader together with it.
  EXPECT_TRUE(RadiosityEditRemoveObjects({0}));
  EXPECT_TRUE(GetRadiositySettings().objects.empty());
  EXPECT_EQ(RadiosityFindSolution(&GetRadiositySettings(), &group_), nullptr);
  EXPECT_TRUE(Redrew());
  EXPECT_TRUE(RadiosityEditRemoveLights({0}));
  EXPECT_TRUE(GetRadiositySettings().lights.empty());
}

TEST_F(RadiosityEditsTest, TheStatusLineFollowsTheSolutionFile) {
  RadiositySettings& r = GetRadiositySettings();
  r.solutionTitle = "Hall";
  RadiosityUseTempResult(&r);
  // The path is set but nothing has been written there yet, so the title alone does not make a
  // solution.
  EXPECT_EQ(RadiosityStatusText(r), RadiosityText(kRadiosityDialogList, 2).CString()) << "no file, whatever the title";

  radiosity_test::AuthoredSolution s;
  s.id = 1;
  std::ofstream(r.resultFile.PathString(), std::ios::binary) << radiosity_test::SolutionBytes(s);
  EXPECT_EQ(RadiosityStatusText(r), "Solution 1 \"Hall\" is in use.");
  // From here the settings wait for a newer solution. The file's id 1 was in use, so the id 2
  // written next is reported as ready to load.
  RadiosityCloseOutput(&r, true);
  s.id = 2;
  std::ofstream(r.resultFile.PathString(), std::ios::binary | std::ios::trunc) << radiosity_test::SolutionBytes(s);
  EXPECT_EQ(RadiosityStatusText(r), "Solution 2 \"Hall\" is ready to load.");
  // Without a title the line leaves out the quoted part altogether instead of showing empty
  // quotes.
  r.solutionTitle.clear();
  EXPECT_EQ(RadiosityStatusText(r), "Solution 2 is ready to load.");
}

TEST_F(RadiosityEditsTest, AChosenOutputFolderTakesTheSolutionWithIt) {
  RadiositySettings& r = GetRadiositySettings();
  fs::create_directories(root_ / "project");
  fs::create_directories(root_ / "out");
  // The project's folder is the place for the result while no output folder is chosen, so the file
  // written next lies where the solution is expected.
  r.projectPlace = Atlas::FS_Locator((root_ / "project" / "Scene.prj").c_str());
  std::ofstream(root_ / "project" / "Rad00001.fac") << "solution";
  // The solution is moved, not copied: it is gone from the project folder and lies in the new one,
  // and resultFile follows. All of this counts as one undo step.
  RadiosityEditOutputFolder(Atlas::FS_Locator((root_ / "out").c_str()));
  EXPECT_FALSE(fs::exists(root_ / "project" / "Rad00001.fac"));
  EXPECT_EQ(radiosity_test::ReadFile(root_ / "out" / "Rad00001.fac"), "solution");
  EXPECT_EQ(r.resultFile.PathString(), (root_ / "out" / "Rad00001.fac").string());
  EXPECT_EQ(undo_.steps, 1);

  // Back beside the project, where another solution of that name lies:
  // declined, both files stay and the folder is still cleared.
  std::ofstream(root_ / "project" / "Rad00001.fac") << "other";
  // Answers no to the question whether the file already lying at the destination may be replaced.
  feedback_.yes = false;
  // An empty locator clears the chosen folder, which puts the result back beside the project. The
  // refusal concerns only the file: resultFile still changes to the project's path and so names
  // the other solution.
  RadiosityEditOutputFolder(Atlas::FS_Locator());
  ASSERT_EQ(feedback_.questions.size(), 1u);
  EXPECT_NE(feedback_.questions[0].find("Rad00001.fac"), std::string::npos);
  EXPECT_EQ(radiosity_test::ReadFile(root_ / "project" / "Rad00001.fac"), "other");
  EXPECT_EQ(radiosity_test::ReadFile(root_ / "out" / "Rad00001.fac"), "solution");
  EXPECT_TRUE(r.outputFolder.IsEmpty());
  EXPECT_EQ(r.resultFile.PathString(), (root_ / "project" / "Rad00001.fac").string());

  // Without a solution file at the old place the result files are reset.
  fs::remove(root_ / "project" / "Rad00001.fac");
  // Any value but 1 serves here, so that the reset to 1 can be seen.
  r.solutionId = 7;
  RadiosityEditOutputFolder(Atlas::FS_Locator((root_ / "out").c_str()));
  EXPECT_EQ(r.solutionId, 1);
  EXPECT_TRUE(r.solutionTitle.empty());
  // This is the file left in the output folder when the move back was declined. With nothing to
  // move, the edit leaves it as it is.
  EXPECT_EQ(radiosity_test::ReadFile(root_ / "out" / "Rad00001.fac"), "solution") << "not the old place's file";
}

// A light deleted from the scene leaves the lights list and stops a
// read-back under way; an element not listed changes nothing.
TEST_F(RadiosityEditsTest, ARemovedElementLeavesTheListsWithoutARunningReadBack) {
  RadiositySettings& r = GetRadiositySettings();
  RadiosityAddLight(&r, &light_);
  // Sets the state by hand to stand for a read-back under way, with no file needed. The unlisted
  // camera must leave it at 2, and the listed light must bring it to idle.
  RadiosityReaderOf(&r).state = 2;
  RadiosityForgetElement(&camera_, true);
  EXPECT_EQ(RadiosityReaderState(&r), 2);
  RadiosityForgetElement(&light_, true);
  EXPECT_TRUE(r.lights.empty());
  EXPECT_EQ(RadiosityReaderState(&r), kReaderIdle);
}

}  // namespace
