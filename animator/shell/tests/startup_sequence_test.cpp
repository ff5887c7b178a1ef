/*
 * The start-up sequence is run for real against the recording doubles, first by direct calls and
 * then through the application object. The tests follow the status lines on the splash, what the
 * steps leave behind, and how a step that throws ends the sequence. They also pin what a new
 * project resets and which values come back from the preferences file. A start that succeeds
 * through App_RunStartUp is paired with App_Teardown, since the tables it makes are global.
 */
#include "animator/shell/startup_sequence.h"

#include <gtest/gtest.h>

#include "animator/channels/curves/project_time.h"
#include "animator/display/mesh/display_mesh.h"
#include "animator/scene/element_kind.h"
#include "animator/scene/labels.h"
#include "animator/scene/undo_ring.h"
#include "animator/shell/menu_dispatch.h"
#include "animator/shell/prefs_record.h"
#include "animator/shell/tests/prefs_test_support.h"
#include "animator/shell/tests/shell_test_support.h"
#include "animator/shell/tw_app.h"
#include "base/random_table.h"
#include "base/string_lists.h"
#include "framework/alerts.h"
#include "framework/window.h"

namespace {

using shell_test::ShellTest;

// Expected texts are read from the resource lists instead of being spelled out here. A missing
// item could then match a missing status line, which is why the sequence test also checks that no
// line is empty. Items count from 1.
std::string Item(int list, int item) {
  FWDynamicString text;
  GetIndStringToFWString(text, list, item);
  return text.CString();
}

class StartUp : public ShellTest {};

TEST_F(StartUp, EveryStepShowsItsStatusLineInOrderAndTheSplashEndsBlank) {
  ASSERT_TRUE(App_RunStartUp()) << (alerts.alerts.empty() ? "" : alerts.alerts.front().second);
  EXPECT_TRUE(alerts.alerts.empty());
  // Progress is begun twice: once with the full number of steps and once with 0, which blanks the
  // splash at the end.
  EXPECT_EQ(splash.begins, (std::vector<std::int32_t>{kStartUpSplashSteps, 0}));
  // List items in the order the steps show them, which is not numeric: step 2 shows item 3, step
  // 11 shows item 11 and step 14 shows item 20. The 21 entries are numbered 1 to 21, one less than
  // kStartUpSplashSteps.
  const int items[] = {1, 3, 4, 5, 6, 8, 9, 10, 12, 13, 11, 14, 15, 20, 16, 18, 21, 22, 17, 23, 24};
  ASSERT_EQ(splash.steps.size(), std::size(items));
  EXPECT_EQ(splash.steps.back().step, kStartUpSplashSteps - 1);
  for (std::size_t i = 0; i < std::size(items); ++i) {
    EXPECT_EQ(splash.steps[i].step, std::int32_t(i + 1));
    EXPECT_EQ(splash.steps[i].text, Item(kStartUpStatusList, items[i]));
    EXPECT_FALSE(splash.steps[i].text.empty()) << "item " << items[i];
  }
  // What the built steps made: the file kinds, the random table, the kinds
  // in their fixed order, the cursors.
  EXPECT_EQ(fileKinds.registered, 1);
  ASSERT_NE(RandomTable(), nullptr);
  const ElementKind order[] = {kKindMaterial, kKindWorld,    kKindSound,    kKindCamera, kKindLight, kKindLightingStage,
                               kKindGroup,    kKindEffector, kKindIKHandle, kKindSmoke,  kKindForce, kKindModelFile};
  // Comparing neighbours with a strict less-than proves the whole order and also rules out two
  // kinds sharing a place.
  for (std::size_t i = 1; i < std::size(order); ++i)
    EXPECT_LT(Element_KindOrder(order[i - 1]), Element_KindOrder(order[i])) << order[i];
  EXPECT_EQ(CursorTable().size(), 50u);
  EXPECT_EQ(CursorTable().back().id, 3062);
  App_Teardown();
  EXPECT_EQ(RandomTable(), nullptr);
  EXPECT_EQ(fileKinds.released, 1);
}

TEST_F(StartUp, AnExceptionEndingTheSequenceIsShownInAStopAlertAndOnStandardError) {
  fileKinds.failure = "the kinds table is damaged";
  testing::internal::CaptureStderr();
  EXPECT_FALSE(App_RunStartUp());
  const std::string errors = testing::internal::GetCapturedStderr();
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_EQ(alerts.alerts[0].first, kAlertStop);
  EXPECT_NE(alerts.alerts[0].second.find("the kinds table is damaged"), std::string::npos);
  EXPECT_NE(errors.find("the kinds table is damaged"), std::string::npos) << errors;
  // No later step ran.
  EXPECT_EQ(splash.steps.size(), 1u);
  EXPECT_EQ(RandomTable(), nullptr);
}

TEST_F(StartUp, ResetToNewProjectRestoresTheTimingAndTheLabelNames) {
  ASSERT_TRUE(App_RunStartUp());
  gProjectTime.framesPerSecond = 24;
  gProjectTime.endTime = 2;
  gProjectTime.startTime = 1;
  Label_SetName(0, FWDynamicString("Renamed"));
  MeshListAdd(nullptr, new GroupDisplayMesh);
  App_ResetToNewProject();
  EXPECT_EQ(MeshListFirst(), nullptr);  // the old project's meshes go with its elements
  EXPECT_EQ(gProjectTime.framesPerSecond, 30);
  EXPECT_EQ(gProjectTime.startTime, 0);
  // The last of 300 frames at 30 per second: 299 / 30 = 9.96667 rounded. The ten-digit literal
  // matters, because 299 / 30.0 differs from it by about 7e-11, far more than the few units in the
  // last place that EXPECT_DOUBLE_EQ allows.
  EXPECT_DOUBLE_EQ(gProjectTime.endTime, 9.9666666666);
  for (int n = 0; n < 20; ++n) {
    FWDynamicString name;
    Label_GetName(n, name);
    // Labels count from 0 and list items from 1, so the renamed label 0 must be back to item 1.
    EXPECT_EQ(std::string(name.CString()), Item(kLabelNameList, n + 1)) << n;
  }
  App_Teardown();
}

TEST_F(StartUp, TheApplicationTearsDownOnlyAfterASuccessfulStart) {
  {
    fileKinds.failure = "broken";
    testing::internal::CaptureStderr();
    auto* app = new TWApp;
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(app->Started());
    EXPECT_TRUE(FWGetPlatform().startFailed);
    EXPECT_TRUE(FWGetEventManager()->IsQuit());
    FWDeleteApp();
    // The registration was attempted but threw, so deleting the application must not release
    // anything.
    EXPECT_EQ(fileKinds.released, 0);
  }
  // The failed start left both marks set; they are cleared by hand so that the second start is
  // judged on its own.
  FWGetPlatform().startFailed = false;
  FWGetEventManager()->ResetQuit();
  fileKinds.failure.clear();
  auto* app = new TWApp;
  EXPECT_TRUE(app->Started());
  // The log is not cleared between the two starts, so it holds the calls of both. It is read
  // before the second deletion, which could add to it.
  EXPECT_EQ(splash.calls, (std::vector<std::string>{"reset", "show", "hide", "destroy", "reset", "show"}));
  FWDeleteApp();
  EXPECT_EQ(fileKinds.released, 1);
}

class StartUpWithPreferences : public prefs_test::PrefsFolderTest {};

TEST_F(StartUpWithPreferences, TheFilesUndoDepthDecimalsAndNoticeDelayHoldAfterStartAndAfterANewProject) {
  PreferencesRecord r;
  r.project.undoDepth = 20;
  r.numbers.decimals = 3;
  r.redraw.noticeDelay = 0.5;
  // The file has to be in place before the start-up runs, as that is when it is read.
  Put(Current(), prefs_test::Written(r));
  ASSERT_TRUE(App_RunStartUp());
  EXPECT_EQ(Undo_RingSize(), 20);
  EXPECT_EQ(FWGetDecimalPlaces(), 3);
  // The delay of 0.5 in the record arrives in the framework multiplied by 60: 0.5 * 60 = 30.
  EXPECT_EQ(FWGetControlNoticeDelay(), 30);

  // Values that differ from the file's, so the checks below pass only if the new project really
  // sets them again.
  FWSetDecimalPlaces(7);
  FWSetControlNoticeDelay(99);
  App_ResetToNewProject();
  EXPECT_EQ(FWGetDecimalPlaces(), 3);
  EXPECT_EQ(FWGetControlNoticeDelay(), 30);
  // Starting and resetting only read the preferences; the file keeps its bytes.
  EXPECT_EQ(Contents(Current()), prefs_test::Written(r));
  App_Teardown();
  // The start-up installed the menus' rules: later suites run without a
  // window system.
  App_ResetMenuDispatch();
}

}  // namespace
