/*
 * A real application object is built on the headless set-up, and its key handling and its decision
 * to quit are tested through recorded calls and the global project state. Keys are sent as packed
 * key events, and each case compares whether the key was taken with the commands it ran. The quit
 * tests change the project state and the user's answer, then check the result, the number of
 * questions and the recorded quit request. The remaining fixture makes its applications itself, to
 * compare a good start with a failed one.
 */
#include "animator/shell/tw_app.h"

#include <gtest/gtest.h>

#include "animator/files/project_state.h"
#include "animator/shell/app_command_services.h"
#include "animator/shell/event_dispatcher_services.h"
#include "animator/shell/palette_key_services.h"
#include "animator/shell/tests/shell_test_support.h"
#include "framework/event.h"
#include "framework/modal_stack.h"
#include "framework/window.h"

namespace {

// Both services write to one log, so a key that uses the two, such as 'R' with "manipulator 2 0"
// and then "clear one-shot", is checked for order as well.
struct Calls : AppCommandServices, PaletteKeyServices {
  void App_CancelToolMode(bool restore) override { log.push_back(restore ? "cancel tool" : "cancel"); }
  void App_ClearOneShotTool() override { log.push_back("clear one-shot"); }
  void App_RunEnabledCommand(std::int16_t menu, std::int16_t item) override {
    log.push_back("command " + std::to_string(menu) + "/" + std::to_string(item));
  }
  void Help_OpenManual() override { log.push_back("manual"); }
  void TimingPalette_StepFrame(std::int32_t key, bool shift, bool context) override {
    log.push_back("frame " + std::to_string(key) + (shift ? " shift" : "") + (context ? " context" : ""));
  }
  void TimingPalette_GotoMarker(std::int32_t index) override { log.push_back("marker " + std::to_string(index)); }
  void TimingPalette_StepMarker(std::int32_t direction) override {
    log.push_back("step marker " + std::to_string(direction));
  }
  void Manipulator_Choose(ManipulatorKind kind, std::int32_t flag) override {
    log.push_back("manipulator " + std::to_string(kind) + " " + std::to_string(flag));
  }
  void StrengthPalette_ToggleActive() override { log.push_back("strength"); }
  std::vector<std::string> log;
};

class Application : public shell_test::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    AppCommands::Install(&calls);
    PaletteKeys::Install(&calls);
    // Made last, because the constructor already runs the start-up and needs the window system and
    // the doubles in place.
    app = new TWApp;
    // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on an
    // application that did not start.
    ASSERT_TRUE(app->Started());
  }
  void TearDown() override {
    AppCommands::Install(nullptr);
    PaletteKeys::Install(nullptr);
    // The project state is global. It is emptied before the base class deletes the application, so
    // a project left open and changed by a test is gone by then.
    Project_State() = ProjectState();
    ShellTest::TearDown();
  }
  // The keys' answer and what they ran.
  std::pair<bool, std::vector<std::string>> Key(std::uint8_t c, std::uint8_t vk, std::uint16_t modifiers) {
    calls.log.clear();
    FWEvent e(kKeyDownEvent, nullptr, modifiers);
    // The character sits in the low byte and the key code in the next one: '.' with 0xBE gives
    // 0x2E | 0xBE00 = 0xBE2E.
    e.message = c | (vk << 8);
    const bool taken = app->DoKeyDown(&e);
    return {taken, calls.log};
  }
  Calls calls;
  TWApp* app = nullptr;
};

TEST_F(Application, KeysRunTheirCommands) {
  using Log = std::vector<std::string>;
  // Being taken and running something are separate results. Back with Shift is taken but runs
  // nothing, while '3' with the context modifier is not taken at all, although a plain '3' goes to
  // marker 3. The function key has character 0, so only its key code can identify it.
  const struct {
    std::uint8_t c, vk;
    std::uint16_t modifiers;
    bool taken;
    Log log;
  } cases[] = {
      {8, FWKey::kBack, 0, true, {"command 130/6"}},
      {127, FWKey::kDelete, 0, true, {"command 130/6"}},
      {8, FWKey::kBack, kShiftModifier, true, {}},
      {27, FWKey::kEscape, 0, true, {"cancel tool"}},
      {'.', 0xBE, kControlModifier, true, {"cancel tool"}},
      {29, FWKey::kRight, kControlModifier, true, {"frame 29"}},
      {29, FWKey::kRight, kControlModifier | kShiftModifier, true, {"frame 29 shift"}},
      {'R', 'R', 0, true, {"manipulator 2 0", "clear one-shot"}},
      {'t', 'T', 0, true, {"manipulator 1 1", "clear one-shot"}},
      {'l', 'L', 0, true, {"manipulator 1 0", "clear one-shot"}},
      {'+', 0xBB, 0, true, {"step marker 1"}},
      {'3', '3', 0, true, {"marker 3"}},
      {'3', '3', kContextModifier, false, {}},
      {'w', 'W', 0, true, {"strength"}},
      {0, FWKey::kF1 + 4, 0, true, {"command 136/11"}},
      {'q', 'Q', 0, false, {}},
  };
  for (const auto& c : cases) {
    const auto [taken, log] = Key(c.c, c.vk, c.modifiers);
    EXPECT_EQ(taken, c.taken) << int(c.c) << " " << c.modifiers;
    EXPECT_EQ(log, c.log) << int(c.c) << " " << c.modifiers;
  }
}

