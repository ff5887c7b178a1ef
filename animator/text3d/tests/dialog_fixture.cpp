/*
 * Plays queued user actions against dialogs on a headless window system. Then stores a step and
 * invalidates the DialogUser's own window; each Draw takes at most one step, hands it the front
 * dialog and asks for another draw while steps remain, so redraws drive the queue. DialogTest sets
 * up the window system, the application and the user in that order for each test, and takes them
 * down in reverse.
 */
#include "animator/text3d/tests/dialog_fixture.h"

#include <filesystem>

#include "animator/text3d/tests/font_fixture.h"
#include "base/files/resource_file.h"
#include "base/fw_string.h"
#include "framework/application.h"
#include "framework/controls/edit_text.h"
#include "framework/controls/popup.h"
#include "framework/controls/static_text.h"
#include "framework/event_manager.h"
#include "framework/modal_stack.h"
#include "framework/tree_node.h"
#include "framework/view_manager.h"
#include "framework/window.h"

namespace Glyphar::testing {

namespace {
int gResources = 0;
FWHeadlessWindowSystem& Ws() { return static_cast<FWHeadlessWindowSystem&>(FWGetWindowSystem()); }
}  // namespace

void DialogUser::Then(Step step) {
  steps_.push_back(std::move(step));
  Ws().Invalidate(GetNativeWindow());
}

DialogUser::Step DialogUser::Press(std::uint16_t key, Step look) {
  return [key, look](FWWindow* dialog) {
    if (look) look(dialog);
    Ws().SetFocus(0);
    Ws().InjectKeyDown(key);
    Ws().InjectKeyUp(key);
  };
}

DialogUser::Step DialogUser::Click(std::int32_t item, Step look) {
  return [item, look](FWWindow* dialog) {
    if (look) look(dialog);
    FWView* control = dialog->ViewMngr().FindViewById(item);
    // In a lambda this assertion ends only the step; the dialog stays open and the test goes on.
    ASSERT_NE(control, nullptr) << item;
    const FWRect f = control->GetFrame();
    // The middle of the control, moved by the dialog's origin: left 20 and right 60 with an origin
    // of 5 give 45.
    const FWPixelPoint at{(f.left + f.right) / 2 + dialog->GetOriginH(), (f.top + f.bottom) / 2 + dialog->GetOriginV()};
    Ws().InjectButtonDown(dialog->GetNativeWindow(), at);
    Ws().InjectButtonUp(dialog->GetNativeWindow(), at);
  };
}

void DialogUser::Draw(FWEvent*, FWDrawContext*) {
  FWWindow* front = FWGetFrontWindow();
  // On this return the step stays queued and nothing is invalidated, so it waits for the next draw
  // that finds a dialog in front.
  if (steps_.empty() || !front || front == this || front->GetLayer() != 1) return;
  // The step leaves the queue before it runs, or a draw inside a nested dialog would take it
  // again.
  Step step = std::move(steps_.front());
  steps_.pop_front();
  titles.emplace_back(front->GetTitle().CString());
  // Before the step: a step may run a dialog of its own, which the next
  // step answers.
  if (!steps_.empty()) Ws().Invalidate(GetNativeWindow());
  step(front);
}

void DialogTest::SetUpTestSuite() {
  // The resources lie beside the test program under its own name, whatever the working directory
  // is.
  gResources = OpenResourceFileByName(std::filesystem::read_symlink("/proc/self/exe").string() + ".rsrc");
}

void DialogTest::TearDownTestSuite() { CloseResourceFile(gResources); }

void DialogTest::SetUp() {
  UseFontConfig();
  auto system = std::make_unique<FWHeadlessWindowSystem>();
  // Ownership passes on in the next line, so the plain pointer is taken first.
  ws = system.get();
  FWSetWindowSystem(std::move(system));
  new FWApp;
  user = new DialogUser;
}

void DialogTest::TearDown() {
  // Asked before the user is deleted, since the queue goes with it.
  EXPECT_TRUE(user->Done()) << "every step was taken";
  delete user;
  FWFlushDeferredDeletes();
  FWDeleteApp();
  FWGetEventManager()->ResetQuit();
  // The modal stack and the quit state outlive the application and would carry over into the next
  // test.
  FWGetModalStack() = {};
  FWSetWindowSystem(nullptr);
}

void TypeInto(FWWindow* dialog, std::int32_t item, const std::string& text) {
  FWSetEditTextString(dialog, item, FWDynamicString(text.c_str()), nullptr);
}

std::string TextOf(FWWindow* dialog, std::int32_t item) {
  FWDynamicString text;
  FWGetEditTextString(dialog, item, text);
  return std::string(text.Data(), text.Length());
}

std::string StaticTexts(FWWindow* dialog) {
  std::string out;
  PreorderTraversal<FWView> walk(dialog->ViewMngr().GetViewTree());
  for (FWView* v = walk.First(); v; v = walk.Next())
    if (auto* t = dynamic_cast<StaticText*>(v)) out += std::string(t->GetLabelText().CString()) + "\n";
  return out;
}

void Choose(FWWindow* dialog, std::int32_t item, std::int32_t entry) {
  auto* popup = dynamic_cast<Popup*>(dialog->ViewMngr().FindViewById(item));
  ASSERT_NE(popup, nullptr);
  popup->SelectItem(entry);
  dialog->DoControl(popup);
}

}  // namespace Glyphar::testing
