/*
 * Exercises what the user sees during long work: the status window and its meter, cancelling,
 * animated cursors, the message window and failure alerts. Tests move the virtual clock with Wait,
 * and the next progress or cursor call then brings up what has become due. The status and cursor
 * stacks are shared program state, so entries pushed by hand are popped within the test.
 * InstalledHooks adds the program's reporting hooks and puts the earlier ones back afterwards.
 */
#include "animator/shell/long_operation_feedback.h"

#include <gtest/gtest.h>

#include "animator/shell/app_main.h"
#include "animator/shell/tests/shell_test_support.h"
#include "base/fw_exception.h"
#include "base/fw_report.h"
#include "base/user_hooks.h"
#include "framework/controls/status_bar.h"
#include "framework/platform_utilities.h"
#include "framework/text_dialogs.h"

namespace {

class Feedback : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    app = new FWApp;
  }
  // Ticks of 1/60 s on the virtual clock.
  void Wait(int ticks) { ws->AdvanceMs(std::uint64_t(ticks) * 1000 / 60 + 1); }
  FWApp* app = nullptr;
};

TEST_F(Feedback, TheStatusWindowOpensOnlyWhenAPhaseIsDueWithTheLatestValue) {
  StatusScope status(FWDynamicString("Writing"), 60);
  User_PushProgressPhase(FWDynamicString("Elements"), FWDynamicString("items"), 0, 100, 60);
  // Values are held within the phase's 0 to 100 even before a window exists: 150 is stored as 100
  // and -5 as 0, read here straight from the stack.
  Progress_Set(150);
  EXPECT_EQ(StatusWindow(), nullptr);
  EXPECT_EQ(StatusStack().back().phases.back()->value, 100);
  Progress_Set(-5);
  EXPECT_EQ(StatusStack().back().phases.back()->value, 0);
  Progress_Set(40);
  EXPECT_EQ(StatusWindow(), nullptr);

  // Wait truncates and adds one, so 60 ticks give 1000 + 1 = 1001 ms, just past the phase's delay
  // of one second.
  Wait(60);
  // The value stands at 40, so 500 more would make 540; the meter stops at 100, the phase's upper
  // end.
  User_AdvanceProgress(500);
  ASSERT_NE(StatusWindow(), nullptr);
  EXPECT_EQ(StatusMeter()->GetValue(), 100);
  std::int32_t h = 0, v = 0;
  StatusWindow()->GetPosition(h, v);
  const FWRect screen = MainScreenBounds();
  EXPECT_EQ(v, screen.top + screen.Height() / 4);
  EXPECT_STREQ(StatusWindow()->GetTitle().CString(), "Writing");
}

TEST_F(Feedback, PoppingTheInnerEntryKeepsTheWindowForTheOuterOne) {
  // Pushed without StatusScope, so the test must balance each push with its own User_PopStatus.
  StatusStackPush(FWDynamicString("Outer"), 60);
  User_PushProgressPhase(FWDynamicString("Outer phase"), FWDynamicString(""), 0, 10, 60);
  StatusStackPush(FWDynamicString("Inner"), 60);
  User_PushProgressPhase(FWDynamicString("Inner phase"), FWDynamicString(""), 0, 10, 60);
  Wait(60);
  // Progress goes to the innermost phase: the inner one takes the 3 and the outer one stays at 0,
  // which is why the meter reads 1 after the pop and the advance below.
  Progress_Set(3);
  ASSERT_NE(StatusWindow(), nullptr);
  EXPECT_STREQ(StatusWindow()->GetTitle().CString(), "Inner");

  User_PopStatus();
  ASSERT_NE(StatusWindow(), nullptr);
  Wait(60);
  User_AdvanceProgress(1);
  EXPECT_STREQ(StatusWindow()->GetTitle().CString(), "Outer");
  EXPECT_STREQ(StatusMeter()->GetTitle().CString(), "Outer phase");
  EXPECT_EQ(StatusMeter()->GetValue(), 1);

  User_PopStatus();
  EXPECT_EQ(StatusWindow(), nullptr);
  EXPECT_TRUE(StatusStack().empty());
}

TEST_F(Feedback, TheCancelKeyUnwindsEveryScopeAndTheArrowShows) {
  User_LoadCursor(7000);
  ws->InjectKeyDown(FWKey::kEscape);
  bool cancelled = false;
  try {
    StatusScope outer(FWDynamicString("Outer"), 60);
    User_PushCursorAnimated(7000, 0);
    // The push leaves the pop to its caller. This local guard does it during unwinding, after
    // inner's destructor and before outer's; without it the cursor stack would keep its entry past
    // the catch.
    struct CursorScope {
      ~CursorScope() { Cursor_Pop(); }
    } cursor;
    StatusScope inner(FWDynamicString("Inner"), 60);
    User_CheckCancel();
  } catch (const User_KeyCancelX&) {
    cancelled = true;
  }
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(StatusStack().empty());
  EXPECT_TRUE(CursorStack().empty());
  EXPECT_EQ(ws->CurrentCursor(), FWSystemCursor::kArrow);
  EXPECT_EQ(ws->CurrentImageCursor(), 0u);
  // Throwing does not use up the cancel: a new latch still finds it at its first poll.
  CancelLatch latch;
  latch.Poll();
  EXPECT_TRUE(latch.IsSet());
}