TEST_F(Application, QuittingUnderAModalDialogKeepsThePreviousAnswer) {
  // No project open: quitting is allowed.
  EXPECT_TRUE(app->CanQuit());
  EXPECT_TRUE(App_QuitAllowed());
  // A modal window in front: the answer stays.
  class Modal : public FWWindow {
   public:
    Modal() : FWWindow(1) { CreateInRect(nullptr, FWRect(10, 10, 100, 100)); }
  };
  // Showing and selecting the window puts it in front, which is the condition CanQuit looks at.
  auto* modal = new Modal;
  modal->Show();
  modal->Select();
  EXPECT_TRUE(app->CanQuit());
  // With a changed project the user cancels: no quit, and under the modal
  // window that answer stands too.
  delete modal;
  Project_State().open = true;
  Project_State().changeCount = 1;
  alerts.answer = kAnswerCancel;
  EXPECT_FALSE(app->CanQuit());
  EXPECT_EQ(alerts.questions.size(), 1u);
  modal = new Modal;
  modal->Show();
  modal->Select();
  // This answer would allow the quit if the question were asked. The refusal and the unchanged
  // question count therefore show that the earlier answer was reused.
  alerts.answer = kAnswerSecond;
  EXPECT_FALSE(app->CanQuit());
  EXPECT_EQ(alerts.questions.size(), 1u);
  delete modal;
  // Don't Save: the project closes and the program may quit.
  EXPECT_TRUE(app->CanQuit());
  EXPECT_FALSE(Project_State().open);
}

struct DispatcherMaker : EventDispatcherServices {
  void App_CreateEventDispatcher() override { ++made; }
  int made = 0;
};

class Starting : public shell_test::ShellTest {};

TEST_F(Starting, TheProgramsDispatcherIsMadeOnlyAfterASuccessfulStart) {
  DispatcherMaker maker;
  // The maker is a local object, so it has to be uninstalled before the test returns.
  EventDispatchers::Install(&maker);
  auto* app = new TWApp;
  EXPECT_TRUE(app->Started());
  EXPECT_EQ(maker.made, 1);
  FWDeleteApp();
  // Set only now, so the first start succeeds and the second throws while registering the file
  // kinds. The count staying at 1 shows that a failed start makes no dispatcher.
  fileKinds.failure = "no kinds";
  app = new TWApp;
  EXPECT_FALSE(app->Started());
  EXPECT_EQ(maker.made, 1);
  EventDispatchers::Install(nullptr);
}

TEST_F(Application, AnAllowedQuitIsRequestedAndARefusedOneIsNot) {
  // Starting from false means the request seen below can only come from CanQuit.
  App_SetQuitRequested(false);
  EXPECT_TRUE(app->CanQuit());
  EXPECT_TRUE(App_QuitRequested());
  Project_State().open = true;
  Project_State().changeCount = 1;
  alerts.answer = kAnswerCancel;
  EXPECT_FALSE(app->CanQuit());
  // The request from the allowed quit was still set, so this also shows that a refusal takes an
  // earlier request back.
  EXPECT_FALSE(App_QuitRequested());
}


TEST_F(Application, AQuitWhoseSaveFailsIsRefusedAndKeepsTheChangedProject) {
  App_SetQuitRequested(false);
  Project_State().open = true;
  Project_State().changeCount = 1;
  // The parent folders do not exist, so the project file cannot be created there and the save has
  // to fail.
  Atlas::FS_Locator unreachable((testing::TempDir() + "/no-such-folder/deeper/scene.prj").c_str());
  Project_State().locator = unreachable;
  // This answer asks for the project to be saved before quitting.
  alerts.answer = kAnswerFirst;
  EXPECT_FALSE(app->CanQuit());
  EXPECT_FALSE(App_QuitRequested());
  EXPECT_TRUE(Project_State().open);
  // The count stays at 1, so the project still counts as changed and the next attempt to quit will
  // ask again.
  EXPECT_EQ(Project_State().changeCount, 1);
  EXPECT_FALSE(alerts.alerts.empty());
}

}  // namespace
