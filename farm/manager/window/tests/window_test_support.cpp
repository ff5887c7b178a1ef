/*
 * Sets up and takes down the global framework state around each test and turns a point in a window
 * into a scripted mouse press.
 */
#include "farm/manager/window/tests/window_test_support.h"

#include "base/files/resource_file.h"
#include "framework/application.h"
#include "framework/event.h"
#include "framework/event_manager.h"
#include "framework/modal_stack.h"
#include "framework/view.h"
#include "framework/window.h"

namespace window_test {

void RecordingCommands::ReorderJobs(const std::vector<std::int32_t>& order) {
  std::string text = "reorder";
  for (std::int32_t i : order) text += " " + std::to_string(i);
  calls.push_back(text);
}

void HeadlessWindowTest::SetUp() {
  auto system = std::make_unique<FWHeadlessWindowSystem>();
  ws = system.get();
  FWSetWindowSystem(std::move(system));
  resources = OpenResourceFileByName(std::string(TEST_BINARY_DIR) + "/manager_window_tests.rsrc");
  ASSERT_NE(resources, 0) << "the tests' resource file is missing";
}

// The order matters: waiting deletes and the app go while the window system still exists. The quit
// flag and the modal stack are global and would otherwise leak into the next test.
void HeadlessWindowTest::TearDown() {
  FWFlushDeferredDeletes();
  FWDeleteApp();
  FWGetEventManager()->ResetQuit();
  FWGetModalStack() = {};
  FWSetWindowSystem(nullptr);
  if (resources) CloseResourceFile(resources);
}

bool HeadlessWindowTest::Click(FWView* view, FWPoint point) {
  FWWindow* window = view->GetWindow();
  // Where the screen's origin lies in the window's units.
  ws->ScriptPointer({FWPointerState{{0, 0}, false}, FWPointerState{{0, 0}, false}});
  FWPoint origin;
  window->GetMouse(origin);
  ws->EndPointerScript();
  // The script wants screen positions. If the screen's origin reads as -50 in the window, a point
  // at 30 becomes 30 + 50 = 80. The button is already up, so tracking ends there.
  ws->ScriptPointer({FWPointerState{{point.h - origin.h, point.v - origin.v}, false}});
  FWEvent e(kMouseDownEvent, window, 0);
  e.where = point;
  const bool handled = view->DoMouseDown(&e);
  ws->EndPointerScript();
  return handled;
}

}  // namespace window_test