TEST_F(Feedback, AQuitSignalCancelsLongOperationsUntilTheQuitHasRun) {
  EXPECT_NO_THROW(User_CheckCancel());
  App_RequestQuitFromSignal();
  // Between the request and its servicing, the signal counts as a cancel for the throwing check
  // and the latch alike. Once App_ServiceQuitRequest has run, the check passes again.
  EXPECT_THROW(User_CheckCancel(), User_KeyCancelX);
  CancelLatch latch;
  latch.Poll();
  EXPECT_TRUE(latch.IsSet());
  App_ServiceQuitRequest();
  EXPECT_TRUE(FWGetEventManager()->IsQuit());
  EXPECT_NO_THROW(User_CheckCancel());
}

TEST_F(Feedback, ADelayedStillCursorNeverShowsAndAnAnimatedOneStartsWithItsSecondFrame) {
  User_LoadCursor(3000);
  User_LoadCursor(7000);
  ASSERT_EQ(CursorTable().size(), 2u);
  ASSERT_EQ(CursorTable()[1].frames.size(), 4u);
  const std::int32_t interval = CursorTable()[1].interval;

  User_PushCursorAnimated(3000, 10);
  // 30 ticks are well past the delay of 10, yet the still cursor leaves the image cursor at 0.
  Wait(30);
  Cursor_Animate();
  EXPECT_EQ(ws->CurrentImageCursor(), 0u);
  Cursor_Pop();

  User_PushCursorAnimated(7000, 60);
  // Half the delay: 501 ms of the 1000 needed. The second wait brings the total to 1002 ms.
  Wait(30);
  Cursor_Animate();
  EXPECT_EQ(ws->CurrentImageCursor(), 0u);
  Wait(30);
  Cursor_Animate();
  EXPECT_EQ(ws->CurrentImageCursor(), CursorTable()[1].frames[1]);
  Wait(interval);
  Cursor_Animate();
  EXPECT_EQ(ws->CurrentImageCursor(), CursorTable()[1].frames[2]);
  Cursor_Pop();
  EXPECT_EQ(ws->CurrentImageCursor(), 0u);
  EXPECT_EQ(ws->CurrentCursor(), FWSystemCursor::kArrow);

  EXPECT_THROW(User_LoadCursor(4321), User_CursorX);
  EXPECT_EQ(CursorTable().size(), 2u);
}

TEST_F(Feedback, TheMessageWindowOpensWithTheSecondMessage) {
  User_ShowMessage(FWDynamicString("first"));
  EXPECT_EQ(MessageWindow(), nullptr);
  User_ShowMessage(FWDynamicString("second"));
  ASSERT_NE(MessageWindow(), nullptr);
  std::int32_t h = 0, v = 0;
  MessageWindow()->GetPosition(h, v);
  EXPECT_EQ(h, 100);
  EXPECT_EQ(v, 100);
  const FWRect content = MessageWindow()->GetClientRect();
  EXPECT_EQ(content.Width(), 400);
  EXPECT_EQ(content.Height(), 65);
  User_HideMessage();
  EXPECT_EQ(MessageWindow(), nullptr);
}

// The hooks the libraries below the shell report failures and ask through,
// as the program installs them; the ones in force before are put back.
class InstalledHooks : public Feedback {
 protected:
  void SetUp() override {
    Feedback::SetUp();
    // Saved before Feedback_Install; taken afterwards, the copy would hold the program's hooks and
    // TearDown would leave them in force for later tests.
    saved_ = User_Hooks();
    Feedback_Install();
  }
  void TearDown() override {
    User_SetHooks(saved_);
    Feedback::TearDown();
  }
  UserHooks saved_;
};

TEST_F(InstalledHooks, FailureReportsShowTheProgramsErrorAlertAndQuestionsItsYesNoAlert) {
  FWException escaped("the test went wrong");
  FWReportException(escaped);
  // The reason is passed first and the action second, the reverse of their order in the sentence.
  FWReportFailure("the folder is locked", "write the render job");
  EXPECT_EQ(alerts.alerts, (std::vector<std::pair<std::int16_t, std::string>>{
                               {kAlertStop, "Sorry, the test went wrong."},
                               {kAlertStop, "Could not write the render job because the folder is locked."}}));

  for (const bool yes : {false, true}) {
    alerts.yes = yes;
    EXPECT_EQ(User_AskDecision(FWDynamicString("Skip the empty chunk?")), yes);
  }
  EXPECT_EQ(alerts.yesNoQuestions, (std::vector<std::string>{"Skip the empty chunk?", "Skip the empty chunk?"}));
}

// An alert that cannot be shown (its layout missing, say) is met inside a
// handler that already caught: the sentence goes to standard error instead.
class UnshownAlerts : public shell_test::RecordingAlerts {
 public:
  std::int16_t ShowAlert(std::int16_t, const FWString&) override { throw FWException("no layout"); }
};

TEST_F(InstalledHooks, AFailureWhoseAlertCannotBeShownIsWrittenToStandardErrorWithoutThrowing) {
  UnshownAlerts unshown;
  UserFeedback::Install(&unshown);
  testing::internal::CaptureStderr();
  EXPECT_NO_THROW(FWReportFailure("the folder is locked", "write the render job"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not write the render job because the folder is locked.\n");
}

TEST_F(InstalledHooks, WithoutTheProgramsAlertsTheDefaultsHold) {
  // Null leaves no alerts to show, so the report falls back to standard error and the question is
  // answered yes without being asked.
  UserFeedback::Install(nullptr);
  testing::internal::CaptureStderr();
  FWReportFailure("the folder is locked", "write the render job");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Could not write the render job because the folder is locked.\n");
  EXPECT_TRUE(User_AskDecision(FWDynamicString("Skip the empty chunk?")));
}

}  // namespace
